/*
 * Keeps one shared table for the process and a single notifier that announces when it is replaced.
 * Properties set through bind() look their text up again on that signal.
 */
#include "frame/i18n/transloco.h"

namespace {
// Set and read on the UI thread only.
std::shared_ptr<const AppLocalizations> gCurrent;
}  // namespace

QString Transloco::tr(QAnyStringView key, const NamedArgs &namedArgs) {
    if (!gCurrent) return key.toString();
    return gCurrent->translate(key, namedArgs);
}

void Transloco::bind(QObject *target, const char *property, QString key, NamedArgs namedArgs) {
    auto apply = [target, name = QByteArray(property), key = std::move(key),
                  args = std::move(namedArgs)] {
        target->setProperty(name.constData(), tr(key, args));
    };
    // Runs before the connect, which moves apply away.
    apply();
    QObject::connect(&Notifier::instance(), &Notifier::changed, target, std::move(apply));
}

std::shared_ptr<const AppLocalizations> Transloco::current() { return gCurrent; }

void Transloco::setCurrent(std::shared_ptr<const AppLocalizations> table) {
    // Compares pointers, so setting the table already in force announces nothing, while a new
    // object with equal texts does.
    if (table == gCurrent) return;
    gCurrent = std::move(table);
    Q_EMIT Notifier::instance().changed();
}

Transloco::Notifier &Transloco::Notifier::instance() {
    static Notifier notifier;
    return notifier;
}

#include "moc_transloco.cpp"
