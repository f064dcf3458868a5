#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/ordered_json.h"

namespace localcloud {

class CloudStore;
class LocalCloud;

// Listening sessions of localcloud, generated from the id: a part of the id naming "es", "fr"
// or "de" picks that language and a part such as "a2" the level; an id made by a roadmap's
// content job ("listening-<roadmap id>-<n>") takes both from that roadmap when the store
// holds it; otherwise English and "B1". A stable hash of the id picks one of the scripts.
namespace LocalListening {

struct SpokenLine {
    QString speaker;
    QString gender;  // "female" or "male"
    QString text;
};

struct SpokenSection {
    QString language;
    QList<SpokenLine> lines;
};

// The session as `fetchListeningContentById` answers it.
[[nodiscard]] OrderedJson sessionFor(const QString &id, CloudStore *store = nullptr);
// "listening/<session id>/<section index>".
[[nodiscard]] QString audioKey(const QString &sessionId, int sectionIndex);
// What is spoken in the section an audio key names; nothing for a key of no section.
[[nodiscard]] std::optional<SpokenSection> sectionForAudioKey(const QString &key,
                                                              CloudStore *store = nullptr);

// (language, level) read from an id, shared with the reading sessions.
struct IdTraits {
    QString language;
    QString level;
};
[[nodiscard]] IdTraits traitsOf(const QString &id, CloudStore *store = nullptr);
[[nodiscard]] quint32 stableHash(const QString &text);

}  // namespace LocalListening

// FetchListeningContentById, GetAudioUrl and the media route.
void registerListeningOperations(LocalCloud &cloud);

}  // namespace localcloud
