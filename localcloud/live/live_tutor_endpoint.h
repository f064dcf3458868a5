#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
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
// turn's end; a spoken turn also brings tool calls (the hand-off to sign-up for a guest's
// welcome, else XP and the goal reported met). Faults for its setup come from the usual injection
// hook under the operation name kSetupFault: "Drop" closes without setupComplete, "Delay" holds
// setupComplete back, any other kind answers an error frame and closes. Under kTurnFault, the
// learner's next turn is answered by closing the socket with code 1011, as the live service does
// when it breaks mid-session.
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

    explicit LiveTutorEndpoint(LocalCloud &cloud);
    ~LiveTutorEndpoint() override;

    // Upgrades a connection whose request is still unread.
    void take(QTcpSocket *socket);

    // The greeting and the answer to a learner's turn in a language (English for others).
    [[nodiscard]] static QString greeting(const QString &languageCode);
    [[nodiscard]] static QString reply(const QString &languageCode);
    // Mono 16-bit PCM at kOutputSampleRate from a mono 16-bit WAV file; empty for anything
    // else.
    [[nodiscard]] static QByteArray pcm24k(const QByteArray &wav);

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
};

void registerLiveTutorEndpoint(LocalCloud &cloud);

}  // namespace localcloud
