#pragma once

// The start-up sequence of the process: toolkit, legacy clean-up, the root view.
int mainCommon(int argc, char **argv);
