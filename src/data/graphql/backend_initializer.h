#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace BackendInitializer {

// Registers the sign-in and GraphQL plug-ins and configures the cloud clients, once per
// process; a later call returns at once. Throws BackendInitializationException.
QCoro::Task<> initialize(QString configurationJson);

}  // namespace BackendInitializer
