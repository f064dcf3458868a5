/*
 * Builds the environment the offline tests share: a real database, catalogue and audio store,
 * joined by the content service to fake sessions and a connection the test controls. A download
 * reads the sample sessions from the fakes and writes through the real repositories, so tests can
 * examine what was stored. Members of OfflineDevice depend on one another, which makes their
 * declaration order significant.
 */
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include "data/offline/local_listening_audio_repository.h"
#include "data/offline/local_offline_content_repository.h"
#include "listening/session_fakes.h"
#include "offline/offline_connectivity.h"
#include "offline/offline_content_service.h"
#include "support/fixed_time.h"
#include "support/listening_samples.h"
#include "support/run_task.h"
#include "support/test_database.h"

// A connection whose state the test sets.
class FakeOfflineConnectivity final : public OfflineConnectivity {
public:
    [[nodiscard]] bool isOnline() const override { return online; }
    // Counts the check before it can fail. As this is a coroutine, the exception reaches the
    // caller when the task is awaited, and it takes precedence over the wifi value.
    QCoro::Task<bool> isWifiConnected() override {
        ++wifiChecks;
        if (wifiFailure) std::rethrow_exception(wifiFailure);
        co_return wifi;
    }
    void follow() override { ++follows; }
    void announce(bool value) {
        // Set before the signal, so a slot that asks isOnline() sees the new value.
        online = value;
        Q_EMIT onlineChanged(value);
    }

    bool online = true;
    bool wifi = true;
    // Null means the check succeeds and returns wifi.
    std::exception_ptr wifiFailure;
    int wifiChecks = 0;
    int follows = 0;
};

// One owner's offline downloads: a database and documents folder of its own (or a shared
// documents folder, for two owners on one machine), fake sessions and a fake connection.
struct OfflineDevice {
    // A shared folder is kept by reference, so it must outlive this device. The database and audio
    // store receive the user as well as the folder.
    explicit OfflineDevice(const QString &user, const DocumentsDirectory *sharedDocuments = nullptr)
        : device(user),
          documents(sharedDocuments ? *sharedDocuments : device.documents),
          database(documents, device.user),
          catalogue(database, clock),
          audio(documents, device.user),
          reading(journal),
          service({catalogue, audio, listening, reading, connectivity}) {
        ListeningSession session = sampleListeningSession(QStringLiteral("ls-1"));
        listening.sessions.insert(session.id, session);
        listening.audio.insert(QStringLiteral("listening/ls-1/0"), QByteArray("RIFF-0123"));
        ReadingSession text;
        text.id = QStringLiteral("rs-1");
        text.title = QStringLiteral("La carta");
        text.topic = QStringLiteral("letters");
        text.content = QStringLiteral("Querida Ana");
        reading.sessions.insert(text.id, text);
    }

    // Reads the catalogue directly, without going through the service.
    QList<OfflineContentItem> items() { return *runTask(catalogue.getAllCachedContent()).value; }

    TestDatabase device;
    // Refers to either the caller's folder or the one inside device, so device has to be
    // constructed earlier.
    const DocumentsDirectory &documents;
    AppDatabase database;
    // Entries saved through this fixture carry this date, which the panel tests expect to see as
    // "5/1".
    FixedClock clock{DateTime::local(2024, 5, 1, 10, 0, 0)};
    LocalOfflineContentRepository catalogue;
    LocalListeningAudioRepository audio;
    FakeListeningRepository listening;
    QStringList journal;
    FakeReadingRepository reading;
    FakeOfflineConnectivity connectivity;
    // Last, because it is constructed from the repositories, fakes and connection above.
    OfflineContentService service;
};

// Every file and folder below a folder, relative to it, sorted.
inline QStringList everythingBelow(const QString &root) {
    // Cutting off the root's length leaves the separator in front: below "/tmp/a", the file
    // "/tmp/a/x" becomes "/x". Sorting is needed because QDirIterator promises no order.
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) entries.append(it.next().mid(root.size()));
    entries.sort();
    return entries;
}
