#pragma once

#include "data/account/guest_session_repository.h"

class GraphQLClient;

// Asks with the API key: a visitor has no user-pool token.
class AmplifyGuestSessionRepository final : public IGuestSessionRepository {
public:
    static constexpr QStringView kStartGuestSessionDocument =
        u"mutation StartGuestSession { startGuestSession }";

    explicit AmplifyGuestSessionRepository(GraphQLClient &client) : _client(client) {}

    QCoro::Task<std::optional<GuestSession>> startGuestSession() override;

private:
    GraphQLClient &_client;
};
