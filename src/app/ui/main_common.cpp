#include "app/ui/main_common.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QPromise>
#include <thread>

#include "account/keychain_secure_store.h"
#include "account/sign_in_current_user.h"
#include "account/ui/desktop_url_launcher.h"
#include "app/start_up.h"
#include "app/ui/my_app.h"
#include "app/ui/restart_widget.h"
#include "frame/i18n/app_localizations.h"
#include "frame/state/language_cubit.h"
#include "ui/keyboard_access.h"

namespace {

// What start-up reads from disk before it needs it, on a thread of its own while the window is
// made and painted: the configuration asset, which the composition root takes first, then the
// interface table the window most likely starts in, which the root view then finds made (or
// waits for the rest of the load).
struct ReadAhead {
    QFuture<ConfigAssetLoad> configAsset;
    std::jthread thread;
};

ReadAhead startReadingAhead(const QString &configAssetPath) {
    const LanguageLocale locale = LanguageCubit::platformInterfaceLocale(QLocale::system());
    // Made here: locales are not safe to make on another thread while the toolkit may be busy
    // with the system locale.
    QLocale table(locale.languageCode + u'_' + locale.countryCode);
    QPromise<ConfigAssetLoad> asset;
    ReadAhead ahead;
    ahead.configAsset = asset.future();
    asset.start();
    ahead.thread = std::jthread(
        [configAssetPath, asset = std::move(asset), table = std::move(table)]() mutable {
            // Failures are not logged here: whoever needs the result meets them again and
            // logs them there.
            try {
                asset.addResult(tryLoadConfigAsset(configAssetPath));
            } catch (...) {
                // Without a result the composition root reads the asset itself.
            }
            asset.finish();
            try {
                (void)AppLocalizations::forLocale(table);
            } catch (...) {
                // The root view meets the same failure when it asks for the table.
            }
        });
    return ahead;
}

}  // namespace

int mainCommon(int argc, char **argv, const std::function<void(MyApp &)> &rootViewMade) {
    QApplication app(argc, argv);
    KeyboardAccess::install();
    const QString configAssetPath = QDir(resourceRoot()).filePath(kConfigAssetPath.toString());
    ReadAhead readAhead = startReadingAhead(configAssetPath);
    QApplication::setApplicationName(QStringLiteral("Vamu"));
    QApplication::setOrganizationName(QStringLiteral("Vamu"));

    // The preferences load on their own thread while the window is made and painted; the
    // composition root finds them loaded.
    const QCoro::Task<KeyValueStore *> preferences = startLoadingPreferences();

    auto documents = std::make_shared<StandardDocumentsDirectory>();
    cleanUpLegacyTutorRecordings(*documents);

    AppEnvironment environment;
    environment.configAssetPath = configAssetPath;
    environment.configAsset = readAhead.configAsset;
    environment.documents = documents;
    environment.currentUser = std::make_shared<SignInCurrentUser>();
    environment.secureStore = std::make_shared<KeychainSecureStore>();
    environment.urlLauncher = std::make_shared<DesktopUrlLauncher>();

    RestartWidget root([environment, rootViewMade](QWidget *parent) {
        auto *view = new MyApp(environment, parent);
        if (rootViewMade) rootViewMade(*view);
        return view;
    });
    root.setWindowTitle(QStringLiteral("Vamu"));
    root.resize(kDefaultWindowSize);
    root.show();
    return QApplication::exec();
}
