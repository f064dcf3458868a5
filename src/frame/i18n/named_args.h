/*
 * Collects name and value pairs for a translation from a braced list, a ready list or a map, and
 * keeps them as owned strings in a fixed order.
 */
#pragma once

#include <QAnyStringView>
#include <QList>
#include <QMap>
#include <QString>
#include <initializer_list>
#include <utility>

// The named values of one translation, in the order they are filled in:
// Transloco::tr("add_language.already_learning", {{"language", name}}).
class NamedArgs {
public:
    NamedArgs() = default;
    NamedArgs(std::initializer_list<std::pair<QAnyStringView, QAnyStringView>> args) {
        _args.reserve(static_cast<qsizetype>(args.size()));
        // The views are copied into strings, so the caller's temporaries may end with the call.
        for (const auto &[name, value] : args) _args.append({name.toString(), value.toString()});
    }
    NamedArgs(QList<std::pair<QString, QString>> args) : _args(std::move(args)) {}
    // A map is walked in key order, so its values are filled in alphabetically by name and not as
    // they were inserted.
    NamedArgs(const QMap<QString, QString> &args) {
        for (auto it = args.cbegin(); it != args.cend(); ++it) _args.append({it.key(), it.value()});
    }

    [[nodiscard]] bool isEmpty() const { return _args.isEmpty(); }
    [[nodiscard]] const QList<std::pair<QString, QString>> &items() const { return _args; }

private:
    QList<std::pair<QString, QString>> _args;
};
