#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWebSocketServer>

#include "localcloud/media/speech_synthesizer.h"
#include "localcloud/operations/tutor_operations.h"

class QTcpSocket;

namespace localcloud {

class LocalCloud;

// The live tutor socket: the stand-in for the live speech model. A connection is accepted
// only with an unexpired `access_token` that StartTutorSession issued here; the session it
// grants (the owner, the languages) is the one the token was issued for. It answers the
// setup (and a resuming setup with a handle it gave the same owner), greets after the
// kick-start and answers each learner turn, always with the same words for the same
// language: transcription pieces, 24 kHz speech from espeak-ng, the session's usage and the
// turn's end. Faults for its setup come from the usual injection hook under the operation
// name kSetupFault: "Drop" closes without setupComplete, "Delay" holds setupComplete back,
// any other kind answers an error frame and closes. Under kTurnFault, the learner's next turn
// is answered by closing the socket with code 1011, as the live service does when it breaks
// mid-session.
//
// A learner's turn ends when the client says so (a turn-complete frame) or, as the live
// service's own voice detection does, after kEndSilenceMs of quiet 16 kHz input following at
// least kMinSpeechMs of speech; zero samples (the client's keep-alive) are quiet. The answer
// is the learner's words as an input transcription, one frame of scripted tool calls (a tip,
// suggestions, both scores, XP, an encouragement and a level estimate, and at the
// kOutcomeTurn-th turn the session outcome, or for a guest's welcome conversation the
// hand-off to sign-up), then the reply.
//
// With test hooks on, the hook "liveTutor" steers it (see `steer`).
class LiveTutorEndpoint final : public QObject {
public:
    static constexpr QStringView kPath =
        u"/ws/"
        u"google.ai.generativelanguage.v1alpha.GenerativeService.BidiGenerateContentConstrained";
    static constexpr QStringView kSetupFault = u"LiveTutorSetup";
    static constexpr QStringView kTurnFault = u"LiveTutorTurn";
    static constexpr int kOutputSampleRate = 24000;
    // 200 ms of model speech per audio frame.
    static constexpr qsizetype kAudioChunkBytes = kOutputSampleRate * 2 / 5;
    static constexpr int kInputSampleRate = 16000;
    static constexpr qint64 kMinSpeechMs = 300;
    static constexpr qint64 kEndSilenceMs = 800;
    static constexpr int kOutcomeTurn = 3;

    explicit LiveTutorEndpoint(LocalCloud &cloud);
    ~LiveTutorEndpoint() override;

    // Upgrades a connection whose request is still unread.
    void take(QTcpSocket *socket);

    // The greeting and the answer to a learner's turn in a language (English for others).
    [[nodiscard]] static QString greeting(const QString &languageCode);
    [[nodiscard]] static QString reply(const QString &languageCode);
    // What the learner is heard to say in a spoken turn.
    [[nodiscard]] static QString heard(const QString &languageCode);

    // The test knobs, each optional in `knobs`: "withholdSetup" (bool: setups get no
    // setupComplete), "silent" (bool: open and later sessions answer nothing; the answer's
    // "withheldFrames" counts what they kept back), "refuseTokens"
    // (n: the next n connections are refused as unauthorised), "closeAfterMs" with "code" and
    // "reason" (the open sessions close with that code after that time), "rawFrame" (text
    // sent as it is to the open sessions), "outcomeTurn" (n: the spoken turn that brings the
    // outcome or the hand-off, kOutcomeTurn by default). Answers the number of open sessions.
    QJsonObject steer(const QJsonObject &knobs);
    // Mono 16-bit PCM at kOutputSampleRate from a mono 16-bit WAV file; empty for anything
    // else.
    [[nodiscard]] static QByteArray pcm24k(const QByteArray &wav);
    // The same at any sample rate, such as the learner's 16 kHz.
    [[nodiscard]] static QByteArray pcmAt(const QByteArray &wav, int sampleRate);

private:
    class Session;
    friend class Session;

    void acceptPending();
    [[nodiscard]] QByteArray speech(const QString &languageCode, const QString &voiceName,
                                    const QString &text);

    LocalCloud &_cloud;
    TutorSessionTokens _tokens;
    SpeechSynthesizer _synthesizer;
    QWebSocketServer _server;
    // Resumption handle -> the owner it was given to.
    QHash<QString, QString> _handles;
    QList<QPointer<Session>> _sessions;
    // Every connection taken, with its socket. The socket server owns none until it has
    // upgraded it, and an upgraded one's web socket only schedules its deletion, which never
    // runs once the event loop has stopped: the endpoint deletes what is left when it goes.
    struct Accepted {
        QPointer<QTcpSocket> socket;
        // Deletes a socket whose handshake failed; dropped once the socket is upgraded.
        QMetaObject::Connection deletion;
    };
    QList<Accepted> _accepted;
    bool _withholdSetup = false;
    bool _silent = false;
    int _withheldFrames = 0;
    int _refuseTokens = 0;
    int _outcomeTurn = kOutcomeTurn;
};

void registerLiveTutorEndpoint(LocalCloud &cloud);

}  // namespace localcloud
