#include "app/ui/main_common.h"

int main(int argc, char **argv) { return mainCommon(argc, argv); }
