#pragma once

#include <memory>

#include "vocabulary/word_list_cubit.h"

// Makes the word list holder of one vocabulary page over the application's services, so the
// page's route needs no repository of its own.
class VocabularyCubitFactory final {
public:
    VocabularyCubitFactory(IVocabularyRepository &cloud, LocalVocabularyRepository &local,
                           ITtsService &tts)
        : _cloud(cloud), _local(local), _tts(tts) {}

    [[nodiscard]] std::unique_ptr<VocabularyCubit> make(const QString &targetLanguage,
                                                        const QString &nativeLanguage) const {
        return std::make_unique<VocabularyCubit>(_cloud, _local, _tts, targetLanguage,
                                                 nativeLanguage);
    }
    // The speech the page's speaker buttons use.
    [[nodiscard]] ITtsService &tts() const { return _tts; }

private:
    IVocabularyRepository &_cloud;
    LocalVocabularyRepository &_local;
    ITtsService &_tts;
};
