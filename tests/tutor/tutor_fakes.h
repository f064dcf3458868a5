#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

#include "core/exceptions.h"
#include "core/random_source.h"
#include "data/tutor/tutor_repository.h"
#include "roadmap/learning/learning_progress_service.h"
#include "support/frame_fakes.h"
#include "tutor/tutor_audio_port.h"
#include "tutor/tutor_connection.h"

// A live link that records what is sent and delivers what the test scripts. Each connect
// opens a channel with the next number; the test may still speak for an earlier one.
class FakeTutorConnection final : public ITutorConnection {
public:
    QCoro::Task<> connect(QUrl url) override {
        urls.append(url);
        if (refuse) throw Exception(QStringLiteral("refused"));
        current = ++links;
        open = true;
        co_return;
    }
    [[nodiscard]] quint64 link() const override { return current; }
    bool send(const QString &text) override {
        if (!open) return false;
        sent.append(text);
        return true;
    }
    QCoro::Task<> close() override {
        closes += 1;
        if (open) {
            open = false;
            Q_EMIT ended(current);
        }
        co_return;
    }
    [[nodiscard]] std::optional<int> closeCode() const override { return code; }
    [[nodiscard]] std::optional<QString> closeReason() const override { return reason; }

    void deliver(const QString &frame) { Q_EMIT textReceived(current, frame); }
    // The peer closes the current channel.
    void endFromPeer(int closeCode, const QString &closeReason) {
        code = closeCode;
        reason = closeReason;
        open = false;
        Q_EMIT ended(current);
    }

    QList<QUrl> urls;
    QStringList sent;
    bool refuse = false;
    bool open = false;
    int closes = 0;
    // The current channel's number and the count of channels opened.
    quint64 current = 0;
    quint64 links = 0;
    std::optional<int> code;
    std::optional<QString> reason;
};

class FakeTutorAudio final : public ITutorAudio {
public:
    QCoro::Task<> start() override {
        starts += 1;
        if (refuseMicrophone) throw Exception(QStringLiteral("Microphone permission denied"));
        co_return;
    }
    QCoro::Task<> stop() override {
        stops += 1;
        co_return;
    }
    void playAudio(const QByteArray &pcm24k) override { played.append(pcm24k); }
    void setOnAudioCaptured(CaptureHandler handler) override { capture = std::move(handler); }

    int starts = 0;
    int stops = 0;
    bool refuseMicrophone = false;
    QList<QByteArray> played;
    CaptureHandler capture;
};

class FakeTutorRepository final : public ITutorRepository {
public:
    QCoro::Task<TutorSessionResponse> startTutorSession(TutorSessionArguments arguments) override {
        started.append(arguments);
        if (startGate) co_await startGate->pass();
        if (failure) throw Exception(*failure);
        co_return TutorSessionResponse{.geminiClientToken = token};
    }
    QCoro::Task<> logTutorUsage(TutorUsage usage) override {
        usages.append(usage);
        if (usageGate) co_await usageGate->pass();
    }

    QString token = QStringLiteral("tok+/=");
    std::optional<QString> failure;
    QList<TutorSessionArguments> started;
    QList<TutorUsage> usages;
    // Hold the session's start and the usage log back until they open.
    QPointer<TestGate> startGate;
    QPointer<TestGate> usageGate;
};

// Progress whose load fails when told to (the real one never raises; a fault in it must
// still end the start cleanly).
class LoadingProgress final : public ILearningProgressService {
public:
    QCoro::Task<> loadProgress(QString targetLanguage) override {
        loaded.append(targetLanguage);
        if (fail) throw Exception(QStringLiteral("progress unavailable"));
        co_return;
    }
    QCoro::Task<LearningProgress> getProgress(QString) override { co_return LearningProgress(); }
    QCoro::Task<> recordActivity(QString, QJsonObject) override { co_return; }
    [[nodiscard]] std::optional<LearningProgress> currentProgress() const override {
        return std::nullopt;
    }

    bool fail = false;
    QStringList loaded;
};

// Always the same draw, so the reconnect delays are exact.
class FixedRandom final : public RandomSource {
public:
    [[nodiscard]] std::uint32_t nextInt(std::uint32_t) override { return 0; }
    [[nodiscard]] double nextDouble() override { return value; }

    double value = 0.5;
};
