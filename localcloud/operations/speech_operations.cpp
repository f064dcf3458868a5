/*
 * Answers speech requests from WAV files on disk and synthesizes what is not there yet. A request
 * is checked first, then hashed into a media key; the key names both the stored file and the
 * address that is signed for it. The three operations share one SpeechLibrary and so the same
 * files. Two of them charge the quota for missing audio before they generate it, while the
 * cache-only query just reads and reports misses.
 */
#include "localcloud/operations/speech_operations.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

#include "core/json_read.h"
#include "localcloud/graphql_call.h"
#include "localcloud/local_cloud.h"
#include "localcloud/media/media_service.h"
#include "localcloud/operations/quota_operations.h"

using namespace Qt::StringLiterals;

namespace localcloud {
namespace {

constexpr QStringView kFolder = u"speech";

// Each voice name keeps one espeak-ng variant: the women's voices f*, the men's m*.
const QHash<QString, QString> &voiceVariants() {
    static const QHash<QString, QString> variants = {
        {u"Kore"_s, u"f2"_s}, {u"Zephyr"_s, u"f4"_s}, {u"Aoede"_s, u"f1"_s},  {u"Leda"_s, u"f3"_s},
        {u"Puck"_s, u"m3"_s}, {u"Charon"_s, u"m1"_s}, {u"Fenrir"_s, u"m5"_s}, {u"Orus"_s, u"m2"_s},
    };
    return variants;
}

// The backend's default voice of a language, as the app assumes it.
QString defaultVoiceOf(const QString &languageCode) {
    // Only the part before the first hyphen counts: "fr-CA" becomes "fr" and gets Puck, "es-MX"
    // becomes "es" and gets Kore.
    const QString base = languageCode.section(u'-', 0, 0).toLower();
    return base == u"it" || base == u"fr" ? u"Puck"_s : u"Kore"_s;
}

// Accepts just the form that mediaKey writes, 64 lowercase hex digits. Since slashes and dots
// fail, a name that passes cannot lead out of the speech folder when storedAudio builds a path
// from it.
bool isHex64(QStringView text) {
    if (text.size() != 64) return false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    }
    return true;
}

// An empty mode and "default" become the same value, so both lead to the same media key. The
// message repeats at most 40 characters of an unknown mode.
QString modeOf(const QString &mode) {
    if (mode.isEmpty() || mode == u"default") return u"default"_s;
    if (mode == u"vocab") return mode;
    throw OperationFailure::invalid(u"Unsupported mode: " + mode.left(40));
}

// The text is passed on unchanged, as only mediaKey normalises it. Its length is counted in UTF-16
// units, so an emoji outside the basic plane counts as 2; 2000 units pass and 2001 are refused.
SpeechLibrary::Request requestOf(const QString &text, const QString &languageCode,
                                 const QString &voiceName, const QString &mode) {
    if (text.trimmed().isEmpty()) throw OperationFailure::invalid(u"The text is empty"_s);
    if (text.size() > SpeechLibrary::kMaxTextLength)
        throw OperationFailure::invalid(u"The text is longer than "_s +
                                        QString::number(SpeechLibrary::kMaxTextLength) +
                                        u" characters");
    if (languageCode.trimmed().isEmpty())
        throw OperationFailure::invalid(u"The language code is empty"_s);
    return {text, languageCode, voiceName, modeOf(mode)};
}

// The returned reference points into the call's identity, so it must not be kept beyond the call.
const QString &ownerOfSpeechOperations(const GraphQLCall &call, QStringView field,
                                       QStringView type) {
    if (!call.identity) throw OperationFailure::unauthorized(field, type);
    return call.identity->sub;
}

// The `words` of a cache-only query: an AWSJSON text of a list (or the list itself).
QJsonArray wordsOf(const QJsonObject &variables) {
    const QJsonValue value = variables.value(u"words");
    QJsonValue list = value;
    if (value.isString()) {
        try {
            list = JsonRead::parseValue(value.toString().toUtf8());
        } catch (const FormatException &) {
            throw OperationFailure::invalid(u"Variable \"words\" is not JSON"_s);
        }
    }
    // A missing variable ends here too, because an undefined value is not an array. 200 words
    // pass, 201 are refused.
    if (!list.isArray()) throw OperationFailure::invalid(u"Variable \"words\" must be a list"_s);
    if (list.toArray().size() > SpeechLibrary::kMaxWords)
        throw OperationFailure::invalid(u"At most "_s + QString::number(SpeechLibrary::kMaxWords) +
                                        u" words per call");
    return list.toArray();
}

}  // namespace

SpeechLibrary::SpeechLibrary(LocalCloud &cloud)
    : _cloud(cloud), _synthesizer(cloud.dataDir() + u"/media_cache") {}

QString SpeechLibrary::espeakLanguage(const QString &languageCode) {
    static const QSet<QString> spoken = {u"en"_s, u"de"_s, u"es"_s, u"fr"_s, u"it"_s, u"ja"_s,
                                         u"pt"_s, u"ar"_s, u"sq"_s, u"ru"_s, u"el"_s};
    QString base = languageCode.trimmed().toLower();
    // Cutting at both separators handles either spelling: "pt-BR" and "pt_BR" both give "pt".
    // "zh-Hans" gives "zh", which espeak-ng knows as "cmn", and "nl" is not in the set and gives
    // "en".
    for (const QChar separator : {u'-', u'_'}) base = base.section(separator, 0, 0);
    if (base == u"zh") return u"cmn"_s;
    return spoken.contains(base) ? base : u"en"_s;
}

QString SpeechLibrary::variantOf(const QString &voiceName) {
    return voiceVariants().value(voiceName, voiceVariants().value(u"Kore"_s));
}

QString SpeechLibrary::mediaKey(const Request &request) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Case and spacing do not matter for the key: "  Ciao   Mondo " and "ciao mondo" share one
    // file. Any change to this normalisation or to the order of the parts gives new keys, and the
    // files already stored are no longer found.
    hash.addData(request.text.simplified().toLower().toUtf8());
    // The default voice is resolved before hashing, so for "es" an empty voice name and "Kore"
    // give the same key.
    for (const QString &part :
         {request.languageCode.trimmed().toLower(),
          request.voiceName.isEmpty() ? defaultVoiceOf(request.languageCode) : request.voiceName,
          request.mode}) {
        // The separator keeps neighbouring parts apart; without it "ab" then "c" would hash like
        // "a" then "bc".
        hash.addData(QByteArrayView("\x1f", 1));
        hash.addData(part.toUtf8());
    }
    return kMediaPrefix + QString::fromLatin1(hash.result().toHex());
}

std::optional<QByteArray> SpeechLibrary::storedAudio(const QString &dataDir,
                                                     const QString &mediaKey) {
    if (!mediaKey.startsWith(kMediaPrefix)) return std::nullopt;
    const QStringView name = QStringView(mediaKey).mid(kMediaPrefix.size());
    // This must stay ahead of the path below, because the key can come from outside the library
    // and becomes part of a file name.
    if (!isHex64(name)) return std::nullopt;
    QFile file(dataDir + u'/' + kFolder + u'/' + name + u".wav");
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

std::optional<QByteArray> SpeechLibrary::cached(const Request &request) const {
    return storedAudio(_cloud.dataDir(), mediaKey(request));
}

QByteArray SpeechLibrary::generate(const Request &request) {
    // Looks in the cache again even if the caller has done so, which lets a repeated request in
    // one batch reuse the file written for the first.
    if (auto audio = cached(request)) return *audio;
    const QString voice =
        request.voiceName.isEmpty() ? defaultVoiceOf(request.languageCode) : request.voiceName;
    const int speed =
        request.mode == u"vocab" ? kVocabWordsPerMinute : SpeechSynthesizer::kDefaultWordsPerMinute;
    const auto wav = _synthesizer.speak(espeakLanguage(request.languageCode),
                                        {{variantOf(voice), request.text, speed}});
    if (!wav)
        throw OperationFailure(u"The speech could not be generated"_s,
                               kInternalErrorType.toString());
    const QString folder = _cloud.dataDir() + u'/' + kFolder;
    // Storing is optional: if the folder or file cannot be written, the caller still gets its
    // audio and a later request synthesizes it again. QSaveFile puts the file in place only on
    // commit, so a reader does not meet a half-written WAV, and a short write is dropped.
    if (QDir().mkpath(folder)) {
        const QString key = mediaKey(request);
        QSaveFile file(folder + u'/' + key.mid(kMediaPrefix.size()) + u".wav");
        if (file.open(QIODevice::WriteOnly) && file.write(*wav) == wav->size()) file.commit();
    }
    return *wav;
}

void registerSpeechOperations(LocalCloud &cloud) {
    // The handlers hold these objects through shared pointers, which keeps them alive after this
    // function returns. The objects refer to cloud, so it must outlive the handlers.
    auto library = std::make_shared<SpeechLibrary>(cloud);
    auto meter = std::make_shared<QuotaMeter>(cloud);
    // Signs addresses only; the media route itself is served by the listening group.
    auto media = std::make_shared<MediaService>(cloud);

    cloud.dispatcher().registerOperation(
        u"GenerateSpeech"_s, {}, [library, meter, media](const GraphQLCall &call) {
            const QString &owner = ownerOfSpeechOperations(call, u"generateSpeech", u"Query");
            const SpeechLibrary::Request request =
                requestOf(nonEmptyTextVariable(call.variables, u"text"),
                          nonEmptyTextVariable(call.variables, u"languageCode"),
                          optionalTextVariable(call.variables, u"voiceName"),
                          optionalTextVariable(call.variables, u"mode"));
            std::optional<QByteArray> audio = library->cached(request);
            const bool wasCached = audio.has_value();
            if (!audio) {
                // Spending comes after the cache lookup, so stored audio costs nothing, and before
                // the synthesis, so a refused charge stops the work.
                meter->spend(owner, SpeechLibrary::kGenerationCostUsd, u"tts");
                audio = library->generate(request);
            }
            const QString key = SpeechLibrary::mediaKey(request);
            return OperationResult::ok(
                u"generateSpeech"_s,
                jsonScalarText(QJsonObject{
                    {u"audio"_s, QString::fromLatin1(audio->toBase64())},
                    {u"mimeType"_s, SpeechLibrary::kWav.toString()},
                    {u"audioUrl"_s, media->signedUrl(key).toString(QUrl::FullyEncoded)},
                    {u"cached"_s, wasCached},
                }));
        });

    cloud.dispatcher().registerOperation(
        u"PrefetchTtsCacheOnly"_s, {}, [library](const GraphQLCall &call) {
            (void)ownerOfSpeechOperations(call, u"prefetchTtsCacheOnly", u"Query");
            QJsonArray results;
            int cachedCount = 0;
            for (const QJsonValue &entry : wordsOf(call.variables)) {
                const QJsonObject word = entry.toObject();
                const QString text = JsonLoose::string(word, u"text");
                QJsonObject result{{u"text"_s, text}, {u"cached"_s, false}};
                std::optional<QByteArray> audio;
                // One bad entry must not fail the whole query. An entry that is not an object
                // yields an empty text, which requestOf refuses, and is reported as not cached.
                // Each entry adds one result, so results keep the order and length of the input.
                try {
                    audio = library->cached(requestOf(
                        text, JsonLoose::string(word, u"languageCode"),
                        JsonLoose::string(word, u"voiceName"), JsonLoose::string(word, u"mode")));
                } catch (const OperationFailure &) {
                    // A word that could never be generated is simply not cached.
                }
                if (audio) {
                    ++cachedCount;
                    result.insert(u"cached"_s, true);
                    result.insert(u"audio"_s, QString::fromLatin1(audio->toBase64()));
                    result.insert(u"mimeType"_s, SpeechLibrary::kWav.toString());
                }
                results.append(result);
            }
            // missed is derived from the total: 5 results with 2 cached give 3.
            return OperationResult::ok(
                u"prefetchTtsCacheOnly"_s,
                jsonScalarText(QJsonObject{
                    {u"results"_s, results},
                    {u"stats"_s, QJsonObject{{u"cached"_s, cachedCount},
                                             {u"missed"_s, results.size() - cachedCount}}},
                }));
        });

    cloud.dispatcher().registerOperation(
        u"PrewarmWordTts"_s, {}, [library, meter](const GraphQLCall &call) {
            const QString &owner = ownerOfSpeechOperations(call, u"prewarmWordTts", u"Mutation");
            const QString language = nonEmptyTextVariable(call.variables, u"targetLanguage");
            const QString voice = nonEmptyTextVariable(call.variables, u"voiceName");
            const QJsonValue wordsValue = call.variables.value(u"words");
            // Unlike wordsOf, this accepts only a real list, not its JSON text.
            if (!wordsValue.isArray())
                throw OperationFailure::invalid(u"Variable \"words\" must be a list"_s);
            const QJsonArray words = wordsValue.toArray();
            if (words.size() > SpeechLibrary::kMaxWords)
                throw OperationFailure::invalid(
                    u"At most "_s + QString::number(SpeechLibrary::kMaxWords) + u" words per call");
            QList<SpeechLibrary::Request> missing;
            // The whole list is checked before anything is charged, so an invalid word in last
            // place still costs nothing. The empty mode passed to requestOf becomes "default".
            for (const QJsonValue &word : words) {
                if (!word.isString())
                    throw OperationFailure::invalid(u"Every word must be a text"_s);
                SpeechLibrary::Request request = requestOf(word.toString(), language, voice, {});
                if (!library->cached(request)) missing.append(std::move(request));
            }
            // One charge covers the batch: 3 missing words cost 3 × 0.0002 = 0.0006. With nothing
            // missing, the quota is not touched.
            if (!missing.isEmpty())
                meter->spend(
                    owner, SpeechLibrary::kGenerationCostUsd * static_cast<double>(missing.size()),
                    u"tts");
            for (const SpeechLibrary::Request &request : std::as_const(missing))
                (void)library->generate(request);
            // For 10 words of which 7 were stored already, requested is 10 and generated 3.
            return OperationResult::ok(u"prewarmWordTts"_s, jsonScalarText(QJsonObject{
                                                                {u"requested"_s, words.size()},
                                                                {u"generated"_s, missing.size()},
                                                            }));
        });
}

}  // namespace localcloud
