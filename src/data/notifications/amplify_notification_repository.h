/*
 * Sends a device registration as a GraphQL mutation through a client it only references, which
 * must outlive it.
 */
#pragma once

#include "data/notifications/notification_repository.h"

class GraphQLClient;

class AmplifyNotificationRepository final : public INotificationRepository {
public:
    explicit AmplifyNotificationRepository(GraphQLClient &client) : _client(client) {}

    QCoro::Task<> registerDevice(NotificationDeviceRegistration registration) override;

private:
    GraphQLClient &_client;
};
