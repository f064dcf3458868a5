#pragma once

#include <QWidget>
#include <functional>

#include "domain/listening_session.h"

class ListeningPill;
class QLabel;
class VamuButton;

// The introduction card of one part before it plays: back and the part indicator above a
// frosted card with the title, topic, the session's minutes, questions and level, a hint and
// "start". Narrow (below 600 wide) and short (below 760 high) layouts use smaller sizes; a
// session without sections shows only "No content available for this session.".
class ListeningReadyView final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> back;
        std::function<void()> start;
    };
    // `reserveBottomNav`: narrow windows keep room at the bottom for the floating bar.
    ListeningReadyView(const ListeningSession &session, qint64 currentSectionIndex, bool dark,
                       Actions actions, QWidget *parent = nullptr);

    [[nodiscard]] bool isNarrow() const { return _narrow; }
    [[nodiscard]] bool isShort() const { return _short; }
    [[nodiscard]] VamuButton *startButton() const { return _start; }
    [[nodiscard]] ListeningPill *partIndicator() const { return _part; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();

    ListeningSession _session;
    qint64 _index;
    bool _dark;
    Actions _actions;
    bool _narrow = false;
    bool _short = false;
    bool _built = false;
    bool _badgeShown = false;
    QWidget *_body = nullptr;
    VamuButton *_start = nullptr;
    ListeningPill *_part = nullptr;
};
