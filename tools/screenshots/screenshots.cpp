// Renders every route of the application, and the states that each feature registers, at
// 1400×900 and 800×900 in the light and dark themes with reduced motion, into PNG files:
//   screenshots DIR [--localcloud PROGRAM] [--only TEXT]
// It starts the local stand-in of the cloud on a free port with its test hooks, seeds a learner
// with a finished profile and two roadmaps, and drives the real application.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "account/sign_in_current_user.h"
#include "account/user_profile_cubit.h"
#include "app/ui/my_app.h"
#include "app/ui/page_wrapper.h"
#include "app/ui/restart_widget.h"
#include "core/documents_directory.h"
#include "core/exceptions.h"
#include "core/url_launcher.h"
#include "data/auth/auth_repository.h"
#include "data/auth/secure_store.h"
#include "data/roadmap/roadmap_repository.h"
#include "frame/router/app_router.h"
#include "frame/service_registry.h"
#include "frame/state/active_languages_cubit.h"
#include "frame/state/theme_cubit.h"
#include "frame/ui/coach_tour.h"
#include "scene.h"
#include "tutor/tutor_audio_port.h"
#include "ui/alert_dialog.h"
#include "ui/keyboard_access.h"
#include "ui/motion.h"
#include "ui/screenshot.h"
#include "ui/snack_bar.h"
#include "ui/window_overlay.h"

using namespace Qt::StringLiterals;

// Runs the application against a local cloud and saves a picture of each scene in the list kept
// here, a function-local static that exists from its first use, whichever file asks first. main()
// sets up private folders and process-wide switches, starts the LocalCloudProcess and hands it to
// a Studio, which owns the application. Studio::takeAll pictures the signed-out scenes, signs a
// learner in, then pictures the learner's. For each theme and width, take() opens the scene, lets
// it act, saves the file and clears up. The application and its registry are replaced at sign-in,
// so references into them must be fetched again afterwards.
QList<Scene> &allScenes() {
    static QList<Scene> scenes;
    return scenes;
}

namespace {

constexpr int kHeight = 900;
// Used for a scene that names no widths of its own; the first is also the width the window starts
// with.
const QList<int> kScreenshotsWidths = {1400, 800};
const QString kEmail = u"screens@example.com"_s;
const QString kScreenshotsPassword = u"Screens-Password-42"_s;

// Keeps secrets in memory only, so the system's key store is not touched and each run starts with
// none. The environment holds the one instance, so what is stored before the application is
// rebuilt at sign-in is still there afterwards.
class MemorySecrets final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        // A key that was never stored gives nullopt, which keeps it apart from a stored empty
        // string.
        co_return _values.contains(key) ? std::optional(_values.value(key)) : std::nullopt;
    }
    QCoro::Task<bool> write(QString key, QString value) override {
        _values.insert(key, value);
        co_return true;
    }
    QCoro::Task<void> remove(QString key) override {
        _values.remove(key);
        co_return;
    }

private:
    QHash<QString, QString> _values;
};

// Pages the maker hosts are not opened while pictures are taken.
class NoBrowser final : public UrlLauncher {
public:
    // Reports success, so the caller does not show an error for a page that could not be opened.
    bool openUrl(const QUrl &) override { return true; }
};

// Progress and failures go to standard error, flushed line by line so they can be followed during
// a long run.
void say(const QString &line) {
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

// The local stand-in of the cloud, as a child process.
class LocalCloudProcess {
public:
    // Returns only when the cloud is listening, or throws. Port 0 asks for a free port, so the
    // address is not known beforehand and has to be read from the program's output. The program
    // writes its configuration to _configPath, which the Studio gives to the application.
    LocalCloudProcess(const QString &program, const QString &folder) {
        _configPath = QDir(folder).filePath(u"amplify_outputs.json"_s);
        _process.setProgram(program);
        _process.setArguments({u"--port"_s, u"0"_s, u"--test-hooks"_s, u"--data-dir"_s,
                               QDir(folder).filePath(u"cloud"_s), u"--write-config"_s,
                               _configPath});
        // The program's errors go straight to this terminal, while its standard output stays
        // readable here for the address.
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start();
        if (!_process.waitForStarted(10'000))
            throw StateError(u"localcloud did not start: "_s + program);
        QByteArray output;
        // Output can arrive in pieces, so it is gathered until a line is complete. The wait also
        // ends when the process stops, so a program that fails at once does not use up the whole
        // wait.
        const bool listening = waitUntil([&] {
            output += _process.readAllStandardOutput();
            return output.contains('\n') || _process.state() == QProcess::NotRunning;
        });
        // The first line names the address; the mailbox's place follows it.
        const QString line = QString::fromUtf8(output).section(u'\n', 0, 0).trimmed();
        const QString prefix = u"localcloud listening on "_s;
        // The prefix is checked as well, because a program that stopped also ends the wait; its
        // first line then goes into the message.
        if (!listening || !line.startsWith(prefix))
            throw StateError(u"localcloud did not come up: "_s + line);
        _baseUrl = QUrl(line.mid(prefix.size()).trimmed());
    }
    // Asks the program to end and gives it five seconds before killing it.
    ~LocalCloudProcess() {
        _process.terminate();
        if (!_process.waitForFinished(5000)) _process.kill();
    }

    [[nodiscard]] const QString &configPath() const { return _configPath; }

    // Posts a JSON body to one of the cloud's test hooks, "outbox" going to /__test/outbox, and
    // waits for the answer. No status is checked: an answer that is not a JSON object comes back
    // as an empty object, in which the caller finds no values.
    QJsonObject hook(const QString &name, const QJsonObject &body) {
        QNetworkRequest request(_baseUrl.resolved(QUrl(u"/__test/"_s + name)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        QNetworkReply *reply = _network.post(request, QJsonDocument(body).toJson());
        // The wait keeps handling events, which the reply needs in order to finish.
        waitUntil([reply] { return reply->isFinished(); });
        const QByteArray answer = reply->readAll();
        reply->deleteLater();
        return QJsonDocument::fromJson(answer).object();
    }

private:
    QProcess _process;
    QString _configPath;
    QUrl _baseUrl;
    QNetworkAccessManager _network;
};

// The tutor's speaker and microphone of the pictures: silent, so no scene needs a device.
class SilentTutorAudio final : public ITutorAudio {
public:
    QCoro::Task<> start() override { co_return; }
    QCoro::Task<> stop() override { co_return; }
    void playAudio(const QByteArray &) override {}
    // The handler is dropped, so the application receives no captured sound.
    void setOnAudioCaptured(CaptureHandler) override {}
};

// Owns the application and the environment it runs in, but only refers to the cloud, which must
// outlive it.
class Studio {
public:
    Studio(QString outputDir, LocalCloudProcess &cloud, const QString &folder)
        : _outputDir(std::move(outputDir)), _cloud(cloud) {
        // The environment has to be complete before the root widget is made, because the
        // application is built from it.
        _environment.configAssetPath = cloud.configPath();
        _environment.documents = std::make_shared<FixedDocumentsDirectory>(folder);
        _environment.secureStore = std::make_shared<MemorySecrets>();
        _environment.urlLauncher = std::make_shared<NoBrowser>();
        _environment.currentUser = std::make_shared<SignInCurrentUser>();
        _environment.tutorAudio = [] { return std::make_unique<SilentTutorAudio>(); };
        // RestartWidget calls this function again at each restart, and the new MyApp gets the same
        // environment, stores included.
        _root = std::make_unique<RestartWidget>(
            [this](QWidget *parent) { return new MyApp(_environment, parent); });
        _root->resize(kScreenshotsWidths.first(), kHeight);
        _root->show();
        // Building the application goes on in the event loop; its registry is used only once it is
        // published.
        if (!waitUntil([this] { return app() && app()->published(); }))
            throw StateError(u"The application did not start"_s);
    }

    // Asks the root each time, because a restart replaces the application. It is null while the
    // root has no MyApp as its child.
    MyApp *app() const { return qobject_cast<MyApp *>(_root->child()); }
    // Needs a published application. The reference belongs to the present tree and must not be
    // kept across a restart.
    ServiceRegistry &registry() const { return *app()->state().registry(); }

    // Creates an account, confirms it with the code from the cloud's outbox, signs in and fills in
    // a profile and two roadmaps. The order matters: the data is saved through the registry that
    // exists after sign-in, and the dashboard is opened last.
    void signInLearner() {
        IAuthRepository &auth = registry().get<IAuthRepository>();
        finish(auth.signUp(kEmail, u"Ada"_s, u"Lovelace"_s, kScreenshotsPassword));
        QString code;
        const QJsonArray messages =
            _cloud.hook(u"outbox"_s, {{u"email"_s, kEmail}}).value(u"messages").toArray();
        // The loop does not stop at a match, so with several sign-up messages the last one's code
        // is used.
        for (const QJsonValue &message : messages)
            if (message[u"purpose"] == u"signUp"_s) code = message[u"code"].toString();
        finish(auth.confirmSignUp(kEmail, code));
        // Counted before signing in, since the restart may already happen while signIn is being
        // finished. With 0 here, the wait below ends at a count of 1 or more, once the new
        // application is published.
        const int restarts = _root->restartCount();
        finish(auth.signIn(kEmail, kScreenshotsPassword));
        // The local data was the guest's: the tree is built anew for the learner.
        if (!waitUntil(
                [&] { return _root->restartCount() > restarts && app() && app()->published(); }))
            throw StateError(u"Signing in did not rebuild the application"_s);
        // The new tree loads the profile by itself; the changes below wait for that, so that a
        // late load does not replace them.
        waitUntil([&] { return !registry().get<UserProfileCubit>().state().isLoading; });

        UserProfileCubit &profile = registry().get<UserProfileCubit>();
        finish(profile.setNativeLanguage(u"en"_s));
        finish(profile.setTargetLanguage(u"es"_s));
        finish(profile.setCefrLevel(u"A2"_s));
        finish(profile.setDailyGoalMinutes(15));
        finish(profile.markOnboardingCompleted());
        // The repository is fetched again, because the auth reference above came from the registry
        // of the tree that is gone.
        const QString userId = finish(registry().get<IAuthRepository>().getCurrentUser()).userId;
        IRoadmapRepository &roadmaps = registry().get<IRoadmapRepository>();
        finish(roadmaps.saveRoadmap(roadmap(userId, u"es"_s, u"A2"_s, u"Spanish A2"_s)));
        finish(roadmaps.saveRoadmap(roadmap(userId, u"fr"_s, u"A1"_s, u"French A1"_s)));
        // Comes after both roadmaps are saved, because the active languages are derived from them.
        finish(registry().get<ActiveLanguagesCubit>().loadFromRoadmaps());
        registry().get<AppRouter>().go(locationOf(RoutePaths::kDashboard));
        // The router may lead elsewhere than it was told, so the place reached is checked; the
        // message names where it ended.
        if (!waitUntil([&] {
                return AppLocation::path(registry().get<AppRouter>().location()) == u"/dashboard";
            }))
            throw StateError(u"The learner did not reach the dashboard but "_s +
                             registry().get<AppRouter>().location().toString());
    }

    // Returns the number of files written. The signed-out scenes come first because nothing here
    // signs the learner out again. The filter is a plain search in the name: "halo" keeps the
    // three tutor-halo scenes. The learner is seeded whatever the filter holds.
    int takeAll(const QString &only) {
        int written = 0;
        for (SceneSession session : {SceneSession::SignedOut, SceneSession::Learner}) {
            if (session == SceneSession::Learner) {
                say(u"Seeding the learner"_s);
                signInLearner();
            }
            for (const Scene &scene : allScenes()) {
                if (scene.session != session) continue;
                if (!only.isEmpty() && !scene.name.contains(only)) continue;
                written += take(scene);
            }
        }
        return written;
    }

private:
    // A roadmap of three steps, matching totalStepsInLevel: the first in progress, the other two
    // left at their defaults.
    static Roadmap roadmap(const QString &userId, const QString &language, const QString &level,
                           const QString &title) {
        Roadmap roadmap;
        roadmap.title = title;
        roadmap.userId = userId;
        roadmap.targetLanguage = language;
        roadmap.cefrLevel = level;
        roadmap.totalStepsInLevel = 3;
        RoadmapStep first;
        first.title = u"Greetings"_s;
        first.status = u"in_progress"_s;
        roadmap.steps = {first, RoadmapStep{}, RoadmapStep{}};
        return roadmap;
    }

    // Changes the theme through the application's own cubit and handles the pending events, so the
    // widgets have been restyled before the scene opens.
    void setDark(bool dark) {
        ThemeCubit &theme = registry().get<ThemeCubit>();
        finish(theme.setTheme(dark ? ThemeMode::Dark : ThemeMode::Light));
        QCoreApplication::processEvents();
    }

    // Takes a scene once for each theme and width: four pictures with the default widths, eight
    // for a settings scene with four. Returns how many were saved.
    int take(const Scene &scene) {
        int written = 0;
        const QList<int> widths = scene.widths.isEmpty() ? kScreenshotsWidths : scene.widths;
        for (bool dark : {false, true}) {
            for (int width : widths) {
                // The try covers a single picture, so a failure costs that one and the other
                // widths and themes still get theirs.
                try {
                    setDark(dark);
                    // A negative height means the usual 900. Zero is kept and handed on to
                    // Screenshot::save, while the view itself is given 900 below.
                    const QSize size(width, scene.height < 0 ? kHeight : scene.height);
                    _root->resize(width, kHeight);
                    AppRouter &router = registry().get<AppRouter>();
                    // The route is opened before the scene gets its context, and the events
                    // handled next let the page be built. A scene without a location finds the
                    // window where the last one left it.
                    if (scene.location) router.go(*scene.location);
                    QCoreApplication::processEvents();
                    // Made anew for each picture, because the registry and router belong to the
                    // present tree.
                    SceneContext context{*_root,
                                         *app(),
                                         registry(),
                                         router,
                                         FrameServices::resolve(registry(), router),
                                         size,
                                         dark,
                                         [this](const QString &name, const QJsonObject &body) {
                                             return _cloud.hook(name, body);
                                         }};
                    std::unique_ptr<QWidget> own;
                    QWidget *view = _root.get();
                    if (scene.makeView) {
                        // The view is owned here, so makeView must return a widget that nothing
                        // else deletes. Without a view of its own, a scene is pictured in the
                        // application's window.
                        own.reset(scene.makeView(context));
                        view = own.get();
                        view->resize(width, size.height() > 0 ? size.height() : kHeight);
                        view->show();
                    }
                    QCoreApplication::processEvents();
                    // Runs after the view is sized, shown and its events handled, so a scene can
                    // rely on a laid-out view.
                    if (scene.act) scene.act(context, *view);
                    // For example "settings-general_420_light.png". Two scenes of the same name
                    // would write to the same files.
                    const QString file = QDir(_outputDir)
                                             .filePath(u"%1_%2_%3.png"_s.arg(scene.name)
                                                           .arg(width)
                                                           .arg(dark ? u"dark"_s : u"light"_s));
                    // The window is saved at its full height, whatever height the scene names;
                    // that height counts only for a view of its own.
                    if (Screenshot::save(view, view == _root.get() ? QSize(width, kHeight) : size,
                                         file)) {
                        ++written;
                        say(u"wrote "_s + file);
                    } else {
                        say(u"could not write "_s + file);
                    }
                    // The scene's view goes before its reset runs, so a reset can take back what
                    // the view was using, such as the manual clock of the suggestion bubbles.
                    own.reset();
                    // Overlays left on the window (menus, sheets, tours) go with the picture.
                    CoachTourMixin::dismissActiveTour();
                    for (SnackBarHost *host : _root->findChildren<SnackBarHost *>())
                        host->hideCurrent();
                    // Gathered first: deleting one changes the window's children, and may
                    // take another with it.
                    QList<QPointer<QObject>> overlays;
                    for (QObject *child : _root->children()) {
                        if (qobject_cast<WindowOverlay *>(child) ||
                            qobject_cast<CoachTourOverlay *>(child))
                            overlays.append(child);
                    }
                    // An overlay deleted along with an earlier one has left its pointer null, and
                    // deleting null does nothing.
                    for (const QPointer<QObject> &overlay : overlays) delete overlay.data();
                    // A dialog left open (a session's summary) would cover every scene after
                    // it: it is dismissed as Escape or a tap beside it would.
                    for (AlertDialog *dialog : AlertDialog::openOn(_root.get()))
                        dialog->finish(std::nullopt);
                    // Comes last, so the scene puts its state back in a window already free of
                    // overlays.
                    if (scene.reset) scene.reset(context);
                    QCoreApplication::processEvents();
                } catch (const std::exception &error) {
                    say(u"scene "_s + scene.name + u" failed: "_s + describeException(error));
                }
            }
        }
        return written;
    }

    QString _outputDir;
    LocalCloudProcess &_cloud;
    // Declared before _root and so destroyed after it: the function that builds the application
    // reads it for as long as the root lives.
    AppEnvironment _environment;
    std::unique_ptr<RestartWidget> _root;
};

}  // namespace

// Exits with 0 if at least one picture was written, with 1 on a failure or when the filter matches
// nothing, and with 2 on wrong arguments.
int main(int argc, char **argv) {
    // Everything the application stores goes to a folder of its own, never the user's.
    QTemporaryDir home;
    // Set before the application object and the cloud's process exist, so both see the private
    // folders. Each variable gets a folder of its own name inside home.
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, QDir(home.path()).filePath(QString::fromLatin1(variable)).toUtf8());
    // Qt chooses its platform when QApplication is constructed, so this must come first. A
    // platform already named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Vamu"_s);
    QApplication::setOrganizationName(u"Vamu"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Renders the application's screens into PNG files."_s);
    parser.addHelpOption();
    parser.addPositionalArgument(u"dir"_s, u"Where the PNG files go."_s);
    const QCommandLineOption cloudOption(
        u"localcloud"_s, u"The localcloud program."_s, u"path"_s,
        QDir(QCoreApplication::applicationDirPath()).filePath(u"../localcloud/localcloud"_s));
    const QCommandLineOption onlyOption(u"only"_s, u"Only scenes whose name holds this text."_s,
                                        u"text"_s);
    parser.addOptions({cloudOption, onlyOption});
    parser.process(application);
    // showHelp ends the program, so the line below can count on exactly one argument.
    if (parser.positionalArguments().size() != 1) parser.showHelp(2);
    const QString outputDir = QDir(parser.positionalArguments().constFirst()).absolutePath();
    if (!QDir().mkpath(outputDir)) {
        say(u"cannot create "_s + outputDir);
        return 1;
    }
    // Reduced motion is switched on before any widget is built, so pictures do not catch an
    // animation half-way; a scene that needs motion turns it on for itself.
    Motion::setReduced(true);
    KeyboardAccess::install();
    try {
        // The order of these two gives the order of their end: the Studio goes first, then the
        // cloud it refers to, and the temporary folder both use only when main() returns.
        LocalCloudProcess cloud(parser.value(cloudOption), home.path());
        Studio studio(outputDir, cloud, home.path());
        const int written = studio.takeAll(parser.value(onlyOption));
        say(u"%1 pictures in %2"_s.arg(written).arg(outputDir));
        return written > 0 ? 0 : 1;
    } catch (const std::exception &error) {
        say(u"screenshots failed: "_s + describeException(error));
        return 1;
    }
}
