/*
 * Loads a user's words in two steps, first those stored locally and then one page from the cloud
 * per call, and publishes the merged, sorted list as states. _words, _nextToken and _hasMore carry
 * over from one loadWords call to the next; a refresh clears them and raises _generation. A load
 * that resumes after a wait compares that number with its own and stops without touching the state
 * if it was overtaken or the holder has closed. A new search query is a delayed refresh. Saving
 * and speech prefetching are started but not awaited, so the list does not wait for them.
 */
#include "vocabulary/word_list_cubit.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>
#include <set>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/slot_guard.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "data/vocabulary/vocabulary_repository.h"
#include "domain/canonical_word_id.h"
#include "domain/language_constants.h"
#include "speech/tts_service.h"
#include "vocabulary/word_presentation.h"

namespace {

constexpr QStringView kWordListCubitComponent = u"VocabularyCubit";
constexpr int kPrefetchPreview = 5;

// Neither the save nor the prefetch holds the holder: they finish after a closed screen.
QCoro::Task<> saveInBackground(LocalVocabularyRepository *local, QList<VocabularyWord> words,
                               QString targetLanguage, QString sourceLanguage) {
    // The caller does not await this task, so a failure has to end here. Words and languages are
    // parameters by value and live in the coroutine; only the repository has to outlive it.
    try {
        co_await local->saveAll(words, targetLanguage, sourceLanguage);
    } catch (...) {
        diag::print(kWordListCubitComponent,
                    u"Saving the words failed: " + describeException(std::current_exception()));
    }
}

QCoro::Task<> prefetchInBackground(ITtsService *tts, QStringList texts, QString languageCode) {
    const qsizetype count = texts.size();
    try {
        co_await tts->prefetchFromCacheOnly(texts, languageCode, std::nullopt, TtsMode::vocab);
        diag::print(kWordListCubitComponent,
                    u"Prefetch complete for " + QString::number(count) + u" words");
    } catch (...) {
        diag::print(kWordListCubitComponent,
                    u"Prefetch failed: " + describeException(std::current_exception()));
    }
}

}  // namespace

// The first word of each lemma stays and later ones are dropped; the order is kept.
QList<VocabularyWord> distinctByLemma(const QList<VocabularyWord> &words) {
    QList<VocabularyWord> kept;
    QSet<QString> lemmas;
    for (const VocabularyWord &word : words) {
        const QString lemma = CanonicalWordId::normalizeLemma(word.word);
        if (lemmas.contains(lemma)) continue;
        lemmas.insert(lemma);
        kept.append(word);
    }
    return kept;
}

void sortByLowerCasedWord(QList<VocabularyWord> &words) {
    QList<std::pair<QString, VocabularyWord>> keyed;
    keyed.reserve(words.size());
    // Each key is lowered once rather than at every comparison. toLower() has run before the pair
    // takes over the word's contents.
    for (VocabularyWord &word : words) keyed.append({word.word.toLower(), std::move(word)});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    words.clear();
    for (auto &entry : keyed) words.append(std::move(entry.second));
}

// A cloud word replaces the first listed word with its id or its lemma, else joins the list.
// Positions are indexed by id and by lemma so that thousands of words merge in linear time.
QList<VocabularyWord> mergeCloudPage(const QList<VocabularyWord> &words,
                                     const QList<VocabularyWord> &page) {
    QList<VocabularyWord> merged = distinctByLemma(words);
    QList<QString> lemmaAt;
    lemmaAt.reserve(merged.size() + page.size());
    // A key can have several positions: a cloud word that matches by id at 2 may bring the lemma
    // already listed at 5. The sets are ordered, so their first element is the earliest position.
    QHash<QString, std::set<qsizetype>> byId;
    QHash<QString, std::set<qsizetype>> byLemma;
    for (qsizetype i = 0; i < merged.size(); ++i) {
        lemmaAt.append(CanonicalWordId::normalizeLemma(merged.at(i).word));
        byId[merged.at(i).id].insert(i);
        byLemma[lemmaAt.last()].insert(i);
    }
    const auto first = [](const QHash<QString, std::set<qsizetype>> &index, const QString &key) {
        const auto found = index.constFind(key);
        // The largest number stands for no match, so std::min below picks the earlier of two
        // matches or the only one.
        return found == index.cend() || found->empty() ? std::numeric_limits<qsizetype>::max()
                                                       : *found->begin();
    };
    for (const VocabularyWord &cloudWord : page) {
        const QString lemma = CanonicalWordId::normalizeLemma(cloudWord.word);
        const qsizetype match = std::min(first(byId, cloudWord.id), first(byLemma, lemma));
        if (match == std::numeric_limits<qsizetype>::max()) {
            merged.append(cloudWord);
            lemmaAt.append(lemma);
            byId[cloudWord.id].insert(merged.size() - 1);
            byLemma[lemma].insert(merged.size() - 1);
            continue;
        }
        // The old keys are read from the word being replaced, so they must be erased before it is
        // overwritten. Otherwise a later cloud word could match this position by an id or lemma it
        // no longer has.
        byId[merged.at(match).id].erase(match);
        byLemma[lemmaAt.at(match)].erase(match);
        merged[match] = cloudWord;
        lemmaAt[match] = lemma;
        byId[cloudWord.id].insert(match);
        byLemma[lemma].insert(match);
    }
    return merged;
}

VocabularyCubit::VocabularyCubit(IVocabularyRepository &cloud, LocalVocabularyRepository &local,
                                 ITtsService &tts, const QString &targetLanguage,
                                 const QString &nativeLanguage, TimerSource &timers,
                                 QObject *parent)
    : QObject(parent),
      _cloud(cloud),
      _local(local),
      _tts(tts),
      _timers(timers),
      _targetLanguage(targetLanguage),
      _sourceLanguage(LanguageConstants::normalize(nativeLanguage)) {}

VocabularyCubit::~VocabularyCubit() { close(); }

void VocabularyCubit::close() {
    _searchDebounce.reset();
    _state.close();
    _lifetime.release();
}

void VocabularyCubit::emitState(VocabularyState next) {
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

void VocabularyCubit::emitWords(bool hasMore) {
    emitState(VocabularyState::loaded(_words, hasMore));
}

void VocabularyCubit::updateSearch(const QString &query) {
    // An unset query is not equal to an empty one, so a first empty query still starts a reload.
    if (_searchQuery == query) return;
    _searchQuery = query;
    _searchDebounce = _timers.callAfter(
        kSearchDebounce, [this] { guardSlot(kWordListCubitComponent, [&] { loadWords(true); }); });
}

QCoro::Task<> VocabularyCubit::loadWords(bool refresh) {
    const Lifetime::Watch alive = _lifetime.watch();
    if (!alive.alive()) co_return;
    if (refresh) {
        // Raising the number makes loads that are still waiting count as overtaken, so their pages
        // cannot end up in the list cleared here.
        ++_generation;
        _nextToken.reset();
        _words.clear();
        _hasMore = true;
        emitState(VocabularyState::initial());
    }
    if (!_hasMore && !refresh) co_return;
    const quint64 generation = _generation;
    const auto overtaken = [&alive, generation, this] {
        // The watch is asked first: once the holder is gone, _generation can no longer be read.
        return !alive.alive() || generation != _generation;
    };
    // Copies kept in the coroutine stay valid across the waits even if the holder is destroyed.
    const QString targetLanguage = _targetLanguage;
    const QString sourceLanguage = _sourceLanguage;
    try {
        // With words already listed this is a request for the next page: the local read and the
        // loading state are skipped and the list stays as it is meanwhile.
        if (_words.isEmpty()) {
            emitState(VocabularyState::loading());
            try {
                const std::optional<QString> source = sourceLanguage;
                QList<VocabularyWord> local = co_await _local.getAllWords(targetLanguage, source);
                if (overtaken()) co_return;
                if (_searchQuery && !_searchQuery->isEmpty())
                    local = WordPresentation::filterWords(local, *_searchQuery);
                if (!local.isEmpty()) {
                    diag::print(kWordListCubitComponent,
                                u"Loaded " + QString::number(local.size()) + u" local words");
                    _words = distinctByLemma(local);
                    sortByLowerCasedWord(_words);
                    // More is promised here because the cloud has yet to answer.
                    emitWords(true);
                }
            } catch (...) {
                // A failed local read is only logged, and the cloud request below still goes out.
                if (overtaken()) co_return;
                diag::print(kWordListCubitComponent,
                            u"Reading the local words failed: " +
                                describeException(std::current_exception()));
            }
        }
        const std::optional<QString> nextToken = _nextToken;
        const std::optional<QString> search = _searchQuery;
        const std::optional<QString> source = sourceLanguage;
        const PagedResult<VocabularyWord> page = co_await _cloud.getUserWords(
            nextToken, kPageSize, std::nullopt, search, source, targetLanguage);
        if (overtaken()) co_return;
        _nextToken = page.nextToken;
        _hasMore = page.nextToken.has_value();
        if (!page.items.isEmpty()) {
            QList<VocabularyWord> merged = mergeCloudPage(_words, page.items);
            // When the page changes nothing, the merged list equals the old one in order too, and
            // both the sort and the save are skipped.
            if (merged != _words) {
                sortByLowerCasedWord(merged);
                _words = std::move(merged);
                saveInBackground(&_local, _words, targetLanguage, sourceLanguage);
            }
            startSpeechPrefetch(page.items);
        }
        // Sent for an empty page too, which ends the loading state.
        emitWords(_hasMore);
    } catch (...) {
        if (overtaken()) co_return;
        emitState(VocabularyState::error(describeException(std::current_exception())));
    }
}

void VocabularyCubit::startSpeechPrefetch(const QList<VocabularyWord> &pageWords) {
    QStringList texts;
    for (const VocabularyWord &word : pageWords) texts.append(word.word);
    // At most five words are named: 12 give the first five and (+7 more).
    QString preview = texts.first(std::min<qsizetype>(texts.size(), kPrefetchPreview)).join(u", ");
    if (texts.size() > kPrefetchPreview)
        preview += u" (+" + QString::number(texts.size() - kPrefetchPreview) + u" more)";
    diag::print(kWordListCubitComponent, u"Prefetching " + QString::number(texts.size()) +
                                             u" words for " + _targetLanguage + u": " + preview);
    prefetchInBackground(&_tts, texts, _targetLanguage);
}

#include "moc_word_list_cubit.cpp"
