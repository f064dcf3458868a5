#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <exception>

#include "core/documents_directory.h"

class KeyValueStore;

// Build settings of the production deployment: the configuration rewrite below points the
// hosted sign-in pages of that user pool at its custom domain.
inline constexpr QStringView kProductionUserPoolId = u"eu-central-1_VamuProd1";
inline constexpr QStringView kProductionSignInDomain = u"signin.vamu.app";
inline constexpr QStringView kConfigAssetPath = u"res/amplify_outputs.json";

// The configuration asset as the backend initializer should see it: unchanged, except that
// the production pool's "auth.oauth.domain" becomes the custom sign-in domain. A text that
// is not JSON raises FormatException.
[[nodiscard]] QString applyProdCognitoCustomDomain(const QString &configText);

// The configuration asset at `path` as the backend initializer takes it: read, then rewritten
// as above. Raises Exception when the file cannot be read, FormatException when it is not JSON.
[[nodiscard]] QString loadConfigAsset(const QString &path);

// What loadConfigAsset gave or raised, for a read made ahead of start-up on another thread.
struct ConfigAssetLoad {
    QString text;
    std::exception_ptr failure;
};
[[nodiscard]] ConfigAssetLoad tryLoadConfigAsset(const QString &path);

// Deletes "tutor_recordings" under the documents directory, with everything in it; every
// failure is swallowed.
void cleanUpLegacyTutorRecordings(const DocumentsDirectory &documents);

// The folder the program reads its assets from ("res/..." paths are relative to it).
[[nodiscard]] QString resourceRoot();

// Starts loading the process-wide preferences on their own thread, so the window can be made
// meanwhile; the composition root finds them loaded.
[[nodiscard]] QCoro::Task<KeyValueStore *> startLoadingPreferences();
