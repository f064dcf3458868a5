/*
 * Gives fuzz targets a check that prints the failed condition and aborts whether or not NDEBUG is
 * set, and a conversion of raw input to a QByteArray.
 */
#pragma once

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A broken promise of the code under test: libFuzzer keeps the input that led here.
#define FUZZ_EXPECT(condition)                                                          \
    do {                                                                                \
        if (!(condition)) {                                                             \
            std::fprintf(stderr, "%s:%d: expectation failed: %s\n", __FILE__, __LINE__, \
                         #condition);                                                   \
            std::abort();                                                               \
        }                                                                               \
    } while (false)

inline QByteArray fuzzBytes(const uint8_t *data, size_t size) {
    // The constructor copies the bytes, so the result does not depend on the fuzzer's buffer; size
    // 0 gives an empty array.
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}
