#include "app/ui/main_common.h"

#include <QApplication>
#include <QDir>

#include "account/keychain_secure_store.h"
#include "account/sign_in_current_user.h"
#include "account/ui/desktop_url_launcher.h"
#include "app/start_up.h"
#include "app/ui/my_app.h"
#include "app/ui/restart_widget.h"
#include "data/storage/key_value_store.h"

int mainCommon(int argc, char **argv, const std::function<void(MyApp &)> &rootViewMade) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vamu"));
    QApplication::setOrganizationName(QStringLiteral("Vamu"));

    // The preferences load on their own thread while the window is made and painted; the
    // composition root finds them loaded.
    const QCoro::Task<KeyValueStore *> preferences = KeyValueStore::shared();

    auto documents = std::make_shared<StandardDocumentsDirectory>();
    cleanUpLegacyTutorRecordings(*documents);

    AppEnvironment environment;
    environment.configAssetPath = QDir(resourceRoot()).filePath(kConfigAssetPath.toString());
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
    root.resize(1280, 800);
    root.show();
    return QApplication::exec();
}
