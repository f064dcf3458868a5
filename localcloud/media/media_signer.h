#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace localcloud {

// Signed, expiring addresses of localcloud's media route: "<base>/media?key=K&expires=E&
// signature=S" where S is the hex HMAC-SHA256 of "K\nE" under the signing secret.
class MediaSigner final {
public:
    struct Request {
        QString key;
        QString expires;
        QString signature;
    };

    explicit MediaSigner(QByteArray secret) : _secret(std::move(secret)) {}

    [[nodiscard]] QUrl signedUrl(const QUrl &base, const QString &key,
                                 qint64 expiresAtSeconds) const;
    // The three values of a percent-encoded query; nothing when one is missing.
    [[nodiscard]] static std::optional<Request> parseQuery(const QString &encodedQuery);
    // True when the signature matches and the expiry (whole seconds since the epoch) has not
    // passed at nowSeconds.
    [[nodiscard]] bool verify(const Request &request, qint64 nowSeconds) const;

private:
    [[nodiscard]] QByteArray signature(const QString &key, qint64 expiresAtSeconds) const;

    QByteArray _secret;
};

}  // namespace localcloud
