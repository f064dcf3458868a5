#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QStringView>

// The tour ids of the screens that carry a coach-mark tour.
namespace CoachTours {
inline constexpr QStringView kDashboard = u"dashboard_v1";
inline constexpr QStringView kTutor = u"tutor_v1";
inline constexpr QStringView kReading = u"reading_v1";
inline constexpr QStringView kPractice = u"practice_v1";
inline constexpr QStringView kFocusDrill = u"focus_drill_v1";
}  // namespace CoachTours

// Which tours the signed-in learner (or the guest) has seen. Tours read and write their flags
// through this, so screens never touch the preference store.
class ICoachMarks {
public:
    virtual ~ICoachMarks() = default;
    // False when the flag is missing or cannot be read.
    [[nodiscard]] virtual QCoro::Task<bool> hasSeen(QString tourId) = 0;
    // Raises when the flag cannot be written; the tour then shows again next time.
    [[nodiscard]] virtual QCoro::Task<void> markSeen(QString tourId) = 0;
    // Forgets that these tours were seen, so each shows again next time; raises when a flag
    // cannot be removed. Where nothing is stored there is nothing to forget.
    [[nodiscard]] virtual QCoro::Task<void> resetAll(QStringList tourIds) {
        Q_UNUSED(tourIds);
        co_return;
    }
};

// Where no tour may show: every tour counts as seen, and nothing is stored.
class AllToursSeen final : public ICoachMarks {
public:
    [[nodiscard]] QCoro::Task<bool> hasSeen(QString) override { co_return true; }
    [[nodiscard]] QCoro::Task<void> markSeen(QString) override { co_return; }
};
