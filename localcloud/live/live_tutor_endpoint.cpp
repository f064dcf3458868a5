/*
 * Plays a live speech tutor over WebSocket from fixed texts; nobody recognises what the learner
 * says. take() passes a TCP socket to the WebSocket server, acceptPending() checks the token in
 * its address, and a Session then runs the conversation. The first frame must be the setup, and
 * other frames count only once the setup is complete. After that, audio followed by silence, or a
 * finished client turn, leads to speak(), which sends text, audio, token counts and a resumption
 * handle. steer() changes shared switches on the endpoint that the sessions read, so a test can
 * provoke failures.
 */
#include "localcloud/live/live_tutor_endpoint.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QtEndian>
#include <cmath>

#include "core/exceptions.h"
#include "localcloud/local_cloud.h"
#include "localcloud/log_line.h"
#include "localcloud/operations/speech_operations.h"
#include "localcloud/secrets.h"

namespace localcloud {
namespace {

// Transcripts go out in pieces of this many words, as a streaming service would send them.
constexpr qsizetype kWordsPerPiece = 3;
// Audio input tokens per byte of 16 kHz 16-bit speech (25 tokens a second), and output
// tokens per sample of 24 kHz speech.
constexpr qint64 kInputBytesPerToken = 16000 * 2 / 25;
// At 24,000 samples a second this is 960 samples, or 40 ms of speech; the input figure above is
// 1,280 bytes, also 40 ms.
constexpr qint64 kOutputSamplesPerToken = LiveTutorEndpoint::kOutputSampleRate / 25;
constexpr qint64 kSetupPromptTokens = 120;
constexpr qint64 kTextTurnTokens = 8;

QString frameText(const QJsonObject &frame) {
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

QJsonObject serverContent(const QString &key, const QJsonValue &value) {
    return QJsonObject{{QStringLiteral("serverContent"), QJsonObject{{key, value}}}};
}

// Does not check bounds: the caller makes sure that four bytes exist at `at`. The same goes for
// readLe16() and two bytes.
quint32 readLe32(const QByteArray &bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 readLe16(const QByteArray &bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// Speech is louder than a level of 0.015 of full scale: a mean square above 0.000225.
constexpr double kSpeechEnergy = 0.000225;
// Two bytes a sample: at 16,000 samples a second, one millisecond is 32 bytes.
constexpr qint64 kInputBytesPerMs = LiveTutorEndpoint::kInputSampleRate * 2 / 1000;

// Compares the mean square with the squared level, which saves a square root. A steady sample
// value of 500 gives (500 / 32768)^2, about 0.000233, and counts as speech; 490 gives about
// 0.000224 and does not. Empty input is silence, and an odd last byte is ignored.
bool isSpeech(const QByteArray &pcm) {
    const qsizetype count = pcm.size() / 2;
    if (count == 0) return false;
    double sum = 0.0;
    for (qsizetype index = 0; index < count; ++index) {
        const double sample = qFromLittleEndian<qint16>(pcm.constData() + index * 2) / 32768.0;
        sum += sample * sample;
    }
    return sum / static_cast<double>(count) > kSpeechEnergy;
}

QJsonObject functionCall(const QString &id, const QString &name, const QJsonObject &args) {
    return QJsonObject{
        {QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("args"), args}};
}

// What the tutor notices about the learner's n-th spoken turn.
QJsonArray scriptedCalls(int turn, int outcomeTurn, bool welcome, const QString &heardText) {
    // The turn number keeps call ids distinct within a session: the tip of turn 2 is "call-2-tip".
    const QString prefix = u"call-" + QString::number(turn) + u'-';
    QJsonArray calls{
        functionCall(prefix + u"tip", QStringLiteral("recordLanguageTip"),
                     {{QStringLiteral("category"), QStringLiteral("grammar")},
                      {QStringLiteral("original_sentence"), heardText},
                      {QStringLiteral("corrected_sentence"), heardText},
                      {QStringLiteral("explanation"), QStringLiteral("Well formed.")}}),
        functionCall(prefix + u"suggestions", QStringLiteral("provideSuggestions"),
                     {{QStringLiteral("suggestions"),
                       QJsonArray{QStringLiteral("Tell me more"), QStringLiteral("Why?")}}}),
        functionCall(prefix + u"score", QStringLiteral("recordSpeechScore"),
                     {{QStringLiteral("pronunciation_score"), 82},
                      {QStringLiteral("fluency_score"), 76},
                      {QStringLiteral("feedback"), QStringLiteral("Clear and steady.")}}),
        functionCall(
            prefix + u"fluency", QStringLiteral("recordFluencyAssessment"),
            {{QStringLiteral("pronunciation_score"), 80}, {QStringLiteral("fluency_score"), 78}}),
        functionCall(prefix + u"xp", QStringLiteral("awardXp"),
                     {{QStringLiteral("amount"), 2},
                      {QStringLiteral("reason"), QStringLiteral("A full sentence")}}),
        functionCall(prefix + u"cheer", QStringLiteral("showEncouragement"),
                     {{QStringLiteral("text"), QStringLiteral("Great job!")}}),
        functionCall(prefix + u"level", QStringLiteral("recordLevelEstimate"),
                     {{QStringLiteral("cefrBand"), QStringLiteral("A2")},
                      {QStringLiteral("confidence"), QStringLiteral("medium")},
                      {QStringLiteral("signals"), QStringLiteral("short sentences")}}),
    };
    // Tested for equality, so the closing call comes on that one turn and not on each later one. A
    // welcome conversation ends with the sign-up handoff instead of an outcome.
    if (turn == outcomeTurn) {
        if (welcome) {
            calls.append(functionCall(prefix + u"handoff", QStringLiteral("handoffToSignup"), {}));
        } else {
            calls.append(functionCall(
                prefix + u"outcome", QStringLiteral("recordSessionOutcome"),
                {{QStringLiteral("goalMet"), QStringLiteral("yes")},
                 {QStringLiteral("reason"), QStringLiteral("Held a conversation")},
                 {QStringLiteral("strengths"), QJsonArray{QStringLiteral("pronunciation")}},
                 {QStringLiteral("areasToImprove"), QJsonArray{QStringLiteral("word order")}},
                 {QStringLiteral("usedTargetWords"), QJsonArray{}}}));
        }
    }
    return calls;
}

}  // namespace

// One live conversation on one socket.
class LiveTutorEndpoint::Session final : public QObject {
public:
    // The endpoint owns the session and the session owns the socket, so deleting a session frees
    // both. A disconnect deletes the session through the event loop, not in the middle of the
    // socket's own signal. Text and binary messages go through the same parser.
    Session(LiveTutorEndpoint &endpoint, QWebSocket *socket, TutorTokenGrant grant)
        : QObject(&endpoint), _endpoint(endpoint), _socket(socket), _grant(std::move(grant)) {
        _socket->setParent(this);
        connect(_socket, &QWebSocket::textMessageReceived, this,
                [this](const QString &text) { receive(text.toUtf8()); });
        connect(_socket, &QWebSocket::binaryMessageReceived, this,
                [this](const QByteArray &bytes) { receive(bytes); });
        connect(_socket, &QWebSocket::disconnected, this, &QObject::deleteLater);
        _endpoint._sessions.append(this);
    }

    // Closes with the code after the time, as a live service that breaks.
    void closeAfter(int delayMs, int code, const QString &reason) {
        // With the session as its context, the timer does nothing once the session is gone.
        QTimer::singleShot(delayMs, this, [this, code, reason] {
            _socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
        });
    }
    // Goes past send(), so the text need not be JSON and is sent even while the endpoint is
    // silent.
    void sendRaw(const QString &text) { _socket->sendTextMessage(text); }

private:
    [[nodiscard]] QString setting(QStringView key) const {
        return _grant.settings.value(key).toString();
    }

    void receive(const QByteArray &text) {
        // Called from a Qt signal, through which an exception must not pass: a failing frame costs
        // this one connection and not the server.
        try {
            handle(text);
        } catch (const std::exception &error) {
            logLine(u"live: frame failed: " + describeException(error));
            _socket->close(QWebSocketProtocol::CloseCodeBadOperation,
                           QStringLiteral("Internal failure"));
        }
    }

    void handle(const QByteArray &text) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
            _socket->close(QWebSocketProtocol::CloseCodeWrongDatatype,
                           QStringLiteral("Frames are JSON objects"));
            return;
        }
        const QJsonObject frame = document.object();
        // Any other first frame closes the socket, since nothing can be answered before the setup.
        if (!_setupSeen) {
            if (!frame.value(u"setup").isObject()) {
                _socket->close(QWebSocketProtocol::CloseCodeWrongDatatype,
                               QStringLiteral("The first frame must be the setup"));
                return;
            }
            // Set before setUp() runs, so that a frame arriving while a delayed setup is pending
            // is not taken for a second setup.
            _setupSeen = true;
            setUp(frame.value(u"setup").toObject());
            return;
        }
        // Frames sent before setupComplete are dropped, not queued.
        if (!_ready) return;
        // The first key that matches decides; a frame with several of them is handled as one kind
        // only.
        if (frame.contains(u"realtimeInput")) {
            takeAudio(frame.value(u"realtimeInput").toObject());
        } else if (frame.contains(u"clientContent")) {
            takeTurn(frame.value(u"clientContent").toObject());
        } else if (frame.contains(u"toolResponse")) {
            const QJsonArray responses =
                frame.value(u"toolResponse").toObject().value(u"functionResponses").toArray();
            // Tool answers are only counted in the log; the script goes on without waiting for
            // them.
            logLine(u"live: tool responses: " + QString::number(responses.size()));
        } else if (frame.contains(u"turns")) {
            logLine(QStringLiteral("live: correction notice ignored"));
        } else {
            logLine(QStringLiteral("live: unknown frame ignored"));
        }
    }

    void setUp(const QJsonObject &setup) {
        const QJsonValue handle = setup.value(u"sessionResumption").toObject().value(u"handle");
        // A handle recorded for one owner cannot be used under another owner's grant. A setup
        // without a handle string starts a new conversation.
        if (handle.isString() && _endpoint._handles.value(handle.toString()) != _grant.owner) {
            _socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                           QStringLiteral("Unknown session handle"));
            return;
        }
        // Resuming only suppresses the greeting: turn and token counts of the earlier session are
        // not carried over.
        _resumed = handle.isString();
        const auto fault = _endpoint._cloud.faults().take(kSetupFault.toString());
        if (!fault) {
            completeSetup();
            return;
        }
        switch (fault->kind) {
            case FaultKind::Drop:
                _socket->close(QWebSocketProtocol::CloseCodeBadOperation,
                               QStringLiteral("Injected failure"));
                return;
            case FaultKind::Delay:
                // The setup completes later from the event loop, and other sessions run on
                // meanwhile.
                QTimer::singleShot(fault->delay, this, [this] { completeSetup(); });
                return;
            // Every other kind of fault is told to the client as an error frame, with the fault's
            // first message if it has one, and then the socket closes.
            default: {
                const QString message = fault->errors.isEmpty() ? QStringLiteral("Injected failure")
                                                                : fault->errors.first().message;
                send(QJsonObject{
                    {QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), message}}}});
                _socket->close(QWebSocketProtocol::CloseCodeBadOperation, message);
                return;
            }
        }
    }

    void completeSetup() {
        // The client may have left during an injected delay.
        if (_socket->state() != QAbstractSocket::ConnectedState) return;
        // The session then stays unready for good: its setup frame is used up, so switching the
        // knob off later helps only new connections.
        if (_endpoint._withholdSetup) {
            logLine(QStringLiteral("live: setupComplete withheld"));
            return;
        }
        _ready = true;
        // The first handle comes with the first turn's end: a client holding a handle right
        // after the setup takes its session for a resumed one and asks for no greeting.
        send(QJsonObject{{QStringLiteral("setupComplete"), QJsonObject{}}});
    }

    // Each reply brings a new handle, and the older ones stay in the map and remain usable.
    void offerHandle() {
        const QString handle = u"live-" + randomHex(16);
        _endpoint._handles.insert(handle, _grant.owner);
        send(QJsonObject{{QStringLiteral("sessionResumptionUpdate"),
                          QJsonObject{{QStringLiteral("newHandle"), handle},
                                      {QStringLiteral("resumable"), true}}}});
    }

    void takeAudio(const QJsonObject &input) {
        const QByteArray audio = QByteArray::fromBase64(
            input.value(u"audio").toObject().value(u"data").toString().toLatin1());
        // Silence counts too, because input tokens are measured on all audio received.
        _inputBytes += audio.size();
        // Speech sets the silence back to zero, so only an unbroken pause can end a turn and short
        // gaps between words do not.
        if (isSpeech(audio)) {
            _speechBytes += audio.size();
            _silenceBytes = 0;
            return;
        }
        // Silence before the first speech does not count towards the end of a turn.
        if (_speechBytes == 0) return;
        _silenceBytes += audio.size();
        // Both limits are times turned into bytes: 300 ms, for instance, would be 9,600 bytes at
        // 32 bytes a millisecond. Speech that is too short gets no answer yet but stays counted,
        // and later speech adds to it.
        if (_speechBytes >= kMinSpeechMs * kInputBytesPerMs &&
            _silenceBytes >= kEndSilenceMs * kInputBytesPerMs)
            answerLearner();
    }

    // The learner's turn is over: what was heard, what the tutor notices, and the reply.
    void answerLearner() {
        // Cleared before anything can return, so the next audio starts a new turn.
        _speechBytes = 0;
        _silenceBytes = 0;
        if (_endpoint._cloud.faults().take(kTurnFault.toString())) {
            _socket->close(QWebSocketProtocol::CloseCodeBadOperation,
                           QStringLiteral("Injected failure"));
            return;
        }
        // Counted before the script is built, so the first spoken turn is number 1, the number the
        // outcome turn is compared with.
        _learnerTurns += 1;
        const QString language = setting(u"targetLanguage");
        // The transcript is a fixed sentence for the language, whatever the audio held.
        const QString words = heard(language);
        send(serverContent(QStringLiteral("inputTranscription"),
                           QJsonObject{{QStringLiteral("text"), words}}));
        const bool welcome = setting(u"intent") == u"welcome";
        send(QJsonObject{
            {QStringLiteral("toolCall"),
             QJsonObject{{QStringLiteral("functionCalls"),
                          scriptedCalls(_learnerTurns, _endpoint._outcomeTurn, welcome, words)}}}});
        // The reply comes last: the client has the transcript and the tool calls before the tutor
        // speaks.
        speak(reply(language));
    }

    void takeTurn(const QJsonObject &content) {
        // Unfinished turns are ignored and their text is not kept, so the finishing frame must
        // carry the text itself.
        if (!content.value(u"turnComplete").toBool()) return;
        bool textTurn = false;
        bool kickStart = false;
        for (const QJsonValue &turn : content.value(u"turns").toArray()) {
            for (const QJsonValue &part : turn.toObject().value(u"parts").toArray()) {
                const QString text = part.toObject().value(u"text").toString();
                // A part with empty or missing text is the client's nudge to let the tutor begin.
                // If any part has text, the frame counts as a text turn instead.
                if (text.isEmpty()) {
                    kickStart = true;
                } else {
                    textTurn = true;
                }
            }
        }
        const QString language = setting(u"targetLanguage");
        if (textTurn) {
            _textTurns += 1;
            speak(reply(language));
        } else if (kickStart && !_greeted && !_resumed) {
            _greeted = true;
            speak(greeting(language));
        } else if (_speechBytes > 0) {
            // The client has ended the turn itself, so speech heard so far is answered even if it
            // is shorter than the minimum.
            answerLearner();
        }
    }

    // Sends one whole tutor turn: transcript pieces, audio chunks, token usage, the two completion
    // marks and a new handle. The client may rely on this order, so keep the handle after
    // turnComplete.
    void speak(const QString &text) {
        const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
        for (qsizetype at = 0; at < words.size(); at += kWordsPerPiece) {
            // Later pieces begin with a space, so that joining them restores the text: "Sehr gut!
            // Erzähl" and " mir mehr davon." make the German reply.
            const QString piece = (at == 0 ? QString() : QStringLiteral(" ")) +
                                  words.mid(at, kWordsPerPiece).join(u' ');
            send(serverContent(QStringLiteral("outputTranscription"),
                               QJsonObject{{QStringLiteral("text"), piece}}));
        }
        const QByteArray audio =
            _endpoint.speech(setting(u"targetLanguage"), setting(u"voiceName"), text);
        // The last chunk may be shorter than the others.
        for (qsizetype at = 0; at < audio.size(); at += kAudioChunkBytes) {
            const QJsonObject inlineData{
                {QStringLiteral("mimeType"), QStringLiteral("audio/pcm;rate=24000")},
                {QStringLiteral("data"),
                 QString::fromLatin1(audio.mid(at, kAudioChunkBytes).toBase64())}};
            const QJsonArray parts{QJsonObject{{QStringLiteral("inlineData"), inlineData}}};
            send(serverContent(QStringLiteral("modelTurn"),
                               QJsonObject{{QStringLiteral("parts"), parts}}));
        }
        // Two bytes make one sample.
        _outputSamples += audio.size() / 2;
        // The counts cover the session so far, not this turn alone. After 64,000 input bytes and
        // one text turn the prompt is 120 + 50 + 8 = 178 tokens; 48,000 samples of 24 kHz output
        // add 50, for a total of 228.
        const qint64 prompt =
            kSetupPromptTokens + _inputBytes / kInputBytesPerToken + _textTurns * kTextTurnTokens;
        const qint64 candidates = _outputSamples / kOutputSamplesPerToken;
        send(serverContent(QStringLiteral("usageMetadata"),
                           QJsonObject{{QStringLiteral("promptTokenCount"), prompt},
                                       {QStringLiteral("candidatesTokenCount"), candidates},
                                       {QStringLiteral("totalTokenCount"), prompt + candidates}}));
        send(serverContent(QStringLiteral("generationComplete"), true));
        send(serverContent(QStringLiteral("turnComplete"), true));
        offerHandle();
    }

    void send(const QJsonObject &frame) {
        // A silent endpoint drops the frame but counts it, while the session goes on as if it had
        // been sent. The count is shared by all sessions and reported by steer().
        if (_endpoint._silent) {
            _endpoint._withheldFrames += 1;
            return;
        }
        _socket->sendTextMessage(frameText(frame));
    }

    LiveTutorEndpoint &_endpoint;
    QWebSocket *_socket;
    // Holds the owner that handles are tied to and the settings chosen for the conversation, such
    // as language, voice and intent.
    TutorTokenGrant _grant;
    bool _setupSeen = false;
    // True once the setup is complete; until then handle() drops every frame after the setup.
    bool _ready = false;
    bool _resumed = false;
    bool _greeted = false;
    // Bytes of audio judged as speech in the current turn; above zero means that an answer is
    // still due.
    qint64 _speechBytes = 0;
    // Bytes of silence since the last speech in this turn.
    qint64 _silenceBytes = 0;
    int _learnerTurns = 0;
    // This total and the next two only grow, as the token counts are for the whole session.
    qint64 _inputBytes = 0;
    qint64 _outputSamples = 0;
    qint64 _textTurns = 0;
};

// The server does not listen on a port of its own: its connections come through take().
LiveTutorEndpoint::LiveTutorEndpoint(LocalCloud &cloud)
    : _cloud(cloud),
      _tokens(cloud),
      _synthesizer(cloud.dataDir() + u"/media_cache"),
      _server(QStringLiteral("localcloud"), QWebSocketServer::NonSecureMode) {
    // One signal may stand for several waiting connections, so acceptPending() empties the queue.
    connect(&_server, &QWebSocketServer::newConnection, this, [this] { acceptPending(); });
}

LiveTutorEndpoint::~LiveTutorEndpoint() {
    // The sessions and refused web sockets first, so that none is left holding a socket.
    QList<QPointer<QObject>> children;
    // A copy of the list, because each deletion changes children(). The guarded pointers turn null
    // if one deletion takes another child with it, and deleting null does nothing.
    for (QObject *child : this->children()) children.append(child);
    for (const QPointer<QObject> &child : std::as_const(children)) delete child.data();
    // What remains are connections that never became web sockets; those already deleted have
    // become null.
    for (const Accepted &accepted : std::as_const(_accepted)) delete accepted.socket.data();
}

// Until the handshake yields a web socket, the connection made here deletes the TCP socket when it
// disconnects. Entries whose socket is gone are removed first, so the list does not grow with
// every connection.
void LiveTutorEndpoint::take(QTcpSocket *socket) {
    _accepted.removeIf([](const Accepted &held) { return held.socket.isNull(); });
    _accepted.append(
        {socket, connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater)});
    // Handed over only after it is recorded, so that acceptPending() can find the entry.
    _server.handleConnection(socket);
}

void LiveTutorEndpoint::acceptPending() {
    // The web socket is matched to its TCP socket by the peer's address and port. Dropping the
    // held connection leaves a single owner to delete the socket.
    while (QWebSocket *socket = _server.nextPendingConnection()) {
        // The web socket now deletes its connection's socket itself.
        for (const Accepted &held : std::as_const(_accepted))
            if (held.socket && held.socket->peerPort() == socket->peerPort() &&
                held.socket->peerAddress() == socket->peerAddress())
                QObject::disconnect(held.deletion);
        // The address carries the token: it is read here and never written anywhere.
        const QString token =
            QUrlQuery(socket->requestUrl())
                .queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
        std::optional<TutorTokenGrant> grant;
        // A check that throws leaves the grant empty, so the caller is refused just as with a bad
        // token.
        try {
            grant = _tokens.verify(token);
        } catch (const std::exception &error) {
            logLine(u"live: token check failed: " + describeException(error));
        }
        // Only good tokens use up the count: with refuseTokens at 2, the next two valid callers
        // are refused and the third gets in.
        if (grant && _refuseTokens > 0) {
            _refuseTokens -= 1;
            grant.reset();
        }
        if (!grant) {
            logLine(QStringLiteral("live: refused a connection without a valid token"));
            // No session will own this socket, so the endpoint does until the disconnect deletes
            // it.
            socket->setParent(this);
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                          QStringLiteral("Unauthorized"));
            continue;
        }
        // Not a leak: the session makes the endpoint its parent and adds itself to the list of
        // sessions.
        new Session(*this, socket, std::move(*grant));
    }
}

QByteArray LiveTutorEndpoint::speech(const QString &languageCode, const QString &voiceName,
                                     const QString &text) {
    const SpeechSynthesizer::Line line{SpeechLibrary::variantOf(voiceName), text};
    const auto wav = _synthesizer.speak(SpeechLibrary::espeakLanguage(languageCode), {line});
    const QByteArray pcm = wav ? pcm24k(*wav) : QByteArray();
    // Missing speech and a WAV that pcm24k() cannot read both end in silence, so a reply still
    // carries audio and its turn completes.
    if (!pcm.isEmpty()) return pcm;
    logLine(QStringLiteral("live: espeak-ng gave no speech; one second of silence instead"));
    // Two zero bytes for each sample of one second.
    return QByteArray(kOutputSampleRate * 2, '\0');
}

// The text is looked up by the language the synthesizer will speak, so words and voice match. A
// language without an entry gets English; heard() and reply() work the same way.
QString LiveTutorEndpoint::greeting(const QString &languageCode) {
    static const QHash<QString, QString> greetings{
        {QStringLiteral("de"),
         QStringLiteral("Hallo! Schön, dich zu sehen. Worüber möchtest du heute sprechen?")},
        {QStringLiteral("es"),
         QStringLiteral("¡Hola! Qué bueno verte. ¿De qué quieres hablar hoy?")},
        {QStringLiteral("fr"),
         QStringLiteral("Bonjour ! Ravi de te voir. De quoi veux-tu parler aujourd'hui ?")},
    };
    return greetings.value(
        SpeechLibrary::espeakLanguage(languageCode),
        QStringLiteral("Hello! Nice to see you. What would you like to talk about today?"));
}

QString LiveTutorEndpoint::heard(const QString &languageCode) {
    static const QHash<QString, QString> heardTexts{
        {QStringLiteral("de"), QStringLiteral("Ich möchte über Reisen sprechen.")},
        {QStringLiteral("es"), QStringLiteral("Quiero hablar de viajes.")},
        {QStringLiteral("fr"), QStringLiteral("Je veux parler de voyages.")},
    };
    return heardTexts.value(SpeechLibrary::espeakLanguage(languageCode),
                            QStringLiteral("I would like to talk about travel."));
}

QJsonObject LiveTutorEndpoint::steer(const QJsonObject &knobs) {
    // Sessions that have ended leave null pointers. They must go first, since the loops below use
    // each entry without a check and the answer counts them.
    _sessions.removeAll(nullptr);
    // A knob that is absent keeps its present value, so an empty object changes nothing and only
    // reads the counts.
    if (knobs.contains(u"withholdSetup")) _withholdSetup = knobs.value(u"withholdSetup").toBool();
    if (knobs.contains(u"silent")) _silent = knobs.value(u"silent").toBool();
    if (knobs.contains(u"refuseTokens")) _refuseTokens = knobs.value(u"refuseTokens").toInt();
    if (knobs.contains(u"outcomeTurn")) _outcomeTurn = knobs.value(u"outcomeTurn").toInt();
    // Affects the sessions open now, not later ones. All get the same delay, code and reason, and
    // the code falls back to that of a broken operation.
    if (knobs.contains(u"closeAfterMs")) {
        const int code = knobs.value(u"code").toInt(QWebSocketProtocol::CloseCodeBadOperation);
        const QString reason = knobs.value(u"reason").toString();
        for (const QPointer<Session> &session : std::as_const(_sessions))
            session->closeAfter(knobs.value(u"closeAfterMs").toInt(), code, reason);
    }
    if (knobs.value(u"rawFrame").isString()) {
        for (const QPointer<Session> &session : std::as_const(_sessions))
            session->sendRaw(knobs.value(u"rawFrame").toString());
    }
    return QJsonObject{{QStringLiteral("sessions"), static_cast<int>(_sessions.size())},
                       {QStringLiteral("withheldFrames"), _withheldFrames}};
}

QString LiveTutorEndpoint::reply(const QString &languageCode) {
    static const QHash<QString, QString> replies{
        {QStringLiteral("de"), QStringLiteral("Sehr gut! Erzähl mir mehr davon.")},
        {QStringLiteral("es"), QStringLiteral("¡Muy bien! Cuéntame más.")},
        {QStringLiteral("fr"), QStringLiteral("Très bien ! Dis-m'en plus.")},
    };
    return replies.value(SpeechLibrary::espeakLanguage(languageCode),
                         QStringLiteral("Very good! Tell me more about it."));
}

QByteArray LiveTutorEndpoint::pcm24k(const QByteArray &wav) {
    return pcmAt(wav, kOutputSampleRate);
}

// Finds the format and the samples of a WAV file by walking its chunks, then resamples them by
// linear interpolation. Only 16-bit mono PCM is accepted; anything else gives an empty result,
// which callers must treat as no audio.
QByteArray LiveTutorEndpoint::pcmAt(const QByteArray &wav, int sampleRate) {
    if (sampleRate <= 0 || wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return {};
    quint32 rate = 0;
    bool mono16 = false;
    QByteArray samples;
    // Starts behind the 12-byte RIFF header. The condition guarantees the 8 bytes of a chunk's id
    // and size before they are read.
    for (qsizetype at = 12; at + 8 <= wav.size();) {
        const QByteArray id = wav.mid(at, 4);
        const qsizetype size = readLe32(wav, at + 4);
        const qsizetype body = at + 8;
        // A chunk may claim more bytes than there are, as when a WAV is written to a pipe and its
        // size cannot be filled in later. For samples, what is there is used; either way the walk
        // ends.
        if (size > wav.size() - body) {
            if (id == "data") samples = wav.mid(body);
            break;
        }
        if (id == "fmt " && size >= 16) {
            // In the format chunk, offset 0 holds the encoding (1 is PCM), 2 the channels, 4 the
            // sample rate and 14 the bits per sample.
            mono16 = readLe16(wav, body) == 1 && readLe16(wav, body + 2) == 1 &&
                     readLe16(wav, body + 14) == 16;
            rate = readLe32(wav, body + 4);
        } else if (id == "data") {
            samples = wav.mid(body, size);
        }
        // Chunks start at even offsets, so one of 5 bytes is followed by a padding byte and takes
        // 6.
        at = body + size + (size % 2);
    }
    if (!mono16 || rate == 0 || samples.size() < 2) return {};
    const qsizetype inCount = samples.size() / 2;
    const auto in = [&samples](qsizetype index) {
        return static_cast<double>(qFromLittleEndian<qint16>(samples.constData() + index * 2));
    };
    // Multiplied before dividing to keep precision: 22,050 samples at 22,050 Hz become 24,000 at
    // 24,000 Hz. A fraction of a sample at the end is dropped.
    const qsizetype outCount = inCount * sampleRate / static_cast<qsizetype>(rate);
    QByteArray out(outCount * 2, '\0');
    for (qsizetype index = 0; index < outCount; ++index) {
        // The place of this output sample in the input. From 22,050 to 24,000 Hz, index 100 falls
        // at 91.875, so the value lies seven eighths of the way from sample 91 to sample 92.
        const double position = static_cast<double>(index) * rate / sampleRate;
        const auto left = static_cast<qsizetype>(position);
        // The last output samples can fall behind the last input sample, which then serves as both
        // neighbours.
        const qsizetype right = std::min(left + 1, inCount - 1);
        const double fraction = position - static_cast<double>(left);
        const double value = in(left) + (in(right)-in(left)) * fraction;
        // A value between two 16-bit samples is itself within 16 bits, so the cast needs no
        // clamping.
        qToLittleEndian(static_cast<qint16>(std::lround(value)), out.data() + index * 2);
    }
    return out;
}

void registerLiveTutorEndpoint(LocalCloud &cloud) {
    // The route and the test hook share ownership, so the endpoint lives as long as either
    // closure. It keeps a reference to the cloud, which must outlive it.
    auto endpoint = std::make_shared<LiveTutorEndpoint>(cloud);
    cloud.addSocketRoute(LiveTutorEndpoint::kPath.toString(),
                         [endpoint](QTcpSocket *socket) { endpoint->take(socket); });
    // Without test hooks steer() cannot be reached from outside, and the switches keep their
    // initial values.
    if (cloud.testHooksEnabled())
        cloud.registerTestHook(QStringLiteral("liveTutor"), [endpoint](const QJsonObject &body) {
            return endpoint->steer(body);
        });
}

}  // namespace localcloud
