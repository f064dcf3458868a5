/*
 * Turns a list of lines into one WAV file by running the speech program once per line and joining
 * the sound. speak first hashes the request into a file name and returns that file if it exists.
 * Otherwise speakOne gives the program's output for a line, readWav takes the samples out of it,
 * and writeWav puts a header with true sizes before the joined samples. One failed line fails the
 * whole call, and nothing is cached then.
 */
#include "localcloud/media/speech_synthesizer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QtEndian>

namespace localcloud {
namespace {

constexpr int kSpeechSynthesizerProgramTimeoutMs = 20'000;
constexpr int kPauseMs = 300;

struct Pcm {
    QByteArray format;  // the "fmt " chunk body
    QByteArray samples;
};

// The format and sample data of a RIFF/WAVE file; espeak-ng writes a streaming header whose
// sizes are placeholders, so the data chunk runs to the end of the bytes.
std::optional<Pcm> readWav(const QByteArray &wav) {
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") return std::nullopt;
    Pcm pcm;
    qsizetype offset = 12;
    while (offset + 8 <= wav.size()) {
        const QByteArray id = wav.mid(offset, 4);
        const quint32 size = qFromLittleEndian<quint32>(wav.constData() + offset + 4);
        const qsizetype body = offset + 8;
        if (id == "data") {
            pcm.samples = wav.mid(body);
            break;
        }
        // The format chunk has to come before the data chunk, because the loop stops at the data.
        if (id == "fmt ") pcm.format = wav.mid(body, size);
        // RIFF chunks are padded to an even length, so a chunk of 17 bytes moves the offset by 18.
        offset = body + size + (size % 2);
    }
    // speak reads the byte rate at offset 8 and the block size at offset 12 of the format, which
    // 16 bytes cover.
    if (pcm.format.size() < 16) return std::nullopt;
    return pcm;
}

QByteArray writeWav(const QByteArray &format, const QByteArray &samples) {
    QByteArray wav;
    auto u32 = [&wav](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        wav.append(bytes, 4);
    };
    wav.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: a 16-byte format and 1000 bytes of samples
    // give 1036 in a file of 1044.
    u32(static_cast<quint32>(4 + 8 + format.size() + 8 + samples.size()));
    wav.append("WAVE");
    wav.append("fmt ");
    u32(static_cast<quint32>(format.size()));
    wav.append(format);
    wav.append("data");
    u32(static_cast<quint32>(samples.size()));
    wav.append(samples);
    return wav;
}

}  // namespace

SpeechSynthesizer::SpeechSynthesizer(QString cacheFolder, QString program)
    : _cacheFolder(std::move(cacheFolder)), _program(std::move(program)) {}

QString SpeechSynthesizer::variantFor(const QString &gender, int position) {
    static const char *const kFemale[] = {"f2", "f4", "f1", "f3", "f5"};
    static const char *const kMale[] = {"m3", "m1", "m5", "m2", "m7"};
    // The voices repeat after five speakers, so position 5 gets the voice of position 0. The
    // position must not be negative.
    const int slot = position % 5;
    return QString::fromLatin1(gender == u"female" ? kFemale[slot] : kMale[slot]);
}

std::optional<QByteArray> SpeechSynthesizer::speakOne(const QString &voice, const Line &line) {
    QProcess process;
    process.setProgram(_program);
    // "--" ends the options, so a line of text can never be read as one.
    process.setArguments({QStringLiteral("-v"), voice, QStringLiteral("-s"),
                          QString::number(line.wordsPerMinute), QStringLiteral("--stdout"),
                          QStringLiteral("--"), line.text});
    process.start(QIODevice::ReadOnly);
    // Starting and finishing have separate time limits, so one line can block the caller for up to
    // about 40 seconds.
    if (!process.waitForStarted(kSpeechSynthesizerProgramTimeoutMs)) return std::nullopt;
    if (!process.waitForFinished(kSpeechSynthesizerProgramTimeoutMs)) {
        process.kill();
        // kill only asks for the end, and this short wait gives the process time to go before its
        // QProcess is destroyed.
        process.waitForFinished(1000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

std::optional<QByteArray> SpeechSynthesizer::speak(const QString &language,
                                                   const QList<Line> &lines) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(language.toUtf8());
    for (const Line &line : lines) {
        // The separator bytes mark where a variant and a text begin, so moving characters from one
        // to the other changes the hash.
        hash.addData(QByteArrayView("\x1f", 1));
        hash.addData(line.variant.toUtf8());
        // Only a speed other than the default enters the hash: 150 adds nothing, 120 adds "120".
        if (line.wordsPerMinute != kDefaultWordsPerMinute)
            hash.addData(QByteArray::number(line.wordsPerMinute));
        hash.addData(QByteArrayView("\x1e", 1));
        hash.addData(line.text.toUtf8());
    }
    const QString cached =
        _cacheFolder + u'/' + QString::fromLatin1(hash.result().toHex()) + u".wav";
    // A cached result is returned before the program is needed, so it works even where the program
    // is not installed.
    if (QFile file(cached); file.open(QIODevice::ReadOnly)) return file.readAll();

    QByteArray format;
    QByteArray samples;
    for (const Line &line : lines) {
        const auto wav = speakOne(language + u'+' + line.variant, line);
        if (!wav) return std::nullopt;
        const auto pcm = readWav(*wav);
        if (!pcm) return std::nullopt;
        // The first line's format describes the whole file, so the samples of later lines must
        // share it.
        if (format.isEmpty()) format = pcm->format;
        if (!samples.isEmpty()) {
            const quint32 byteRate = qFromLittleEndian<quint32>(format.constData() + 8);
            const quint16 blockAlign = qFromLittleEndian<quint16>(format.constData() + 12);
            // The pause is cut to whole sample blocks, or the samples after it would be read out
            // of step. At 22050 bytes per second, 300 ms are 6615 bytes, which become 6614 with a
            // block of 2.
            qsizetype pause = static_cast<qsizetype>(byteRate) * kPauseMs / 1000;
            pause -= pause % (blockAlign == 0 ? 1 : blockAlign);
            samples.append(QByteArray(pause, '\0'));
        }
        samples.append(pcm->samples);
    }
    // An empty list of lines ends here with no result.
    if (format.isEmpty()) return std::nullopt;
    const QByteArray wav = writeWav(format, samples);
    if (QDir().mkpath(_cacheFolder)) {
        // QSaveFile replaces the target only on commit, so a reader never meets a half-written
        // file. A failed write costs only the cache entry, and the caller still gets the sound.
        QSaveFile file(cached);
        if (file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size()) file.commit();
    }
    return wav;
}

}  // namespace localcloud
