// The date parser: any text is refused or read, and every value it reads is written in a
// form that reads back as the same value.
#include "core/date_time.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    const std::optional<DateTime> parsed = DateTime::parse(text);
    if (!parsed) return 0;
    const QString written = parsed->toIso8601();
    const std::optional<DateTime> again = DateTime::parse(written);
    FUZZ_EXPECT(again.has_value());
    FUZZ_EXPECT(*again == *parsed);
    FUZZ_EXPECT(DateTime::parse(parsed->toUtcSecondsText()).has_value());
    (void)parsed->toLocalDateText();
    return 0;
}
