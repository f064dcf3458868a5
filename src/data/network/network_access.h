#pragma once

#include <QNetworkAccessManager>
#include <functional>

// Where a client sends its requests: a network access manager, or the means to get the shared
// one, which is then made by the first request rather than when the client is made (start-up
// makes every cloud client, and the first screens send nothing).
class NetworkAccess final {
public:
    NetworkAccess() = default;
    NetworkAccess(QNetworkAccessManager *network)  // NOLINT: a manager is a way to the network
        : _get([network]() -> QNetworkAccessManager & { return *network; }) {}
    NetworkAccess(QNetworkAccessManager &network) : NetworkAccess(&network) {}  // NOLINT
    explicit NetworkAccess(std::function<QNetworkAccessManager &()> get) : _get(std::move(get)) {}

    [[nodiscard]] explicit operator bool() const { return static_cast<bool>(_get); }
    QNetworkAccessManager &operator*() const { return _get(); }
    QNetworkAccessManager *operator->() const { return &_get(); }

private:
    std::function<QNetworkAccessManager &()> _get;
};
