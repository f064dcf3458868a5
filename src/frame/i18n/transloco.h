#pragma once

#include <QAnyStringView>
#include <QObject>
#include <QString>
#include <memory>

#include "frame/i18n/app_localizations.h"

// The lookup every screen uses. A language switch publishes the new table; every view that
// shows translated text listens to `changed` and shows it again in place.
namespace Transloco {

// The key's text in the interface language with the named values filled in; the key itself
// when no table is in force or the table lacks the key. Never fails.
[[nodiscard]] QString tr(QAnyStringView key, const NamedArgs &namedArgs = {});

// Marks a key held in a state or a table so the key check finds it; answers the key.
[[nodiscard]] inline QString key(QAnyStringView key) { return key.toString(); }

// Shows the key's text in a property of target ("text", "toolTip", "accessibleName", ...) now
// and again after every change of the table in force, for as long as target lives.
void bind(QObject *target, const char *property, QString key, NamedArgs namedArgs = {});

// The table in force, or none before one is set.
[[nodiscard]] std::shared_ptr<const AppLocalizations> current();
void setCurrent(std::shared_ptr<const AppLocalizations> table);

// Announces every change of the table in force.
class Notifier final : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] static Notifier &instance();
Q_SIGNALS:
    void changed();
};

}  // namespace Transloco
