/*
 * Declares the GraphQL speech repository together with the documents it sends. The documents are
 * compile-time views, and each call makes a QString of the one it needs.
 */
#pragma once

#include "data/speech/speech_repository.h"

class GraphQLClient;

class AmplifySpeechRepository final : public ISpeechRepository {
public:
    static constexpr QStringView kGenerateWithModeDocument =
        u"query GenerateSpeech($text: String!, $languageCode: String!, $voiceName: String, "
        u"$mode: String) { generateSpeech(text: $text, languageCode: $languageCode, "
        u"voiceName: $voiceName, mode: $mode) }";
    /* Used for a request without a mode. A separate document is needed because GraphQL validates
       the document itself: a schema without the argument refuses one that names it, even when the
       variable is left unset. */
    static constexpr QStringView kGenerateLegacyDocument =
        u"query GenerateSpeech($text: String!, $languageCode: String!, $voiceName: String) { "
        u"generateSpeech(text: $text, languageCode: $languageCode, voiceName: $voiceName) }";
    /* The whole batch is one AWSJSON variable, which takes JSON as text. */
    static constexpr QStringView kPrefetchDocument =
        u"query PrefetchTtsCacheOnly($words: AWSJSON!) { prefetchTtsCacheOnly(words: $words) }";
    static constexpr QStringView kPrewarmDocument =
        u"mutation PrewarmWordTts($words: [String!]!, $targetLanguage: String!, "
        u"$voiceName: String!) { prewarmWordTts(words: $words, targetLanguage: $targetLanguage, "
        u"voiceName: $voiceName) }";

    explicit AmplifySpeechRepository(GraphQLClient &client) : _client(client) {}

    QCoro::Task<GeneratedSpeech> generateSpeech(VoiceRequest request) override;
    QCoro::Task<CachedSpeechBatch> cachedSpeech(QList<VoiceRequest> requests) override;
    QCoro::Task<QString> prewarmWords(QStringList words, QString targetLanguage,
                                      QString voiceName) override;

private:
    /* Not owned: the client must outlive this object and its unfinished tasks. */
    GraphQLClient &_client;
};
