/*
 * Refuses a second publication of a type before recording anything, and runs the release steps
 * from last to first.
 */
#include "frame/service_registry.h"

ServiceRegistry::~ServiceRegistry() {
    for (auto it = _owned.rbegin(); it != _owned.rend(); ++it) (*it)();
}

ServiceRegistry::Entry &ServiceRegistry::add(const std::type_index &type) {
    if (_entries.contains(type))
        throw StateError(u"Type published twice: " + QString::fromLatin1(type.name()));
    _order.push_back(type);
    return _entries[type];
}
