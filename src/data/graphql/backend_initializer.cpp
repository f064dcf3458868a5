/*
 * Brings the shared cloud clients to their configured state and turns a failure on the way into
 * one exception type. Nothing here suspends, so the check, the plug-in registration and the
 * configuration run in one go.
 */
#include "data/graphql/backend_initializer.h"

#include "data/graphql/backend_exception.h"
#include "data/graphql/cloud_clients.h"

QCoro::Task<> BackendInitializer::initialize(QString configurationJson) {
    CloudClients &clients = CloudClients::instance();
    if (clients.isConfigured()) co_return;
    try {
        // Plug-ins go first because addPlugin throws once configured. They stay listed when
        // configure fails, so a retry must not add them twice.
        if (!clients.registeredPlugins().contains(CloudClients::kAuthPlugin))
            clients.addPlugin(CloudClients::kAuthPlugin);
        if (!clients.registeredPlugins().contains(CloudClients::kApiPlugin))
            clients.addPlugin(CloudClients::kApiPlugin);
        clients.configure(configurationJson.toUtf8());
    } catch (const BackendException &error) {
        throw BackendInitializationException(u"Failed to initialize Amplify: " + error.message());
    } catch (const std::exception &error) {
        throw BackendInitializationException(u"Unexpected error during initialization: " +
                                             describeException(error));
    }
    co_return;
}
