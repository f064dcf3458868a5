// The safe path helper: every encoded name is one safe component, different texts never
// share a name, and nothing joined to a folder leaves it.
#include "core/safe_path.h"
#include "fuzz/fuzz_support.h"

namespace {

// Raw UTF-16 units, so lone surrogates and every other malformed text are reached.
QString unitsOf(const uint8_t *data, size_t size) {
    return QString(reinterpret_cast<const QChar *>(data), static_cast<qsizetype>(size / 2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const size_t half = (size / 4) * 2;
    const QString first = unitsOf(data, half);
    const QString second = unitsOf(data + half, size - half);
    const QString folder = QStringLiteral("/tmp/vamu-fuzz");
    for (const QString &text : {first, second}) {
        const QString name = SafePath::encodeComponent(text);
        FUZZ_EXPECT(SafePath::isSafeComponent(name));
        FUZZ_EXPECT(name.size() <= SafePath::kMaxComponentLength);
        const auto joined = SafePath::childPath(folder, name);
        FUZZ_EXPECT(joined.has_value());
        if (const auto raw = SafePath::childPath(folder, text))
            FUZZ_EXPECT(raw->startsWith(folder + u'/') && raw->size() > folder.size() + 1);
    }
    if (first != second)
        FUZZ_EXPECT(SafePath::encodeComponent(first) != SafePath::encodeComponent(second));
    return 0;
}
