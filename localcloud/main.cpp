/*
 * Runs the local cloud as a console process: it parses the options, installs the signal handlers,
 * starts the cloud, optionally writes the app's configuration, prints the address and mailbox
 * folder, then stays in the event loop. SIGINT and SIGTERM end that loop through a socket pair, so
 * shutdown happens in ordinary code and not inside a signal handler. A bad port exits with 2, and
 * a failed setup step with 1.
 */
#include <sys/socket.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <csignal>
#include <cstdio>

#include "core/diagnostics.h"
#include "localcloud/local_cloud.h"
#include "localcloud/log_line.h"

namespace {

// The handler writes to end 0 and the event loop watches end 1. They are global because a signal
// handler receives no context of its own.
int gSignalSockets[2] = {-1, -1};

// Only async-signal-safe work here; the event loop picks the byte up.
void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(gSignalSockets[0], &byte, 1);
}

// The pair is made before the handlers are installed, so a handler never runs with the descriptors
// still at -1. SA_RESTART lets interrupted system calls resume where the system supports it,
// rather than fail with EINTR.
bool installSignalHandlers() {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalSockets) != 0) return false;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 &&
           ::sigaction(SIGTERM, &action, nullptr) == 0;
}

void fail(const QString &message) { localcloud::logLine(message); }

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Set before the options are built, because the default data folder comes from
    // AppDataLocation, whose path includes the application name.
    QCoreApplication::setApplicationName(QStringLiteral("vamu"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local stand-in for the cloud backend, on 127.0.0.1 only."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption dataDirOption(
        QStringLiteral("data-dir"), QStringLiteral("Folder for the store and the secrets."),
        QStringLiteral("path"),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/localcloud");
    const QCommandLineOption writeConfigOption(
        QStringLiteral("write-config"),
        QStringLiteral("Write the app's configuration asset to this file."),
        QStringLiteral("path"));
    const QCommandLineOption testHooksOption(QStringLiteral("test-hooks"),
                                             QStringLiteral("Serve the /__test/ routes."));
    parser.addOptions({portOption, dataDirOption, writeConfigOption, testHooksOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // The range is checked before the cast to quint16 below, which would wrap: 65537 would become
    // port 1. Text that is no number, or is negative, already clears portOk.
    if (!portOk || port > 65535) {
        fail(QStringLiteral("--port takes a number from 0 to 65535"));
        return 2;
    }
    if (!installSignalHandlers()) {
        fail(QStringLiteral("cannot install the signal handlers"));
        return 1;
    }
    // A signal that arrives during startup is not lost: its byte waits in the socket until the
    // event loop runs and this notifier fires.
    QSocketNotifier signalNotifier(gSignalSockets[1], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(gSignalSockets[1], &byte, 1);
        QCoreApplication::quit();
    });

    localcloud::LocalCloud cloud;
    const localcloud::LocalCloudOptions options{.port = static_cast<quint16>(port),
                                                .dataDir = parser.value(dataDirOption),
                                                .testHooks = parser.isSet(testHooksOption)};
    if (!cloud.start(options)) return 1;
    if (parser.isSet(writeConfigOption) &&
        !cloud.writeConfiguration(parser.value(writeConfigOption)))
        return 1;

    // Built only after a successful start, since with port 0 the actual port is not known earlier.
    const QByteArray line =
        "localcloud listening on " + cloud.baseUrl().toString().toUtf8() +
        "\nlocalcloud mailbox (e-mailed codes arrive here): " + cloud.mailbox().folder().toUtf8() +
        '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    // Output to a pipe is usually fully buffered; without the flush, a process waiting for this
    // line might not see it until exit.
    std::fflush(stdout);

    const int status = QCoreApplication::exec();
    ::close(gSignalSockets[0]);
    ::close(gSignalSockets[1]);
    return status;
}
