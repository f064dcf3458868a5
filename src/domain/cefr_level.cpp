/*
 * Converts CEFR levels to and from text, with one table of lower-case names behind both
 * directions.
 */
#include "domain/cefr_level.h"

namespace {

// Indexed by CefrLevel::Value, so the order must match the enumeration.
constexpr std::array<const char16_t *, 6> kCefrLevelNames = {u"a1", u"a2", u"b1",
                                                             u"b2", u"c1", u"c2"};

}  // namespace

std::optional<CefrLevel> CefrLevel::tryFromLabel(const std::optional<QString> &label) {
    if (!label || label->isEmpty()) return std::nullopt;
    // " b1 " becomes "B1", the form label() returns.
    const QString wanted = label->toUpper().trimmed();
    for (const CefrLevel level : values())
        if (level.label() == wanted) return level;
    return std::nullopt;
}

QString CefrLevel::label() const { return QString::fromUtf16(kCefrLevelNames[_value]).toUpper(); }

QString CefrLevel::toString() const {
    return u"CefrLevel." + QString::fromUtf16(kCefrLevelNames[_value]);
}
