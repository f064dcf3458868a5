// The GraphQL answer guard: any answer body is refused with a typed failure or yields its
// data, and reading a root field of that data never does more than refuse.
#include "core/exceptions.h"
#include "data/graphql/graphql_response_guard.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    GraphQLResponse response;
    try {
        response = GraphQLResponse::fromBody(fuzzBytes(data, size));
    } catch (const FormatException &) {
        return 0;
    }
    for (const GraphQLError &error : response.errors) (void)error.kind();
    (void)response.dataText();
    try {
        const QJsonValue root =
            GraphQLResponseGuard::rootFieldOrThrow(response, QStringLiteral("label"), u"root");
        FUZZ_EXPECT(response.errors.isEmpty() && response.data.has_value());
        (void)root;
    } catch (const GraphQLException &failure) {
        FUZZ_EXPECT(response.errors.isEmpty() ==
                    (failure.kind() == GraphQLFailureKind::MissingData));
        FUZZ_EXPECT(failure.message().startsWith(u"label "));
    } catch (const FormatException &) {
        FUZZ_EXPECT(response.data && !response.data->isObject());
    }
    return 0;
}
