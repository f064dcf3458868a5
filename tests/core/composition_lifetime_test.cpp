#include "core/composition_lifetime.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// What a pending wait looks like to the composition: a hook that touches its own object.
struct Waiter final {
    explicit Waiter(CompositionLifetime &composition)
        : released(composition.onRelease([this] { ++woken; })) {}
    int woken = 0;
    CompositionLifetime::Subscription released;
};

}  // namespace

// Waking one wait may free another (a request scope's abort resumes a chain that drops its
// sleeper), drop its own subscription, or start a new wait: the freed one's hook must not run,
// or it touches a freed object - the sanitizers name it - and a hook given during the release
// is not kept. Hooks still in place all run once, whether released or destroyed.
TEST(CompositionLifetime, HooksThatDropOrAddSubscriptionsWhileReleasing) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "composition destroyed" : "composition released");
        auto composition = std::make_unique<CompositionLifetime>();
        CompositionLifetime *const raw = composition.get();
        std::unique_ptr<Waiter> dropped;
        const CompositionLifetime::Subscription dropper =
            composition->onRelease([&dropped] { dropped.reset(); });
        dropped = std::make_unique<Waiter>(*composition);
        auto own = std::make_unique<CompositionLifetime::Subscription>();
        *own = composition->onRelease([&own] { own.reset(); });
        bool addedRan = false;
        std::optional<CompositionLifetime::Subscription> added;
        const CompositionLifetime::Subscription adder = composition->onRelease(
            [raw, &added, &addedRan] { added = raw->onRelease([&addedRan] { addedRan = true; }); });
        Waiter kept(*composition);

        if (destroy) {
            composition.reset();
        } else {
            composition->release();
            composition->release();
            EXPECT_TRUE(composition->isReleased());
            Waiter late(*composition);
            composition->release();
            EXPECT_EQ(late.woken, 0);
        }
        EXPECT_EQ(dropped, nullptr);
        EXPECT_EQ(own, nullptr);
        EXPECT_TRUE(added.has_value());
        EXPECT_FALSE(addedRan);
        EXPECT_EQ(kept.woken, 1);
    }
}
