/*
 * Releases a page's holders in reverse order, newest first.
 */
#include "frame/ui/route_factory.h"

PageScope::~PageScope() {
    for (auto release = _release.rbegin(); release != _release.rend(); ++release) (*release)();
}
