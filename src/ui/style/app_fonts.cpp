/*
 * Registers the bundled font files with Qt on first use and builds the fonts that text and icons
 * are drawn with. font() registers before it resolves a weight, because familyForWeight() searches
 * the list of registered families. The interface language is shared state read whenever the
 * fallbacks are listed, so a font built before setInterfaceLanguage() keeps its earlier fallback
 * order.
 */
#include "ui/style/app_fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <cmath>

namespace {

QString gLanguage = QStringLiteral("en");
QStringList gRegistered;

}  // namespace

void AppFonts::ensureRegistered() {
    // The initialiser of a function-local static runs once, even when threads call together; later
    // calls only pass the check.
    static const bool done = [] {
        QSet<QString> families;
        for (const QString &folder : {QStringLiteral(":/res/fonts")}) {
            const QDir dir(folder);
            for (const QString &name :
                 dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf"),
                                QStringLiteral("*.woff"), QStringLiteral("*.woff2")},
                               QDir::Files, QDir::Name)) {
                const int id = QFontDatabase::addApplicationFont(dir.filePath(name));
                // A file Qt cannot load gives -1 and is skipped, so the others still register. The
                // set merges files that share a family.
                if (id < 0) continue;
                for (const QString &family : QFontDatabase::applicationFontFamilies(id))
                    families.insert(family);
            }
        }
        gRegistered = QStringList(families.cbegin(), families.cend());
        // A QSet has no stable order, so sorting makes the list the same from run to run.
        gRegistered.sort();
        return true;
    }();
    Q_UNUSED(done);
}

QStringList AppFonts::registeredFamilies() {
    ensureRegistered();
    return gRegistered;
}

void AppFonts::setInterfaceLanguage(QStringView languageCode) {
    // Lower case because the code is compared as a whole with "ja": "JA" matches, while "ja-JP"
    // keeps the default order.
    gLanguage = languageCode.toString().toLower();
}

QStringList AppFonts::fallbackFamilies() {
    QStringList cjk = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK JP"),
                       QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Noto Sans CJK KR")};
    // Japanese moves to the front and Simplified Chinese to second place, giving JP, SC, TC, KR.
    if (gLanguage == u"ja") cjk.swapItemsAt(0, 1);
    // Arabic first: DejaVu's slanted face has no Arabic letters, so an italic line would fall
    // through to empty boxes; Noto's upright face is slanted by Qt instead.
    return QStringList{QStringLiteral("Noto Sans Arabic"), QStringLiteral("DejaVu Sans")} + cjk +
           QStringList{QStringLiteral("Noto Color Emoji")};
}

namespace {

// Static font files name each weight as a family of its own ("Manrope Medium"); a request for
// that weight uses it when it was registered, so no weight is synthesised from another.
std::pair<QString, int> familyForWeight(const QString &family, int weight) {
    static const QHash<int, QString> suffixes = {{200, QStringLiteral(" ExtraLight")},
                                                 {300, QStringLiteral(" Light")},
                                                 {500, QStringLiteral(" Medium")},
                                                 {600, QStringLiteral(" SemiBold")},
                                                 {800, QStringLiteral(" ExtraBold")}};
    const auto suffix = suffixes.constFind(weight);
    // Weights not in the table, such as 400 and 700, stay with the plain family.
    if (suffix == suffixes.cend()) return {family, weight};
    const QString named = family + *suffix;
    // Manrope at 600 becomes "Manrope SemiBold" at 400, since that face is the regular one of its
    // own family and asking for 600 could embolden it again. If it is not registered, Manrope at
    // 600 is requested.
    if (gRegistered.contains(named)) return {named, 400};
    return {family, weight};
}

}  // namespace

QFont AppFonts::font(const QString &family, int pixelSize, int weight, qreal letterSpacing) {
    ensureRegistered();
    const auto [resolved, resolvedWeight] = familyForWeight(family, weight);
    QFont font;
    font.setFamilies(QStringList{resolved} + fallbackFamilies());
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(resolvedWeight));
    if (letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

int AppFonts::fittingWidth(const QFont &font, const QString &text) {
    // An advance of 41.2 gives 42 and then 43; a whole 41 still gets the spare pixel and gives 42.
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 1;
}

QFont AppFonts::iconFont(int pixelSize) {
    ensureRegistered();
    QFont font(kIcons.toString());
    font.setPixelSize(pixelSize);
    // Without merging, a glyph missing from the icon font is not borrowed from another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}
