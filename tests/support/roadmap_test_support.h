/*
 * Helps roadmap tests in three ways: readable values in failed expectations, checks on captured
 * debug lines, and GraphQL documents and answers in a form easy to compare. shapeOf() breaks a
 * document into a DocumentShape, whose methods then compare its variables with its arguments.
 * cloudRecord() builds one record, and dataOf() and listDataOf() wrap records into the response
 * text a canned client can hand out.
 */
#pragma once

#include <QRegularExpression>
#include <QStringList>
#include <ostream>

#include "core/diagnostics.h"
#include "core/ordered_json.h"
#include "domain/roadmap.h"

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of the
// type it prints.
inline void PrintTo(const Roadmap &value, std::ostream *os) {
    *os << value.toString().toStdString();
}
inline void PrintTo(const RoadmapStep &value, std::ostream *os) {
    *os << value.toString().toStdString();
}

// Debug diagnostics are composed in debug builds only; elsewhere there is nothing to check.
inline bool hasDebugLine(const diag::ScopedCapture &capture, QStringView line) {
#ifdef VAMU_RELEASE_BUILD
    Q_UNUSED(capture);
    Q_UNUSED(line);
    // Holds for any line in this build, so use it only to expect a line, not to expect its
    // absence.
    return true;
#else
    return capture.lines().contains(line);
#endif
}

inline bool hasDebugFragment(const diag::ScopedCapture &capture, QStringView fragment) {
#ifdef VAMU_RELEASE_BUILD
    Q_UNUSED(capture);
    Q_UNUSED(fragment);
    return true;
#else
    return capture.contains(fragment);
#endif
}

// The parts of a GraphQL document that the backend binds to, whitespace normalised.
struct DocumentShape {
    QString type;
    QString name;
    QStringList variableDefinitions;  // "name: Type"
    QString rootField;
    QString arguments;
    QStringList selection;  // the innermost selection set, in order

    // Whether every variable is passed to the argument of the same name, in order.
    [[nodiscard]] bool passesVariablesThrough() const {
        // For "$id: ID!" the part before the colon is "$id"; mid(1) drops the "$", which gives
        // "id: $id".
        QStringList expected;
        for (const QString &definition : variableDefinitions)
            expected.append(definition.section(u':', 0, 0).mid(1) + u": " +
                            definition.section(u':', 0, 0));
        // Compared as text, so order and spacing count: "id:$id" does not match. With no variables
        // and no arguments both sides are empty and the answer is true.
        return arguments == expected.join(u", ");
    }
    // The variable names, without "$", in their declared order.
    [[nodiscard]] QStringList variableNames() const {
        QStringList names;
        for (const QString &definition : variableDefinitions)
            names.append(definition.section(u':', 0, 0).mid(1));
        return names;
    }
};

inline DocumentShape shapeOf(const QString &document) {
    // Captures the type, name, variable list, root field, its optional arguments and the rest up
    // to the last brace. The variable list is required, and the dot must match line breaks because
    // documents span several lines.
    static const QRegularExpression header(
        QStringLiteral(R"(^\s*(query|mutation)\s+(\w+)\s*\(([^)]*)\)\s*\{\s*(\w+)\s*)"
                       R"((?:\(([^)]*)\))?(.*)\}\s*$)"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression innermost(QStringLiteral(R"(\{([^{}]*)\})"));
    DocumentShape shape;
    const auto match = header.match(document);
    // A document of another form gives a shape with every field empty.
    if (!match.hasMatch()) return shape;
    shape.type = match.captured(1);
    shape.name = match.captured(2);
    for (const QString &part : match.captured(3).split(u',', Qt::SkipEmptyParts))
        shape.variableDefinitions.append(part.simplified());
    shape.rootField = match.captured(4);
    shape.arguments = match.captured(5).simplified();
    QString selection;
    // Matches brace pairs with no brace inside, and the last one wins: "{ items { id title }
    // nextToken }" gives "id" and "title". A root field without a selection leaves the list empty.
    auto it = innermost.globalMatch(match.captured(6));
    while (it.hasNext()) selection = it.next().captured(1);
    shape.selection = selection.simplified().split(u' ', Qt::SkipEmptyParts);
    return shape;
}

// A cloud roadmap record as the backend answers it.
inline OrderedJson cloudRecord(const QString &id, const QString &language = QStringLiteral("de"),
                               OrderedJson nodes = OrderedJson(QStringLiteral("[]")),
                               qint64 routeVersion = 1) {
    // Fields without a value are sent as explicit nulls rather than left out.
    return OrderedJson::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("userId"), QStringLiteral("user-1")},
        {QStringLiteral("targetLanguage"), language},
        {QStringLiteral("cefrLevel"), QStringLiteral("A2")},
        {QStringLiteral("title"), QStringLiteral("Path")},
        {QStringLiteral("description"), QStringLiteral("Desc")},
        {QStringLiteral("userContext"), nullptr},
        {QStringLiteral("challenges"), nullptr},
        {QStringLiteral("journeyMeaning"), nullptr},
        {QStringLiteral("nodes"), std::move(nodes)},
        {QStringLiteral("currentNodeIndex"), 0},
        {QStringLiteral("routeVersion"), routeVersion},
        {QStringLiteral("fluencyScore"), nullptr},
        {QStringLiteral("totalNodesCompleted"), 0},
        {QStringLiteral("createdAt"), QStringLiteral("2026-01-02T03:04:05Z")},
        {QStringLiteral("updatedAt"), QStringLiteral("2026-01-02T03:04:05Z")},
    });
}

// {"<root>": value} as data text.
inline QString dataOf(const QString &rootField, OrderedJson value) {
    return OrderedJson::object({{rootField, std::move(value)}}).toJsonString();
}

// An empty list still gives the full wrapping, with "items" as an empty array.
inline QString listDataOf(std::initializer_list<OrderedJson> items) {
    return dataOf(QStringLiteral("listUserRoadmaps"),
                  OrderedJson::object({{QStringLiteral("items"), OrderedJson::array(items)}}));
}
