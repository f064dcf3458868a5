/*
 * Loads interface texts from JSON files and answers them by dotted key. English is the base and
 * the locale's own file is laid over it, leaving out values still marked as untranslated. A key
 * missing from the translation therefore gives English, and one missing from both gives the key
 * itself. Loaded tables are shared for the whole process as read-only objects, one per asset root
 * and language.
 */
#include "app/i18n/app_localizations.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMutex>
#include <optional>

namespace {

// A missing file, malformed JSON and a document whose top level is an array all give nullopt, and
// callers cannot tell them apart.
std::optional<QJsonObject> readObject(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

QString valueText(const QJsonValue &value) {
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Double: {
            const double number = value.toDouble();
            const auto whole = static_cast<qint64>(number);
            // 3.0 becomes "3", while 2.5 goes on to the next line; 17 significant digits are
            // enough to identify any double exactly.
            if (static_cast<double>(whole) == number) return QString::number(whole);
            return QString::number(number, 'g', 17);
        }
        default:
            return QStringLiteral("null");
    }
}

// Nested objects become dotted keys: {"a": {"b": "x"}} gives "a.b" with the value "x". An empty
// prefix marks the top level, and an empty object adds no entry.
void flattenInto(const QJsonObject &object, const QString &prefix, QHash<QString, QString> &out) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString path = prefix.isEmpty() ? it.key() : prefix + u'.' + it.key();
        if (it.value().isObject()) {
            flattenInto(it.value().toObject(), path, out);
        } else {
            out.insert(path, valueText(it.value()));
        }
    }
}

}  // namespace

AppLocalizations::AppLocalizations(QLocale locale, QString assetRoot)
    : _locale(std::move(locale)), _assetRoot(std::move(assetRoot)) {}

// The files for Albanian and Greek do not carry their language codes, so "el" leads to
// res/i18n/gr.json. Other codes are only put in lower case.
QString AppLocalizations::assetCodeFor(QStringView languageCode) {
    const QString code = languageCode.toString().toLower();
    if (code == u"sq") return QStringLiteral("al");
    if (code == u"el") return QStringLiteral("gr");
    return code;
}

QString AppLocalizations::assetPathFor(QStringView languageCode) {
    return u"res/i18n/" + assetCodeFor(languageCode) + u".json";
}

QHash<QString, QString> AppLocalizations::flatten(const QJsonObject &object) {
    QHash<QString, QString> out;
    flattenInto(object, QString(), out);
    return out;
}

bool AppLocalizations::isUntranslatedPlaceholder(QStringView value) {
    // "^\s*\[TODO:[A-Z]{2}\]" by hand: every value of a table is checked, at start-up too.
    qsizetype at = 0;
    // The range from tab to carriage return takes in line feed, vertical tab and form feed as
    // well.
    while (at < value.size() && (value[at] == u' ' || (value[at] >= u'\t' && value[at] <= u'\r')))
        ++at;
    const QStringView rest = value.mid(at);
    const auto capital = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    return rest.size() >= 9 && rest.startsWith(u"[TODO:") && capital(rest[6]) && capital(rest[7]) &&
           rest[8] == u']';
}

// Both files are needed: an unreadable translation fails the load instead of giving plain English.
// _localizedStrings is assigned only on success, so a failed load leaves it as it was.
bool AppLocalizations::load() {
    const QDir root(_assetRoot);
    const auto english = readObject(root.filePath(assetPathFor(u"en")));
    if (!english) return false;
    const QString languageCode = QLocale::languageToCode(_locale.language(), QLocale::ISO639Part1);
    const QString ownPath = root.filePath(assetPathFor(languageCode));
    if (ownPath == root.filePath(assetPathFor(u"en"))) {
        // English over itself changes nothing.
        _localizedStrings = flatten(*english);
        return true;
    }
    const auto own = readObject(ownPath);
    if (!own) return false;

    QHash<QString, QString> table = flatten(*english);
    const QHash<QString, QString> translated = flatten(*own);
    for (auto it = translated.cbegin(); it != translated.cend(); ++it) {
        // A skipped placeholder leaves the English value already in the table under that key.
        if (!isUntranslatedPlaceholder(it.value())) table.insert(it.key(), it.value());
    }
    _localizedStrings = std::move(table);
    return true;
}

std::shared_ptr<const AppLocalizations> AppLocalizations::forLocale(const QLocale &locale,
                                                                    const QString &assetRoot) {
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const AppLocalizations>> tables;
    // Country and script are not part of the key, so de_DE and de_AT share one table, which holds
    // the locale of whoever asked first.
    const QString cacheKey =
        assetRoot + u'|' + QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
    // Held while the files are read, so two threads asking for the same language do not both load
    // it; callers for other languages wait as well.
    const QMutexLocker lock(&mutex);
    // A hit may be a null pointer, left by an earlier failed load, so callers must test the
    // result.
    if (const auto found = tables.constFind(cacheKey); found != tables.cend()) return *found;
    auto table = std::make_shared<AppLocalizations>(locale, assetRoot);
    std::shared_ptr<const AppLocalizations> loaded;
    if (table->load()) loaded = std::move(table);
    // A table that failed stays failed for the process, as a loaded one stays loaded.
    tables.insert(cacheKey, loaded);
    return loaded;
}

QString AppLocalizations::fill(QString text, const NamedArgs &namedArgs) {
    for (const auto &[name, value] : namedArgs.items()) {
        // The double form has to go first: with name = Ann, replacing "{name}" first would turn
        // "{{name}}" into "{Ann}".
        text.replace(u"{{" + name + u"}}", value);
        text.replace(u'{' + name + u'}', value);
    }
    return text;
}

QString AppLocalizations::translate(QAnyStringView key, const NamedArgs &namedArgs) const {
    const QString path = key.toString();
    const auto found = _localizedStrings.constFind(path);
    // An unknown key becomes the text itself, and arguments are filled into it like into any
    // other.
    QString text = found == _localizedStrings.cend() ? path : *found;
    if (namedArgs.isEmpty()) return text;
    return fill(std::move(text), namedArgs);
}

// Also true for a key that only the English file has, since the table is the merged one.
bool AppLocalizations::contains(QAnyStringView key) const {
    return _localizedStrings.contains(key.toString());
}
