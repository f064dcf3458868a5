/*
 * Turns a celebration kind and a whole praise event into text, with the parameter map written out
 * as one braced string.
 */
#include "roadmap/celebration/celebration_event.h"

#include <QStringList>

#include "domain/record_text.h"

QString celebrationKindText(CelebrationKind kind) {
    switch (kind) {
        case CelebrationKind::subStep:
            return QStringLiteral("CelebrationKind.subStep");
        case CelebrationKind::main:
            return QStringLiteral("CelebrationKind.main");
        case CelebrationKind::satellite:
            return QStringLiteral("CelebrationKind.satellite");
        case CelebrationKind::stepDone:
            break;
    }
    return QStringLiteral("CelebrationKind.stepDone");
}

QString CelebrationEvent::toString() const {
    // Stays empty when the event has no params, while an empty map gives "{}". QMap iterates in
    // key order, so the text does not depend on insertion order: {a: 1, b: 2}.
    std::optional<QString> paramsText;
    if (params) {
        QStringList entries;
        for (auto it = params->cbegin(); it != params->cend(); ++it)
            entries.append(it.key() + u": " + it.value());
        paramsText = u'{' + entries.join(u", ") + u'}';
    }
    return RecordText(u"CelebrationEvent")
        .field(u"kind", celebrationKindText(kind))
        .field(u"titleKey", titleKey)
        .field(u"params", paramsText)
        .toString();
}
