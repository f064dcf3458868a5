/*
 * Chooses where to go when a lesson closes, and renders such a target as text.
 */
#include "domain/text/lesson_exit.h"

#include <QStringList>

QString NavigationTarget::toString() const {
    if (goBack) return QStringLiteral("NavigationTarget(back)");
    QStringList pairs;
    // QMap iterates in key order, so b=2 and a=1 print as ?a=1&b=2.
    for (auto it = query.cbegin(); it != query.cend(); ++it)
        pairs.append(it.key() + u'=' + it.value());
    return u"NavigationTarget(" + path + (pairs.isEmpty() ? QString() : u'?' + pairs.join(u'&')) +
           u')';
}

NavigationTarget exitLessonToRoadmap(const NavigationContext &context) {
    // A missing key yields an empty string, so it counts like an empty id.
    if (!context.query.value(QStringLiteral("roadmapId")).isEmpty())
        return NavigationTarget::to(QStringLiteral("/roadmap"));
    if (context.canGoBack) return NavigationTarget::back();
    return NavigationTarget::to(QStringLiteral("/dashboard"));
}
