#pragma once

#include <QByteArray>
#include <QString>

namespace localcloud {

// The values of the configuration asset the app reads to find this server.
struct ConfigurationAsset {
    static constexpr QStringView kRegion = u"local-1";

    quint16 port = 0;
    QString userPoolId;
    QString userPoolClientId;
    QString apiKey;

    // The asset's JSON text, keys in field order.
    [[nodiscard]] QByteArray toJsonText() const;
};

}  // namespace localcloud
