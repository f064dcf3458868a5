#pragma once

#include <QAnyStringView>
#include <QObject>
#include <QString>
#include <memory>

#include "frame/i18n/app_localizations.h"

// The lookup every screen uses. Screens translate when they are built; a language switch
// publishes the new table and the root rebuilds the view tree (listen to `changed`).
namespace Transloco {

// The key's text in the interface language with the named values filled in; the key itself
// when no table is in force or the table lacks the key. Never fails.
[[nodiscard]] QString tr(QAnyStringView key, const NamedArgs &namedArgs = {});

// Marks a key held in a state or a table so the key check finds it; answers the key.
[[nodiscard]] inline QString key(QAnyStringView key) { return key.toString(); }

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
