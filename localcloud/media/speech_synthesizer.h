#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace localcloud {

// Speaks lines with espeak-ng, one voice per speaker, into one WAV file; results are cached
// on disk by content. The program runs with an argument list, never through a shell.
class SpeechSynthesizer final {
public:
    static constexpr int kDefaultWordsPerMinute = 150;

    struct Line {
        // An espeak-ng voice variant such as "f2" or "m3": distinct speakers, distinct voices.
        QString variant;
        QString text;
        int wordsPerMinute = kDefaultWordsPerMinute;
    };

    explicit SpeechSynthesizer(QString cacheFolder, QString program = QStringLiteral("espeak-ng"));

    // A WAV file (mono 16-bit PCM) of the lines in order with short pauses, or nothing when
    // the program is missing or fails.
    [[nodiscard]] std::optional<QByteArray> speak(const QString &language,
                                                  const QList<Line> &lines);

    // The variant of the n-th distinct speaker of a gender ("female" or anything else).
    [[nodiscard]] static QString variantFor(const QString &gender, int position);

private:
    [[nodiscard]] std::optional<QByteArray> speakOne(const QString &voice, const Line &line);

    QString _cacheFolder;
    QString _program;
};

}  // namespace localcloud
