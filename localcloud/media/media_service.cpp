/*
 * Answers signed requests for audio. signedUrl issues an address with an expiry, and handle
 * accepts it only if the signature verifies against the same key and clock. The key inside then
 * selects either stored speech or a listening section whose lines are synthesized. An injected
 * fault can replace or delay that answer, but only for requests that passed the checks.
 */
#include "localcloud/media/media_service.h"

#include <QHash>
#include <QMessageAuthenticationCode>

#include "localcloud/local_cloud.h"
#include "localcloud/operations/listening_operations.h"
#include "localcloud/operations/speech_operations.h"

using namespace Qt::StringLiterals;

namespace localcloud {
namespace {

// A key of its own for media addresses, so a media signature can never pass as a token's.
QByteArray mediaKey(const QByteArray &signingKey) {
    // The fixed label is the message and the signing key is the HMAC key, so the same signing key
    // always gives the same media key, and addresses keep verifying for as long as it stays
    // unchanged.
    return QMessageAuthenticationCode::hash("localcloud media addresses", signingKey,
                                            QCryptographicHash::Sha256);
}

// Code and message go into the XML unescaped, so pass only text without markup characters, as the
// literals here are.
HttpAnswer xmlError(int status, const char *code, const char *message) {
    HttpAnswer answer;
    answer.status = status;
    answer.contentType = "application/xml";
    answer.body = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>") + code +
                  "</Code><Message>" + message + "</Message></Error>";
    return answer;
}

RouteOutcome noSuchKey() {
    return RouteOutcome::answerWith(
        xmlError(404, "NoSuchKey", "The specified key does not exist."));
}

RouteOutcome wavAnswer(const QByteArray &wav) {
    HttpAnswer audio;
    audio.contentType = "audio/wav";
    audio.body = wav;
    return RouteOutcome::answerWith(std::move(audio));
}

}  // namespace

// The signing key and data folder are read once, here, so the cloud must have both ready before it
// constructs this service.
MediaService::MediaService(LocalCloud &cloud)
    : _cloud(cloud),
      _signer(mediaKey(cloud.signingKey())),
      _synthesizer(cloud.dataDir() + u"/media_cache") {}

QUrl MediaService::signedUrl(const QString &key) const {
    // Expiry is counted in whole seconds, so the milliseconds are divided down first: issued at
    // second 10000, an address carries 13600.
    const qint64 now = _cloud.clock().now().millisecondsSinceEpoch() / 1000;
    return _signer.signedUrl(_cloud.baseUrl(), key, now + kUrlLifetime.count());
}

RouteOutcome MediaService::handle(const HttpCall &call) {
    if (call.method != QHttpServerRequest::Method::Get)
        return RouteOutcome::answerWith(xmlError(405, "MethodNotAllowed", "Use GET"));
    const auto request = MediaSigner::parseQuery(call.query);
    const qint64 now = _cloud.clock().now().millisecondsSinceEpoch() / 1000;
    // A query that does not parse gets the same 403 as a bad signature or a passed expiry, so the
    // caller cannot tell which check failed.
    if (!request || !_signer.verify(*request, now))
        return RouteOutcome::answerWith(xmlError(403, "AccessDenied", "Request has expired"));

    // The key is captured by value because a delayed answer runs after handle has returned and the
    // parsed request is gone. The captured service must still exist then.
    auto answer = [this, key = request->key]() -> RouteOutcome {
        if (key.startsWith(SpeechLibrary::kMediaPrefix)) {
            const auto stored = SpeechLibrary::storedAudio(_cloud.dataDir(), key);
            return stored ? wavAnswer(*stored) : noSuchKey();
        }
        const auto section = LocalListening::sectionForAudioKey(key, &_cloud.store());
        if (!section) return noSuchKey();
        // Each speaker keeps one voice; speakers of the same gender get different ones.
        QHash<QString, QString> voices;
        // Counts the voices given out per gender, starting at 0. For speakers Ann (female), Bob
        // (male), Eve (female), Ann, the indexes are 0, 0, 1, and Ann's second line reuses her
        // first voice.
        QHash<QString, int> perGender;
        QList<SpeechSynthesizer::Line> lines;
        for (const LocalListening::SpokenLine &line : section->lines) {
            if (!voices.contains(line.speaker))
                voices.insert(line.speaker,
                              SpeechSynthesizer::variantFor(line.gender, perGender[line.gender]++));
            lines.append({voices.value(line.speaker), line.text});
        }
        const auto wav =
            _synthesizer.speak(SpeechLibrary::espeakLanguage(section->language), lines);
        if (!wav)
            return RouteOutcome::answerWith(
                xmlError(500, "InternalError", "The audio could not be produced."));
        return wavAnswer(*wav);
    };

    const auto fault = _cloud.faults().take(kFaultName.toString());
    if (!fault) return answer();
    switch (fault->kind) {
        case FaultKind::HttpStatus: {
            // Status and body are sent exactly as injected, so an error body can travel with
            // status 200.
            HttpAnswer injected;
            injected.status = fault->status;
            injected.contentType = "application/xml";
            injected.body = fault->body;
            return RouteOutcome::answerWith(std::move(injected));
        }
        case FaultKind::Delay:
            // The lambda itself is handed over, so the lookup and synthesis happen after the
            // delay, not before it.
            return RouteOutcome::deferred(fault->delay, answer);
        case FaultKind::Drop:
            return RouteOutcome::drop();
        case FaultKind::Errors:
        case FaultKind::NullData:
            return RouteOutcome::answerWith(xmlError(500, "InternalError", "Injected failure"));
    }
    return answer();
}

}  // namespace localcloud
