#pragma once

#include <QCoro/QCoroSignal>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <optional>

#include "core/exceptions.h"
#include "data/auth/auth_repository.h"
#include "data/progress/progress_repository.h"
#include "data/quota/quota_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "domain/learning_progress.h"
#include "frame/notification_sync.h"
#include "roadmap/learning/learning_progress_service.h"

// Holds a fake's answer back until the test opens it.
class TestGate final : public QObject {
    Q_OBJECT
public:
    void open() {
        _open = true;
        Q_EMIT opened();
    }
    [[nodiscard]] bool isOpen() const { return _open; }
    QCoro::Task<> pass() {
        if (!_open) co_await qCoro(this, &TestGate::opened);
    }

Q_SIGNALS:
    void opened();

private:
    bool _open = false;
};

// An auth repository whose signed-in user the test sets; announce() plays the status stream.
// The account calls are recorded in `calls` and answer `callFailure` (a success when the test
// clears it), after `callGate` opens when there is one. Sign-out always succeeds and is counted.
class FakeAuthRepository final : public IAuthRepository {
public:
    QCoro::Task<AuthUser> getCurrentUser() override {
        ++currentUserCalls;
        if (userGate) co_await userGate->pass();
        ++finishedUserCalls;
        if (userError) std::rethrow_exception(userError);
        co_return AuthUser(user);
    }
    QCoro::Task<void> signIn(QString email, QString password) override {
        return answer(QStringLiteral("signIn ") + email + u' ' + password);
    }
    QCoro::Task<void> signInWithGoogleNative() override { return answer(QStringLiteral("google")); }
    QCoro::Task<void> signInWithApple() override { return answer(QStringLiteral("apple")); }
    QCoro::Task<void> signUp(QString email, QString firstName, QString lastName,
                             QString password) override {
        return answer(QStringLiteral("signUp ") + email + u' ' + firstName + u' ' + lastName +
                      u' ' + password);
    }
    QCoro::Task<void> confirmSignUp(QString email, QString code) override {
        return answer(QStringLiteral("confirmSignUp ") + email + u' ' + code);
    }
    QCoro::Task<void> resendSignUpCode(QString email) override {
        return answer(QStringLiteral("resendSignUpCode ") + email);
    }
    QCoro::Task<void> resetPassword(QString email) override {
        return answer(QStringLiteral("resetPassword ") + email);
    }
    QCoro::Task<void> confirmResetPassword(QString email, QString password, QString code) override {
        return answer(QStringLiteral("confirmResetPassword ") + email + u' ' + password + u' ' +
                      code);
    }
    QCoro::Task<void> signOut() override {
        ++signOuts;
        co_return;
    }

    void announce(AuthStatus status) { Q_EMIT authStatusChanged(status); }

    AuthUser user;
    std::exception_ptr userError;
    // When set, reads of the current user wait until it opens.
    QPointer<TestGate> userGate;
    int currentUserCalls = 0;
    int finishedUserCalls = 0;
    int signOuts = 0;
    QStringList calls;
    std::exception_ptr callFailure =
        std::make_exception_ptr(StateError(QStringLiteral("not used by these tests")));
    QPointer<TestGate> callGate;

private:
    QCoro::Task<void> answer(QString call) {
        calls.append(call);
        if (callGate) co_await callGate->pass();
        if (callFailure) std::rethrow_exception(callFailure);
    }
};

// The learner's progress as the test sets or publishes it; records the languages loaded and
// read and the activities sent, which wait while `gate` is closed.
class FakeLearningProgressService final : public ILearningProgressService {
public:
    struct Activity {
        QString type;
        QJsonObject metadata;
        bool operator==(const Activity &) const = default;
    };

    QCoro::Task<> loadProgress(QString targetLanguage) override {
        loaded.append(targetLanguage);
        if (loadGate) co_await loadGate->pass();
    }
    QCoro::Task<LearningProgress> getProgress(QString targetLanguage) override {
        reads.append(targetLanguage);
        co_return current.value_or(LearningProgress());
    }
    QCoro::Task<> recordActivity(QString activityType, QJsonObject metadata) override {
        activities.append({activityType, metadata});
        if (gate) co_await gate->pass();
    }
    [[nodiscard]] std::optional<LearningProgress> currentProgress() const override {
        return current;
    }

    // A progress of `totalXp`, announced as a load announces it.
    void publish(qint64 totalXp) {
        LearningProgress next;
        next.totalXp = totalXp;
        current = next;
        Q_EMIT progressChanged(next);
    }
    [[nodiscard]] int count(const QString &type) const {
        return int(std::count_if(activities.cbegin(), activities.cend(),
                                 [&](const Activity &a) { return a.type == type; }));
    }

    // What getProgress and currentProgress answer; nothing is known until it is set.
    std::optional<LearningProgress> current;
    QStringList loaded;
    QStringList reads;
    QList<Activity> activities;
    QPointer<TestGate> gate;
    // When set, loads wait until it opens.
    QPointer<TestGate> loadGate;
};

// A roadmap store that only lists: the roadmaps the test sets, or its failure.
class ListingRoadmapRepository final : public IRoadmapRepository {
public:
    QCoro::Task<QList<Roadmap>> listByUser(QString userId) override {
        listedFor.append(userId);
        if (gate) co_await gate->pass();
        if (failure) std::rethrow_exception(failure);
        co_return QList<Roadmap>(roadmaps);
    }
    QCoro::Task<Roadmap> saveRoadmap(Roadmap) override { return unused<Roadmap>(); }
    QCoro::Task<Roadmap> updateRoadmap(Roadmap) override { return unused<Roadmap>(); }
    QCoro::Task<std::optional<Roadmap>> getRoadmap(QString, QString) override {
        return unused<std::optional<Roadmap>>();
    }
    QCoro::Task<std::optional<Roadmap>> getRoadmapByLevel(QString, QString, QString) override {
        return unused<std::optional<Roadmap>>();
    }
    QCoro::Task<std::optional<Roadmap>> getRoadmapById(QString) override {
        return unused<std::optional<Roadmap>>();
    }
    QCoro::Task<> deleteRoadmap(QString) override { return unused<void>(); }
    QCoro::Task<std::optional<ContentGenerationJob>> ensureNodeContent(
        QString, int, std::optional<QString>) override {
        return unused<std::optional<ContentGenerationJob>>();
    }
    QCoro::Task<std::optional<ContentGenerationJob>> getContentJob(QString) override {
        return unused<std::optional<ContentGenerationJob>>();
    }
    // Progress writes are recorded as "node <roadmap> <step> <status>" and "satellite <roadmap>
    // <step> <satellite> <status>", and answer `progressFailure` after `progressGate` opens.
    QCoro::Task<Roadmap> updateNodeProgress(QString roadmapId, int stepIndex, QString status,
                                            NodeProgressOptions) override {
        progressWrites.append(QStringLiteral("node ") + roadmapId + u' ' +
                              QString::number(stepIndex) + u' ' + status);
        if (progressGate) co_await progressGate->pass();
        if (progressFailure) std::rethrow_exception(progressFailure);
        co_return Roadmap();
    }
    QCoro::Task<Roadmap> updateSatelliteProgress(QString roadmapId, int stepIndex,
                                                 int satelliteIndex, QString status,
                                                 SatelliteProgressOptions) override {
        progressWrites.append(QStringLiteral("satellite ") + roadmapId + u' ' +
                              QString::number(stepIndex) + u' ' + QString::number(satelliteIndex) +
                              u' ' + status);
        if (progressGate) co_await progressGate->pass();
        if (progressFailure) std::rethrow_exception(progressFailure);
        co_return Roadmap();
    }

    QList<Roadmap> roadmaps;
    std::exception_ptr failure;
    QStringList listedFor;
    // When set, listing waits until it opens.
    QPointer<TestGate> gate;
    QStringList progressWrites;
    std::exception_ptr progressFailure;
    QPointer<TestGate> progressGate;

private:
    template <typename T>
    static QCoro::Task<T> unused() {
        throw StateError(QStringLiteral("not used by these tests"));
        co_return T();
    }
};

// An XP store that records the awards it gets and answers a progress with the given streak.
class RecordingProgressRepository final : public IProgressRepository {
public:
    struct Award {
        QString action;
        QString targetLanguage;
        std::optional<QString> clientLocalDate;
        bool operator==(const Award &) const = default;
    };

    QCoro::Task<std::optional<LearningProgress>> getProgress(QString targetLanguage) override {
        progressReads.append(targetLanguage);
        co_return std::nullopt;
    }
    QCoro::Task<LearningProgress> awardXp(QString action, QString targetLanguage,
                                          AwardXpOptions options) override {
        awards.append({action, targetLanguage, options.clientLocalDate});
        if (failNextAward) {
            failNextAward = false;
            throw Exception(QStringLiteral("award refused"));
        }
        LearningProgress progress;
        progress.currentStreak = streak;
        co_return progress;
    }

    QList<Award> awards;
    QStringList progressReads;
    bool failNextAward = false;
    qint64 streak = 3;
};

// A quota store answering the status the test sets (or failing when there is none).
class SettableQuotaRepository final : public IQuotaRepository {
public:
    QCoro::Task<QuotaStatus> getStatus() override {
        ++reads;
        if (!status) throw Exception(QStringLiteral("quota unavailable"));
        co_return QuotaStatus(*status);
    }
    // Answers `creditAnswer`, or fails with `creditFailure`, once `creditGate` opens.
    QCoro::Task<CreditRequestResult> requestMoreCredit(QString platform) override {
        platforms.append(platform);
        if (creditGate) co_await creditGate->pass();
        if (creditFailure) throw Exception(*creditFailure);
        co_return CreditRequestResult(creditAnswer);
    }

    std::optional<QuotaStatus> status;
    int reads = 0;
    QStringList platforms;
    CreditRequestResult creditAnswer;
    std::optional<QString> creditFailure;
    QPointer<TestGate> creditGate;
};

// Records the notification syncs the frame asks for.
class RecordingNotificationSync final : public NotificationSync {
public:
    QCoro::Task<> syncNotificationDevice(QString targetLanguage) override {
        devices.append(targetLanguage);
        co_return;
    }
    QCoro::Task<> syncLocalReminder(QString targetLanguage) override {
        reminders.append(targetLanguage);
        co_return;
    }
    QStringList devices;
    QStringList reminders;
};
