#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "domain/tutor_records.h"
#include "tutor/transcript_message.h"

class RoundIconButton;
class WindowOverlay;

// The whole conversation as it stood when the sheet opened: the learner's lines on the right,
// the tutor's on the left beside its picture, each bubble at most 70 % of the window's width;
// a delete button (only with lines) empties the conversation and closes the sheet.
class TutorChatSheet final : public QWidget {
    Q_OBJECT
public:
    TutorChatSheet(QList<TranscriptMessage> lines, std::optional<Voice> voice, int windowWidth,
                   QWidget *parent = nullptr);

    [[nodiscard]] RoundIconButton *deleteButton() const { return _delete; }
    [[nodiscard]] int lineCount() const { return int(_lines.size()); }

Q_SIGNALS:
    void deleteRequested();

private:
    QList<TranscriptMessage> _lines;
    RoundIconButton *_delete = nullptr;
};

// Opens the sheet over context's window at 70 % of its height; onDelete runs when the learner
// deletes the conversation (the sheet then closes).
WindowOverlay *showTutorChatSheet(QWidget *context, const QList<TranscriptMessage> &lines,
                                  const std::optional<Voice> &voice,
                                  std::function<void()> onDelete);
