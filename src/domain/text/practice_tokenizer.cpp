/*
 * Splits a sentence at white space into tokens, keeping the raw piece beside a reduced form for
 * matching.
 */
#include "domain/text/practice_tokenizer.h"

#include <QRegularExpression>

#include "core/ordered_json.h"
#include "domain/record_text.h"

namespace {

QString normalizedForm(const QString &piece) {
    const QString lower = piece.toLower();
    QString kept;
    kept.reserve(lower.size());
    // Works on whole code points, so letters stored as surrogate pairs survive. "It's" becomes
    // "its"; separate combining marks are dropped.
    for (const char32_t codePoint : lower.toUcs4()) {
        if (QChar::isLetter(codePoint) || QChar::isNumber(codePoint))
            kept.append(QString::fromUcs4(&codePoint, 1));
    }
    return kept;
}

}  // namespace

QString PracticeToken::toString() const {
    std::optional<qint64> shownIndex;
    if (index) shownIndex = static_cast<qint64>(*index);
    return RecordText(u"PracticeToken")
        .field(u"raw", raw)
        .field(u"normalized", normalized)
        .field(u"index", shownIndex)
        .toString();
}

QList<PracticeToken> tokenizePractice(const QString &text) {
    // The Unicode option lets \s match spaces beyond ASCII, such as the ideographic space.
    static const QRegularExpression whiteSpaceRun(QStringLiteral("\\s+"),
                                                  QRegularExpression::UseUnicodePropertiesOption);
    QList<PracticeToken> tokens;
    qsizetype counter = 0;
    for (const QString &piece : text.split(whiteSpaceRun, Qt::SkipEmptyParts)) {
        PracticeToken token{piece, normalizedForm(piece), std::nullopt};
        // The counter advances only for tokens with content: "Hello , world" gets 0, none, 1.
        if (!token.normalized.isEmpty()) token.index = counter++;
        tokens.append(std::move(token));
    }
    return tokens;
}
