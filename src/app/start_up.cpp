/*
 * Prepares what the program needs before its services exist: the configuration text, the asset
 * folder, the preferences load and the removal of old recordings. The configuration is read and
 * rewritten in one pass, and a read made ahead of time carries its failure along as a value.
 */
#include "app/start_up.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/exceptions.h"
#include "core/json_read.h"
#include "data/storage/key_value_store.h"

QString applyProdCognitoCustomDomain(const QString &configText) {
    const QJsonValue document = JsonRead::parseValue(configText.toUtf8());
    if (!document.isObject()) return configText;
    QJsonObject root = document.toObject();
    const QJsonValue authValue = root.value(u"auth");
    if (!authValue.isObject()) return configText;
    QJsonObject auth = authValue.toObject();
    // A missing or non-string pool id also compares unequal, so such a text is returned exactly as
    // it came.
    if (auth.value(u"user_pool_id") != QJsonValue(kProductionUserPoolId.toString()))
        return configText;
    const QJsonValue oauthValue = auth.value(u"oauth");
    if (!oauthValue.isObject()) return configText;
    QJsonObject oauth = oauthValue.toObject();
    // Qt's JSON objects are values and each level here is a copy, so the change has to be inserted
    // back from the innermost object outwards.
    oauth.insert(QStringLiteral("domain"), kProductionSignInDomain.toString());
    auth.insert(QStringLiteral("oauth"), oauth);
    root.insert(QStringLiteral("auth"), auth);
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

QString loadConfigAsset(const QString &path) {
    QFile asset(path);
    if (!asset.open(QIODevice::ReadOnly)) throw Exception(u"Unable to load asset: " + path);
    return applyProdCognitoCustomDomain(QString::fromUtf8(asset.readAll()));
}

ConfigAssetLoad tryLoadConfigAsset(const QString &path) {
    ConfigAssetLoad load;
    try {
        load.text = loadConfigAsset(path);
    } catch (...) {
        // Keeps the exception so that the thread that takes the result can rethrow it; the text
        // stays empty.
        load.failure = std::current_exception();
    }
    return load;
}

void cleanUpLegacyTutorRecordings(const DocumentsDirectory &documents) {
    try {
        const QString base = documents.path();
        // With an empty base the path would become "/tutor_recordings" at the root of the file
        // system.
        if (!base.isEmpty()) {
            QDir folder(base + u"/tutor_recordings");
            if (folder.exists()) folder.removeRecursively();
        }
    } catch (...) {
        // A leftover folder costs only disk space; the next start tries again.
    }
}

QString resourceRoot() { return QCoreApplication::applicationDirPath(); }

QCoro::Task<KeyValueStore *> startLoadingPreferences() { return KeyValueStore::shared(); }
