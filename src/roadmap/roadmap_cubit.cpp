/*
 * Shows the roadmap kept in local storage first and then brings it in line with the cloud,
 * generating a roadmap when none is found and more steps once the existing ones are complete. A
 * load tries the cache, the cloud by cached id, the cloud by language and user, and last the
 * generator. Cloud answers are merged with the completions already in the state, written to the
 * cache and published through emitChanges. Public coroutines wrap an Async partner and turn its
 * exceptions into state changes. After a co_await the object may be destroyed or closed, so
 * members are touched only once a guard has been tested.
 */
#include "roadmap/roadmap_cubit.h"

#include "account/user_context_service.h"
#include "core/current_user.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/freed_memory.h"
#include "core/json_read.h"
#include "core/time_limit.h"
#include "data/database/app_database.h"
#include "data/roadmap/roadmap_repository.h"
#include "data/storage/local_storage_service.h"
#include "domain/roadmap_rules.h"
#include "roadmap/gen_ui_service.h"
#include "roadmap/roadmap_state_helpers.h"

using namespace Qt::StringLiterals;

namespace {

const QString kRoadmapCubitIdPrefix = u"roadmap_id_"_s;
const QString kRoadmapCubitObjectPrefix = u"roadmap_obj_"_s;

const QString kMissingTargetLanguage = u"Onboarding incomplete: missing target language"_s;
const QString kMissingLevel = u"Cannot generate roadmap without a CEFR level"_s;
const QString kGenerationFailed = u"Failed to generate roadmap"_s;

}  // namespace

// The collaborators are kept by reference and must outlive this object. The owner lambda captures
// the CurrentUser object itself, so it stays valid after the constructor returns.
RoadmapCubit::RoadmapCubit(IGenUiService &genUi, UserContextService &userContext,
                           IRoadmapRepository &roadmaps, StepCelebrationService &celebrations,
                           LocalStorageService &storage, CurrentUser &currentUser,
                           const Clock &clock, Sleeper &sleeper, QObject *parent)
    : QObject(parent),
      _genUi(genUi),
      _userContext(userContext),
      _roadmaps(roadmaps),
      _celebrations(celebrations),
      _storage(storage),
      _currentUser(currentUser),
      _clock(clock),
      _sleeper(sleeper),
      _dbOwnerProvider([&currentUser] { return currentDbOwner(&currentUser); }) {}

RoadmapCubit::~RoadmapCubit() = default;

void RoadmapCubit::debugLine([[maybe_unused]] const QString &message) {
    VAMU_DEBUG(u"[RoadmapCubit] "_s + message);
}

void RoadmapCubit::logLine(const QString &message) { diag::print(u"RoadmapCubit", message); }

// From here on alive() is false, so a coroutine that resumes from a guarded wait stops instead of
// publishing.
void RoadmapCubit::close() { _state.close(); }

// The signal goes out only when the cell accepts the update, and it carries the state as stored.
void RoadmapCubit::emitState(RoadmapState next) {
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

// Fields not named in the changes keep their present value, so callers pass just what they alter.
void RoadmapCubit::emitChanges(const RoadmapState::Changes &changes) {
    emitState(_state.get().copyWith(changes));
    // A roadmap read from text (the cache or the cloud) is now drawn, and the buffers of the
    // reading and the drawing are freed; a long roadmap leaves megabytes of them in the process.
    if (!changes.roadmap.isKeep()) releaseFreedMemorySoon();
}

void RoadmapCubit::clearError() { emitChanges({.error = clear}); }

// --- loading ---------------------------------------------------------------------------

QCoro::Task<> RoadmapCubit::loadAndRefresh(QString cefrLevel, QString targetLanguage) {
    // Force lets this load run beside another one; it does not skip the cache. The level matters
    // only if neither the cache nor the cloud has a roadmap.
    return loadRoadmap(std::move(targetLanguage),
                       {.cefrLevel = std::move(cefrLevel), .force = true});
}

QCoro::Task<> RoadmapCubit::loadRoadmap(QString targetLanguage, LoadOptions options) {
    // A QPointer becomes null when the object is destroyed, which lets the handler below find out
    // whether it may still use this object.
    const Guard self(this);
    try {
        co_await loadRoadmapAsync(std::move(targetLanguage), std::move(options));
    } catch (const std::exception &error) {
        // Every step handles its own failures; this is the last line for the unforeseen.
        const QString text = describeException(error);
        debugLine(u"Load failed: "_s + text);
        if (alive(self)) self->emitChanges({.isLoading = set(false), .error = set(text)});
    }
}

QCoro::Task<> RoadmapCubit::loadRoadmapAsync(QString targetLanguage, LoadOptions options) {
    const Guard self(this);
    if (targetLanguage.isEmpty()) {
        emitChanges({.isLoading = set(false), .error = set(kMissingTargetLanguage)});
        co_return;
    }
    // A forced load passes this check, so two loads can overlap. An unforced one ends here without
    // an error.
    if (!options.force && (state().isLoading || state().isGenerating)) co_return;

    const std::optional<Roadmap> cached = co_await getCachedRoadmap(targetLanguage);
    if (!alive(self)) co_return;
    if (cached) {
        const QString userId = co_await getCurrentUserId();
        if (!alive(self)) co_return;
        // A cached roadmap without a user id is accepted as the learner's own. If the identity
        // cannot be read, userId is empty and a roadmap stamped with a real id is not shown.
        if (!cached->userId || *cached->userId == userId) {
            const Roadmap shown = preserveLocalCompletions(*cached);
            emitChanges({.roadmap = set(shown), .isLoading = set(false)});
            seedCompletionTracker(shown);
            warmNextActivity(shown);
            // Not awaited: a QCoro task starts when called and runs on after its Task is dropped.
            // The load therefore completes with the cached roadmap on show while the cloud is
            // still being asked.
            revalidateRoadmap(shown.id, targetLanguage);
            co_return;
        }
        debugLine(u"Cached roadmap belongs to another user; asking the cloud"_s);
        // Removes the id entry as well as the roadmap, so the id lookup below cannot lead back to
        // the other user's roadmap.
        co_await clearCachedRoadmap(targetLanguage);
        if (!alive(self)) co_return;
    }

    // Reached only when there is no cached roadmap to show; a cache hit never turns the loading
    // flag on.
    emitChanges({.isLoading = set(true)});

    std::optional<Roadmap> fetched;
    bool foundById = false;
    const std::optional<QString> cachedId = co_await getCachedRoadmapId(targetLanguage);
    if (!alive(self)) co_return;
    if (cachedId && !cachedId->isEmpty()) {
        fetched = co_await _roadmaps.getRoadmapById(*cachedId);
        if (!alive(self)) co_return;
        // Remembered so that an id which came from the cache is not written back to it.
        foundById = fetched.has_value();
    }
    if (!fetched) {
        const QString userId = co_await getCurrentUserId();
        if (!alive(self)) co_return;
        fetched = co_await _roadmaps.getRoadmap(targetLanguage, userId);
        if (!alive(self)) co_return;
    }

    if (!fetched) {
        // Without a level, or with a blank one, a learner who has no roadmap ends up with no
        // roadmap and no error. generateRoadmap handles its own exceptions, so the loading flag is
        // still cleared afterwards.
        const QString level = options.cefrLevel.value_or(QString()).trimmed();
        if (!level.isEmpty() && !state().isGenerating) {
            co_await generateRoadmap(level, targetLanguage);
            if (!alive(self)) co_return;
        }
        emitChanges({.isLoading = set(false)});
        co_return;
    }

    const Roadmap merged = preserveLocalCompletions(*fetched);
    if (!foundById && fetched->id) {
        co_await cacheRoadmapId(targetLanguage, *fetched->id);
        if (!alive(self)) co_return;
    }
    // The cache is written before the state is published, so whoever reacts to the new state finds
    // the same roadmap in storage, unless the write failed.
    co_await cacheRoadmap(targetLanguage, merged);
    if (!alive(self)) co_return;
    emitChanges({.roadmap = set(merged), .isLoading = set(false)});
    seedCompletionTracker(merged);
    warmNextActivity(merged);
    triggerBackgroundRefresh(merged);
}

QCoro::Task<> RoadmapCubit::revalidateRoadmap(std::optional<QString> roadmapId,
                                              QString targetLanguage) {
    const Guard self(this);
    try {
        std::optional<Roadmap> fetched;
        // The id of the roadmap on show is tried first; language and user are the fallback when
        // there is no id or the cloud finds nothing under it.
        if (roadmapId) {
            fetched = co_await _roadmaps.getRoadmapById(*roadmapId);
            if (!alive(self)) co_return;
        }
        if (!fetched) {
            const QString userId = co_await getCurrentUserId();
            if (!alive(self)) co_return;
            fetched = co_await _roadmaps.getRoadmap(targetLanguage, userId);
            if (!alive(self)) co_return;
        }
        // An empty cloud answer is not taken as a deletion: the roadmap on show and its cache
        // entries stay.
        if (!fetched) co_return;

        const Roadmap merged = preserveLocalCompletions(*fetched);
        if (merged.id) {
            co_await cacheRoadmapId(targetLanguage, *merged.id);
            if (!alive(self)) co_return;
        }
        co_await cacheRoadmap(targetLanguage, merged);
        if (!alive(self)) co_return;

        // Completions may have been marked while the cloud answered.
        const Roadmap latest = preserveLocalCompletions(merged);
        // When nothing differs, no signal is sent and the completion tracker is left alone.
        if (state().roadmap != latest) {
            emitChanges({.roadmap = set(latest)});
            seedCompletionTracker(latest);
            warmNextActivity(latest);
        }
        // Runs even when nothing changed, because an unchanged roadmap may have all its steps
        // complete and be due for growth.
        triggerBackgroundRefresh(latest);
    } catch (const std::exception &error) {
        debugLine(u"Revalidation failed, keeping stale: "_s + describeException(error));
    }
}

// Merges against the state at the moment of the call, so callers repeat it after a wait to pick up
// completions made meanwhile. With no roadmap in the state the fetched one is returned unchanged.
Roadmap RoadmapCubit::preserveLocalCompletions(const Roadmap &fetched) const {
    const std::optional<Roadmap> &local = state().roadmap;
    return local ? mergeKeepingLocalCompletions(*local, fetched) : fetched;
}

// Turns a failed identity lookup into an empty string, so callers need no handler of their own but
// must expect an empty id.
QCoro::Task<QString> RoadmapCubit::getCurrentUserId() {
    try {
        co_return co_await _currentUser.sub();
    } catch (const std::exception &) {
        co_return QString();
    }
}

// --- cache -----------------------------------------------------------------------------

QCoro::Task<QString> RoadmapCubit::scopedCacheKey(QString prefix, QString targetLanguage) {
    // For owner "guest" and language "es" the id entry is "roadmap_id_guest_es". The owner is
    // asked for on each call, so a change of account leads to other entries.
    const QString owner = co_await _dbOwnerProvider();
    co_return prefix + owner + u'_' + targetLanguage;
}

QCoro::Task<std::optional<Roadmap>> RoadmapCubit::getCachedRoadmap(QString targetLanguage) {
    const Guard self(this);
    QString key;
    try {
        key = co_await scopedCacheKey(kRoadmapCubitObjectPrefix, targetLanguage);
        if (!alive(self)) co_return std::nullopt;
        const std::optional<QString> text = co_await _storage.getString(key);
        if (!alive(self) || !text || text->isEmpty()) co_return std::nullopt;
        // The text is compared as well as the key, so an entry rewritten elsewhere is parsed anew
        // instead of being answered from memory.
        if (_parsedCache && _parsedCache->key == key && _parsedCache->text == *text)
            co_return _parsedCache->roadmap;
        Roadmap parsed = Roadmap::fromJson(JsonRead::parseObject(text->toUtf8()));
        _parsedCache = ParsedCache{key, *text, parsed};
        co_return parsed;
    } catch (const std::exception &error) {
        debugLine(u"Unreadable cached roadmap dropped: "_s + describeException(error));
    }
    // The removal stands outside the handler because C++ forbids co_await inside a catch block. An
    // empty key means the failure came before the entry was known, so there is nothing to remove.
    if (!alive(self) || key.isEmpty()) co_return std::nullopt;
    try {
        co_await _storage.remove(key);
    } catch (const std::exception &error) {
        debugLine(u"Removing the unreadable cached roadmap failed: "_s + describeException(error));
    }
    co_return std::nullopt;
}

// A failed read counts as no id; the load then searches by language and user.
QCoro::Task<std::optional<QString>> RoadmapCubit::getCachedRoadmapId(QString targetLanguage) {
    const Guard self(this);
    try {
        const QString key = co_await scopedCacheKey(kRoadmapCubitIdPrefix, targetLanguage);
        if (!alive(self)) co_return std::nullopt;
        co_return co_await _storage.getString(key);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<> RoadmapCubit::writeScoped(QString prefix, QString targetLanguage, QString value) {
    const Guard self(this);
    QString key;
    try {
        key = co_await scopedCacheKey(prefix, targetLanguage);
    } catch (const std::exception &error) {
        debugLine(u"Cache write failed: "_s + describeException(error));
        co_return;
    }
    if (!alive(self)) co_return;
    // The second argument is the key without the owner, such as "roadmap_id_es".
    co_await writeAt(key, prefix + targetLanguage, value);
}

QCoro::Task<> RoadmapCubit::writeAt(QString key, QString unscoped, QString value) {
    const Guard self(this);
    try {
        // The new entry is stored before the old one is dropped, so a failed write loses nothing.
        // If the object closes in between, the next write removes the leftover.
        co_await _storage.setString(key, value);
        if (!alive(self)) co_return;
        // The unscoped entries of earlier versions are never read; drop them.
        co_await _storage.remove(unscoped);
    } catch (const std::exception &error) {
        debugLine(u"Cache write failed: "_s + describeException(error));
    }
}

QCoro::Task<> RoadmapCubit::cacheRoadmap(QString targetLanguage, Roadmap roadmap) {
    const Guard self(this);
    QString key;
    try {
        key = co_await scopedCacheKey(kRoadmapCubitObjectPrefix, targetLanguage);
        if (!alive(self)) co_return;
        // The cloud mostly answers the roadmap the cache holds: that one is not encoded and
        // written again, a long roadmap's text being a large part of an open's work. The cache
        // must still hold the very text it was read from, whoever may have written since.
        if (_parsedCache && _parsedCache->key == key && _parsedCache->roadmap == roadmap) {
            const std::optional<QString> stored = co_await _storage.getString(key);
            if (!alive(self)) co_return;
            if (stored == _parsedCache->text) co_return;
        }
    } catch (const std::exception &error) {
        // If the key or the stored text cannot be read, nothing is written and the old entry
        // stays.
        debugLine(u"Cache write failed: "_s + describeException(error));
        co_return;
    }
    QString text = QString::fromUtf8(roadmap.toJson().toJsonText());
    co_await writeAt(key, kRoadmapCubitObjectPrefix + targetLanguage, text);
    if (!alive(self)) co_return;
    // Also set when writeAt has swallowed a failure. That does no harm: both users of this copy
    // compare its text with the store first, so a missing write is noticed and made again.
    _parsedCache = ParsedCache{key, std::move(text), std::move(roadmap)};
}

QCoro::Task<> RoadmapCubit::cacheRoadmapId(QString targetLanguage, QString id) {
    co_await writeScoped(kRoadmapCubitIdPrefix, targetLanguage, id);
}

// _parsedCache may keep the removed roadmap, since it is used only when the store still holds the
// same text.
QCoro::Task<> RoadmapCubit::clearCachedRoadmap(QString targetLanguage) {
    const Guard self(this);
    try {
        const QString idKey = co_await scopedCacheKey(kRoadmapCubitIdPrefix, targetLanguage);
        if (!alive(self)) co_return;
        const QString objectKey =
            co_await scopedCacheKey(kRoadmapCubitObjectPrefix, targetLanguage);
        if (!alive(self)) co_return;
        // Both entries go before either save is waited for: a load in between would find the
        // roadmap without its id and show the roadmap being cleared.
        QCoro::Task<> idGone = _storage.remove(idKey);
        QCoro::Task<> objectGone = _storage.remove(objectKey);
        // Both removals are already running here, as QCoro tasks start when called; the awaits
        // wait for their end and pass on a failure.
        co_await std::move(idGone);
        co_await std::move(objectGone);
    } catch (const std::exception &error) {
        debugLine(u"Cache removal failed: "_s + describeException(error));
    }
}

// --- generation and growth -------------------------------------------------------------

QCoro::Task<> RoadmapCubit::generateRoadmap(QString cefrLevel, QString targetLanguage) {
    const Guard self(this);
    try {
        co_await generateRoadmapAsync(std::move(cefrLevel), std::move(targetLanguage));
    } catch (const std::exception &error) {
        if (alive(self))
            self->emitChanges({.isGenerating = set(false), .error = set(describeException(error))});
    }
}

QCoro::Task<> RoadmapCubit::generateRoadmapAsync(QString cefrLevel, QString targetLanguage) {
    const Guard self(this);
    // The error of an earlier attempt is cleared at the start, so it does not stand beside the
    // progress of this one.
    emitChanges({.isGenerating = set(true), .error = clear});
    // Normalised before the check, so " a2 " becomes "A2" and a level of blanks counts as missing.
    const QString level = cefrLevel.trimmed().toUpper();
    if (level.isEmpty()) {
        emitChanges({.isGenerating = set(false), .error = set(kMissingLevel)});
        co_return;
    }
    const std::optional<Roadmap> generated =
        co_await _genUi.generateStartRoadmap(level, targetLanguage, 0);
    if (!alive(self)) co_return;
    if (!generated) {
        emitChanges({.isGenerating = set(false), .error = set(kGenerationFailed)});
        co_return;
    }

    const QString userId = co_await getCurrentUserId();
    if (!alive(self)) co_return;
    // The user id stamped here is what a later load compares with the signed-in user before it
    // shows the cached copy.
    const Roadmap stamped = generated->copyWith(
        {.cefrLevel = set(level), .targetLanguage = set(targetLanguage), .userId = set(userId)});
    // The repository's answer is used from here on, since its id is the one to cache. If saving
    // raises, generateRoadmap reports the error and nothing is cached or shown.
    const Roadmap stored = co_await _roadmaps.saveRoadmap(stamped);
    if (!alive(self)) co_return;
    if (stored.id) {
        co_await cacheRoadmapId(targetLanguage, *stored.id);
        if (!alive(self)) co_return;
    }
    co_await cacheRoadmap(targetLanguage, stored);
    if (!alive(self)) co_return;
    emitChanges({.roadmap = set(stored), .isGenerating = set(false)});
}

QCoro::Task<> RoadmapCubit::fetchMoreSteps(bool force) {
    const Guard self(this);
    try {
        co_await fetchMoreStepsAsync(force);
    } catch (const std::exception &error) {
        // The time limit, a roadmap without a target language or a failed cloud write: the
        // roadmap on show stays as it is.
        debugLine(u"Growth failed: "_s + describeException(error));
        // The flag must be cleared on failure too, or the check at the start of
        // fetchMoreStepsAsync would turn away every later growth.
        if (alive(self)) self->emitChanges({.isUpdating = set(false)});
    }
}

QCoro::Task<> RoadmapCubit::fetchMoreStepsAsync(bool force) {
    const Guard self(this);
    const RoadmapState &current = state();
    if (!current.roadmap || !current.roadmap->id || current.isUpdating) co_return;
    // A copy, because the state may change during the waits below; its id later tells whether the
    // same roadmap is still on show.
    const Roadmap start = *current.roadmap;
    // The cap holds for forced growth as well; force only skips the completeness check.
    if (start.steps.size() >= stepCap(start)) co_return;
    if (!force && !shouldCreateNextStep(start)) co_return;

    // Set before the first wait, so a second call made in the meantime returns at the top and no
    // step is generated twice.
    emitChanges({.isUpdating = set(true)});
    // Raises when the language is missing; fetchMoreSteps then clears the updating flag that was
    // just set.
    const QString targetLanguage = RoadmapValidation::requireTargetLanguage(start);
    const int offset = static_cast<int>(start.steps.size());
    QCoro::Task<std::optional<Roadmap>> generation =
        _genUi.generateStartRoadmap(start.cefrLevel, targetLanguage, offset);
    // Two levels of optional: an empty outer one means the time ran out, an empty inner one that
    // the generator finished without a roadmap.
    const std::optional<std::optional<Roadmap>> answer =
        co_await withTimeLimit(std::move(generation), kGrowthTimeLimit, &_sleeper);
    if (!alive(self)) co_return;
    if (!answer) {
        debugLine(u"Growth timed out after "_s + QString::number(kGrowthTimeLimit.count()) + u's');
        emitChanges({.isUpdating = set(false)});
        co_return;
    }

    const std::optional<Roadmap> &generated = *answer;
    const std::optional<Roadmap> &now = state().roadmap;
    // The roadmap may have been cleared or replaced while the generator worked; its steps are then
    // discarded rather than added to a different roadmap.
    if (!generated || generated->steps.isEmpty() || !now || now->id != start.id) {
        emitChanges({.isUpdating = set(false)});
        co_return;
    }
    // Appends to the roadmap now in the state, not to the copy taken at the start, so completions
    // marked during generation are kept. Four steps and one generated step make five. The cloud
    // write comes next, and if it raises, the longer roadmap is neither cached nor shown.
    const Roadmap grown = now->copyWith({.steps = set(now->steps + generated->steps)});
    (void)co_await _roadmaps.updateRoadmap(grown);
    if (!alive(self)) co_return;
    // Completions marked during the write stay.
    const Roadmap shown = preserveLocalCompletions(grown);
    co_await cacheRoadmap(targetLanguage, shown);
    if (!alive(self)) co_return;
    emitChanges({.roadmap = set(shown), .isUpdating = set(false)});
}

// A roadmap without steps also yields true, as the loop finds nothing incomplete.
bool RoadmapCubit::shouldCreateNextStep(const Roadmap &roadmap) {
    for (const RoadmapStep &step : roadmap.steps)
        if (!RoadmapStepCompletion::isFullyComplete(step)) return false;
    return true;
}

void RoadmapCubit::triggerBackgroundRefresh(const Roadmap &roadmap) {
    // Not awaited. Calling it repeatedly is fine, because fetchMoreSteps checks the cap, the
    // completeness and the running growth itself.
    if (roadmap.id && shouldCreateNextStep(roadmap)) fetchMoreSteps();
}

void RoadmapCubit::maybePrefetchNextStep(int stepIndex) {
    const std::optional<Roadmap> &roadmap = state().roadmap;
    // The index counts from zero: with five steps only index 4 starts growth. It is forced because
    // the last step is not complete yet at this point.
    if (roadmap && roadmap->id && roadmap->steps.size() == stepIndex + 1) fetchMoreSteps(true);
}

// --- look-ahead ------------------------------------------------------------------------

void RoadmapCubit::warmNextActivity(const Roadmap &roadmap) {
    if (roadmap.id) prefetchAhead(roadmap);
}

void RoadmapCubit::prefetchAhead(const Roadmap &roadmap) {
    if (!roadmap.id) return;
    // No next activity means there is no content to prepare ahead.
    const std::optional<NextActivity> next = RoadmapValidation::nextActivity(roadmap);
    if (!next) return;
    const std::optional<QString> source = nativeLanguage();
    // Covers the step of the next activity and the one after it. With five steps, index 3 asks for
    // 3 and 4, while index 4 asks for 4 alone.
    for (const qsizetype index : {next->stepIndex, next->stepIndex + 1})
        if (index < roadmap.steps.size()) ensureNodeAhead(*roadmap.id, int(index), source);
}

std::optional<QString> RoadmapCubit::nativeLanguage() const {
    try {
        return _userContext.learningProfile().nativeLanguage();
    } catch (const std::exception &) {
        // Without a profile the content is still worth making; the backend picks the source.
        return std::nullopt;
    }
}

void RoadmapCubit::ensureNodeAhead(QString roadmapId, int stepIndex,
                                   std::optional<QString> sourceLanguage) {
    // Roadmap id and step index together, such as "abc#3", so the same step of another roadmap is
    // requested separately. Built before roadmapId is moved from below.
    const QString key = roadmapId + u'#' + QString::number(stepIndex);
    if (_ensuredNodeKeys.contains(key)) return;
    // Inserted before the request starts, so look-aheads that come while it runs do not send it
    // again. After a success the key stays.
    _ensuredNodeKeys.insert(key);
    requestNodeContent(key, std::move(roadmapId), stepIndex, std::move(sourceLanguage));
}

QCoro::Task<> RoadmapCubit::requestNodeContent(QString key, QString roadmapId, int stepIndex,
                                               std::optional<QString> sourceLanguage) {
    // The handler needs only the object's existence, not alive(): removing a key publishes
    // nothing, so it may happen after close().
    const Guard self(this);
    try {
        (void)co_await _roadmaps.ensureNodeContent(roadmapId, stepIndex, sourceLanguage);
    } catch (const std::exception &error) {
        debugLine(u"Look-ahead for "_s + key + u" failed: " + describeException(error));
        // A later look-ahead asks again.
        if (self) self->_ensuredNodeKeys.remove(key);
    }
}

#include "moc_roadmap_cubit.cpp"
