/*
 * Loads translation tables from JSON, flattens them to dotted paths and looks texts up in them.
 * Each file is first read by a strict, fast scanner; whatever that refuses goes to Qt's document
 * parser, which alone decides whether the file is bad. Loading lays the language's own texts over
 * the English ones, and forLocale shares the finished tables across the process behind a mutex. A
 * lookup then finds the path and fills in the named values.
 */
#include "frame/i18n/app_localizations.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMutex>
#include <QStringDecoder>
#include <optional>
#include <string_view>

namespace {

QString pathOf(const QString &prefix, const QString &key) {
    return prefix.isEmpty() ? key : prefix + u'.' + key;
}

// A table of nested objects and strings, the shape every shipped table has, read straight
// into dotted paths: several times cheaper than building a document and walking it, and the
// interface waits for this table at start-up. Anything else (numbers, arrays, repeated paths,
// lone surrogates, bad syntax) stops the scan, and the document parser gives the verdict.
class TableScanner final {
public:
    // Keeps pointers into the text without copying it, so the text must outlive the scanner.
    explicit TableScanner(QStringView text) : _at(text.data()), _end(text.data() + text.size()) {}

    std::optional<AppLocalizations::Entries> scan() {
        AppLocalizations::Entries out;
        out.reserve(512);  // a shipped table has about 400 paths
        skipBlanks();
        if (!object(QString(), out, 0)) return std::nullopt;
        skipBlanks();
        // Text after the closing brace, other than blanks, refuses the whole scan.
        if (_at != _end) return std::nullopt;
        return out;
    }

private:
    void skipBlanks() {
        while (_at != _end && (*_at == u' ' || *_at == u'\n' || *_at == u'\r' || *_at == u'\t'))
            ++_at;
    }

    // Blanks before the expected character are skipped, and stay skipped when it does not match.
    // None are skipped after it, so blanks that follow an opening quote remain part of the string.
    bool take(char16_t expected) {
        skipBlanks();
        if (_at == _end || *_at != expected) return false;
        ++_at;
        return true;
    }

    // Reads one object and recurses for nested ones: {"a": {"b": "x"}} stores "x" under "a.b". On
    // failure `out` may be partly filled, which is harmless because scan then discards it.
    bool object(const QString &prefix, AppLocalizations::Entries &out, int depth) {
        // Deeper nesting than any table has is left to the document parser and its limits.
        if (depth > 32 || !take(u'{')) return false;
        skipBlanks();
        if (_at != _end && *_at == u'}') {
            ++_at;
            return true;
        }
        for (;;) {
            QString key;
            if (!take(u'"') || !string(key) || !take(u':')) return false;
            const QString path = pathOf(prefix, key);
            skipBlanks();
            if (_at == _end) return false;
            if (*_at == u'{') {
                if (!object(path, out, depth + 1)) return false;
            } else {
                QString value;
                if (!take(u'"') || !string(value)) return false;
                // Fails on a path already present, be it the same key twice or a key "a.b" beside
                // an object "a" holding "b".
                if (!out.emplace(path, std::move(value)).second) return false;
            }
            skipBlanks();
            if (_at == _end) return false;
            const char16_t next = (_at++)->unicode();
            if (next == u'}') return true;
            // After a comma the loop demands another quoted key, so a trailing comma before the
            // brace is refused.
            if (next != u',') return false;
        }
    }

    // After the opening quote; leaves `_at` after the closing one.
    bool string(QString &out) {
        // Start of the stretch not yet copied. Plain characters only move `_at`; the stretch is
        // appended in one go at an escape or at the closing quote. For ab\nc that means "ab", then
        // a line feed, then "c".
        const QChar *run = _at;
        while (_at != _end) {
            const char16_t c = _at->unicode();
            if (c == u'"') {
                out.append(run, _at - run);
                ++_at;
                return true;
            }
            if (c < 0x20 || QChar::isSurrogate(c)) {
                // Pairs written out are fine; a lone half is left to the document parser.
                if (c < 0x20 || !QChar::isHighSurrogate(c) || _end - _at < 2 ||
                    !_at[1].isLowSurrogate())
                    return false;
                _at += 2;
                continue;
            }
            if (c != u'\\') {
                ++_at;
                continue;
            }
            out.append(run, _at - run);
            if (++_at == _end) return false;
            const char16_t escaped = (_at++)->unicode();
            if (escaped == u'u') {
                if (!unicodeEscape(out)) return false;
            } else {
                // The two strings run in parallel: "n" is at index 5 in the first, and the line
                // feed is at index 5 in the second. An escape added to one needs its meaning at
                // the same index in the other.
                static constexpr std::u16string_view kNames = u"\"\\/bfnrt";
                static constexpr std::u16string_view kMeanings = u"\"\\/\b\f\n\r\t";
                const std::size_t at = kNames.find(escaped);
                if (at == std::u16string_view::npos) return false;
                out.append(QChar(kMeanings[at]));
            }
            run = _at;
        }
        return false;
    }

    // After a backslash and "u": one unit, or a surrogate pair written as two escapes.
    bool unicodeEscape(QString &out) {
        char16_t unit = 0;
        // A low half cannot come first. A high half is appended at once, but the scan fails unless
        // a second escape with a low half follows directly.
        if (!hex(unit) || QChar::isLowSurrogate(unit)) return false;
        out.append(QChar(unit));
        if (!QChar::isHighSurrogate(unit)) return true;
        char16_t low = 0;
        if (_end - _at < 2 || _at[0] != u'\\' || _at[1] != u'u') return false;
        _at += 2;
        if (!hex(low) || !QChar::isLowSurrogate(low)) return false;
        out.append(QChar(low));
        return true;
    }

    // Reads exactly four hex digits into `unit`, which must start at zero: "00e9" gives 14 * 16 +
    // 9 = 233. `_at` moves only when all four are valid.
    bool hex(char16_t &unit) {
        if (_end - _at < 4) return false;
        for (int i = 0; i < 4; ++i) {
            const char16_t c = _at[i].unicode();
            int digit = 0;
            if (c >= u'0' && c <= u'9') {
                digit = c - u'0';
            } else if ((c | 0x20) >= u'a' && (c | 0x20) <= u'f') {
                // Setting bit 0x20 folds capital letters to small ones, so "E" and "e" both give
                // 14.
                digit = (c | 0x20) - u'a' + 10;
            } else {
                return false;
            }
            unit = static_cast<char16_t>(unit * 16 + digit);
        }
        _at += 4;
        return true;
    }

    const QChar *_at;
    const QChar *_end;
};

// A file that cannot be opened and one that holds no JSON object give the same empty result.
std::optional<AppLocalizations::Entries> readTable(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return AppLocalizations::flattenText(file.readAll());
}

// Turns a value that is not an object into text. Arrays end up as "null", just like a real null.
QString valueText(const QJsonValue &value) {
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Double: {
            const double number = value.toDouble();
            const auto whole = static_cast<qint64>(number);
            // Whole numbers are written without a fraction or exponent, so 3.0 becomes "3".
            if (static_cast<double>(whole) == number) return QString::number(whole);
            // Seventeen significant digits identify a double exactly, at the price of texts such
            // as "0.10000000000000001" for 0.1.
            return QString::number(number, 'g', 17);
        }
        default:
            return QStringLiteral("null");
    }
}

// Into either map: a document has each key once, so assigning never replaces a path.
template <typename Map>
void flattenInto(const QJsonObject &object, const QString &prefix, Map &out) {
    // An empty nested object adds no path at all.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString path = pathOf(prefix, it.key());
        if (it.value().isObject()) {
            flattenInto(it.value().toObject(), path, out);
        } else {
            out[path] = valueText(it.value());
        }
    }
}

}  // namespace

AppLocalizations::AppLocalizations(QLocale locale, QString assetRoot)
    : _locale(std::move(locale)), _assetRoot(std::move(assetRoot)) {}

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

std::optional<AppLocalizations::Entries> AppLocalizations::flattenText(QByteArrayView json) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(json);
    if (!decoder.hasError()) {
        // An empty scan result is no verdict on the file; the original bytes are then parsed from
        // the start. A table with a number in it takes that way and still loads.
        if (auto scanned = TableScanner(text).scan()) return scanned;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    Entries entries;
    flattenInto(document.object(), QString(), entries);
    return entries;
}

bool AppLocalizations::isUntranslatedPlaceholder(QStringView value) {
    // "^\s*\[TODO:[A-Z]{2}\]" by hand: every value of a table is checked, at start-up too.
    qsizetype at = 0;
    while (at < value.size() && (value[at] == u' ' || (value[at] >= u'\t' && value[at] <= u'\r')))
        ++at;
    const QStringView rest = value.mid(at);
    const auto capital = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    return rest.size() >= 9 && rest.startsWith(u"[TODO:") && capital(rest[6]) && capital(rest[7]) &&
           rest[8] == u']';
}

// The member table is replaced only once everything has been read, so a failed load leaves the
// earlier contents as they were.
bool AppLocalizations::load() {
    const QDir root(_assetRoot);
    auto english = readTable(root.filePath(assetPathFor(u"en")));
    if (!english) return false;
    const QString languageCode = QLocale::languageToCode(_locale.language(), QLocale::ISO639Part1);
    const QString ownPath = root.filePath(assetPathFor(languageCode));
    if (ownPath == root.filePath(assetPathFor(u"en"))) {
        // English over itself changes nothing.
        _localizedStrings = std::move(*english);
        return true;
    }
    const auto translated = readTable(ownPath);
    // A missing translation fails the load instead of falling back to plain English.
    if (!translated) return false;

    Entries table = std::move(*english);
    for (const auto &[key, value] : *translated) {
        if (!isUntranslatedPlaceholder(value)) table.insert_or_assign(key, value);
    }
    _localizedStrings = std::move(table);
    return true;
}

std::shared_ptr<const AppLocalizations> AppLocalizations::forLocale(const QLocale &locale,
                                                                    const QString &assetRoot) {
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const AppLocalizations>> tables;
    // Only the language counts, not the country: after a request for de_DE, one for de_AT gets the
    // same table, whose locale() still says de_DE.
    const QString cacheKey =
        assetRoot + u'|' + QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
    // Held while the files are read, so two threads asking for the same language never load it
    // twice; the second waits, even if it wants another language.
    const QMutexLocker lock(&mutex);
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
        // The double braces must go first. Otherwise the single form would match inside them, and
        // "{{n}}" with the value 5 would end as "{5}".
        text.replace(u"{{" + name + u"}}", value);
        // Values are inserted as they are, so a value that itself contains "{other}" is filled in
        // by a later argument named "other".
        text.replace(u'{' + name + u'}', value);
    }
    return text;
}

QString AppLocalizations::translate(QAnyStringView key, const NamedArgs &namedArgs) const {
    const QString path = key.toString();
    const auto found = _localizedStrings.find(path);
    // A missing key serves as its own text and still has its arguments filled in.
    QString text = found == _localizedStrings.cend() ? path : found->second;
    if (namedArgs.isEmpty()) return text;
    return fill(std::move(text), namedArgs);
}

bool AppLocalizations::contains(QAnyStringView key) const {
    return _localizedStrings.contains(key.toString());
}
