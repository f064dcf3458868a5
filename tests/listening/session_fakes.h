#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QtEndian>
#include <exception>
#include <optional>

#include "data/listening/listening_repository.h"
#include "data/reading/reading_repository.h"
#include "frame/analytics_service.h"
#include "support/frame_fakes.h"

// Listening sessions and section audio that the test sets; records every look-up.
class FakeListeningRepository final : public IListeningRepository {
public:
    QCoro::Task<std::optional<ListeningSession>> getSessionById(QString id) override {
        lookups.append(id);
        if (lookupGate) co_await lookupGate->pass();
        if (failure) std::rethrow_exception(failure);
        if (!sessions.contains(id)) co_return std::nullopt;
        co_return sessions.value(id);
    }
    QCoro::Task<std::optional<QByteArray>> fetchAudio(QString key) override {
        fetches.append(key);
        if (audioGate) co_await audioGate->pass();
        if (!audio.contains(key)) co_return std::nullopt;
        co_return audio.value(key);
    }
    QCoro::Task<> clearCache() override { co_return; }

    QHash<QString, ListeningSession> sessions;
    std::exception_ptr failure;
    // Audio bytes by audio key; other keys download nothing.
    QHash<QString, QByteArray> audio;
    QPointer<TestGate> audioGate;
    // Holds each session look-up until it opens, when there is one.
    QPointer<TestGate> lookupGate;
    QStringList lookups;
    QStringList fetches;
};

// Reading sessions that the test sets; records every saved result into `journal`.
class FakeReadingRepository final : public IReadingRepository {
public:
    explicit FakeReadingRepository(QStringList &journal) : _journal(journal) {}

    QCoro::Task<std::optional<ReadingSession>> getSessionById(QString id) override {
        lookups.append(id);
        if (failure) std::rethrow_exception(failure);
        if (!sessions.contains(id)) co_return std::nullopt;
        co_return sessions.value(id);
    }
    QCoro::Task<> submitAnswers(QString contentId, qint64 score, QString targetLanguage) override {
        _journal.append(u"save " + contentId + u' ' + QString::number(score) + u' ' +
                        targetLanguage);
        co_return;
    }

    QHash<QString, ReadingSession> sessions;
    std::exception_ptr failure;
    QStringList lookups;

private:
    QStringList &_journal;
};

// Feature uses land in `journal`.
class RecordingAnalytics final : public IAnalyticsService {
public:
    explicit RecordingAnalytics(QStringList &journal) : _journal(journal) {}

    QCoro::Task<> initialize() override { co_return; }
    QCoro::Task<> logEvent(AnalyticsEvent) override { co_return; }
    QCoro::Task<> logSessionStart() override { co_return; }
    QCoro::Task<> logFeatureUsed(QString featureName, std::optional<qint64> durationSeconds,
                                 bool completed) override {
        _journal.append(
            u"feature " + featureName + u' ' +
            (durationSeconds ? QString::number(*durationSeconds) : QStringLiteral("none")) +
            (completed ? QStringLiteral(" completed") : QStringLiteral(" open")));
        co_return;
    }

private:
    QStringList &_journal;
};

// A RIFF/WAVE file: "fmt " with the bits per sample, then `extra` chunks, then "data" with the
// given samples (its size field may claim more than is there).
inline QByteArray wavOf(const QList<qint16> &samples, quint16 bitsPerSample = 16,
                        const QByteArray &extra = {}, std::optional<quint32> claimedSize = {}) {
    const auto le32 = [](quint32 value) {
        QByteArray out(4, '\0');
        qToLittleEndian(value, out.data());
        return out;
    };
    const auto le16 = [](quint16 value) {
        QByteArray out(2, '\0');
        qToLittleEndian(value, out.data());
        return out;
    };
    QByteArray data;
    for (const qint16 sample : samples) data += le16(static_cast<quint16>(sample));
    QByteArray fmt = le16(1) + le16(1) + le32(16000) + le32(32000) + le16(2) + le16(bitsPerSample);
    QByteArray body = "WAVE" + QByteArray("fmt ") + le32(16) + fmt + extra + "data" +
                      le32(claimedSize.value_or(static_cast<quint32>(data.size()))) + data;
    return "RIFF" + le32(static_cast<quint32>(body.size())) + body;
}
