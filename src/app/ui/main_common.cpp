#include "app/ui/main_common.h"

#include "account/current_user.h"
#include "app/start_up.h"
#include "core/exceptions.h"
#include "app/ui/my_app.h"
#include "app/ui/restart_widget.h"

#include <QApplication>
#include <QDir>

namespace {

// Until the sign-in client exists every session is signed out, so all data is the guest's.
class SignedOutSessions final : public AuthSessionSource {
public:
    QCoro::Task<AuthSession> fetchAuthSession() override {
        AuthSession session;
        session.missingTokensError =
            std::make_exception_ptr(StateError(QStringLiteral("No user is signed in")));
        co_return session;
    }
};

AuthSessionSource &signedOutSessions() {
    static SignedOutSessions sessions;
    return sessions;
}

}  // namespace

int mainCommon(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vamu"));
    QApplication::setOrganizationName(QStringLiteral("Vamu"));

    auto documents = std::make_shared<StandardDocumentsDirectory>();
    cleanUpLegacyTutorRecordings(*documents);

    AppEnvironment environment;
    environment.configAssetPath = QDir(resourceRoot()).filePath(kConfigAssetPath.toString());
    environment.documents = documents;
    environment.currentUser = std::make_shared<SessionCurrentUser>(signedOutSessions());

    RestartWidget root([environment](QWidget *parent) { return new MyApp(environment, parent); });
    root.setWindowTitle(QStringLiteral("Vamu"));
    root.resize(1280, 800);
    root.show();
    return QApplication::exec();
}
