#pragma once

#include <QHash>
#include <QJsonObject>
#include <QLocale>
#include <QString>
#include <memory>
#include <optional>
#include <unordered_map>

#include "frame/i18n/named_args.h"

// The translation table of one interface language: English first, then every key the
// language translates (untranslated "[TODO:XX]" placeholders skipped), flattened to dotted paths.
class AppLocalizations final {
public:
    // Where the application's own tables live; tests point a table at a folder of their own.
    static constexpr QStringView kResourceRoot = u":/";

    using Entries = std::unordered_map<QString, QString>;

    explicit AppLocalizations(QLocale locale, QString assetRoot = kResourceRoot.toString());

    // Reads and merges the tables; false when either is missing, unreadable or not an object.
    bool load();

    // The table of the locale, built on the first request and kept for the process; none when
    // it cannot be loaded.
    [[nodiscard]] static std::shared_ptr<const AppLocalizations> forLocale(
        const QLocale &locale, const QString &assetRoot = kResourceRoot.toString());

    // The text of the key with the arguments filled in ("{{name}}", then "{name}"); the key
    // itself when the table lacks it.
    [[nodiscard]] QString translate(QAnyStringView key, const NamedArgs &namedArgs = {}) const;
    [[nodiscard]] bool contains(QAnyStringView key) const;
    [[nodiscard]] const QLocale &locale() const { return _locale; }

    // "al" for Albanian, "gr" for Greek, the lower-case language code otherwise.
    [[nodiscard]] static QString assetCodeFor(QStringView languageCode);
    // "res/i18n/" + asset code + ".json"
    [[nodiscard]] static QString assetPathFor(QStringView languageCode);
    // Member values that are objects become "parent.child" paths; every other value its text.
    [[nodiscard]] static QHash<QString, QString> flatten(const QJsonObject &object);
    // The same for a table's JSON text; none when it is not a JSON object.
    [[nodiscard]] static std::optional<Entries> flattenText(QByteArrayView json);
    [[nodiscard]] static bool isUntranslatedPlaceholder(QStringView value);
    [[nodiscard]] static QString fill(QString text, const NamedArgs &namedArgs);

private:
    QLocale _locale;
    QString _assetRoot;
    Entries _localizedStrings;
};
