#pragma once

#include <QWidget>
#include <optional>

#include "practice/practice_cubit_factory.h"

class MicLevelProbe;
class MicLevelMeter;
class QLabel;
class VamuButton;
class WindowOverlay;

// The microphone check: a live level meter (or the blocked notice when no microphone opens)
// and what to try when it does not work. It owns its probe; closing the sheet lets the
// microphone go.
class MicCheckSheet final : public QWidget {
    Q_OBJECT
public:
    MicCheckSheet(std::unique_ptr<IAudioInput> input, bool dark, std::function<void()> onDone,
                  QWidget *parent = nullptr);
    ~MicCheckSheet() override;

    // Ends any coach tour on screen, then opens the sheet as a bottom sheet on context's window.
    static WindowOverlay *open(QWidget *context, const AudioInputSource &source, bool dark);

    // None until the probe has answered.
    [[nodiscard]] std::optional<bool> permissionGranted() const { return _granted; }
    [[nodiscard]] bool showsBlockedNotice() const;
    [[nodiscard]] QStringList troubleshootingLines() const;
    [[nodiscard]] VamuButton *doneButton() const { return _done; }
    [[nodiscard]] MicLevelProbe *probe() const { return _probe; }

    // The lines of a troubleshooting text: split at line breaks, trimmed, blanks dropped.
    [[nodiscard]] static QStringList linesOf(const QString &text);

private:
    void answered(bool granted);

    MicLevelProbe *_probe;
    std::optional<bool> _granted;
    QWidget *_meterSection;
    QWidget *_blocked;
    QWidget *_lines;
    VamuButton *_done;
};

// The small text button under the record controls that opens the microphone check.
class MicHelpButton final : public QWidget {
    Q_OBJECT
public:
    MicHelpButton(AudioInputSource source, bool dark, QWidget *parent = nullptr);
    [[nodiscard]] VamuButton *button() const { return _button; }

private:
    AudioInputSource _source;
    bool _dark;
    VamuButton *_button;
};
