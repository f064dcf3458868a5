#pragma once

#include <QMap>
#include <QString>

// What a lesson-like screen knows about where it stands when the learner leaves it.
struct NavigationContext {
    QString path;
    QMap<QString, QString> query;
    bool canGoBack = false;
};

// Where the router goes next: back one screen, or to a path with its query.
struct NavigationTarget {
    bool goBack = false;
    QString path;
    QMap<QString, QString> query;

    [[nodiscard]] static NavigationTarget back() { return {true, {}, {}}; }
    [[nodiscard]] static NavigationTarget to(QString path, QMap<QString, QString> query = {}) {
        return {false, std::move(path), std::move(query)};
    }
    [[nodiscard]] QString toString() const;
    bool operator==(const NavigationTarget &) const = default;
};

// Opened from the roadmap ("roadmapId" in the query): back to "/roadmap"; otherwise back one
// screen when there is one, else "/dashboard".
[[nodiscard]] NavigationTarget exitLessonToRoadmap(const NavigationContext &context);
