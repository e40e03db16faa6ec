#include "core/database/sqlite/hold_paced_batch.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace std::chrono_literals;
using Held = std::chrono::steady_clock::duration;

// Each case: the largest and first sizes, the holds of the batches one after another, and the
// sizes the batches after them take.
TEST(HoldPacedBatch, TheNextBatchShrinksOrGrowsWithTheLastHoldWithinItsBounds) {
    struct Case {
        const char* name;
        std::size_t largest;
        std::size_t first;
        std::vector<Held> held;
        std::vector<std::size_t> sizes;
        std::size_t smallest = 1;
    };
    const std::vector<Case> cases{
        {"a slow batch makes the next smaller in proportion", 1000, 1000, {120ms, 90ms}, {500, 333}},
        {"quick batches grow at most to twice, then to the largest", 1000, 250, {10ms, 10ms, 10ms}, {500, 1000, 1000}},
        {"a batch near the aim grows by as much as it was quicker", 1000, 250, {50ms}, {300}},
        {"a hold too short to measure doubles the batch", 1000, 100, {0ms}, {200}},
        {"a stalled batch leaves batches of one, never none", 1000, 10, {10s, 10s}, {1, 1}},
        {"the first size stays within the bounds", 7, 0, {}, {}},
        {"a stalled batch keeps the smallest size asked for", 1000, 50, {10s, 10s}, {25, 25}, 25},
        {"a first size below the smallest starts at the smallest", 1000, 10, {}, {}, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sqlite::HoldPacedBatch pace(c.largest, c.first, 60ms, c.smallest);
        EXPECT_GE(pace.size(), c.smallest);
        EXPECT_LE(pace.size(), c.largest);
        for (std::size_t i = 0; i < c.held.size(); ++i) {
            pace.held(c.held[i]);
            EXPECT_EQ(pace.size(), c.sizes[i]) << "after batch " << i + 1;
        }
    }
}

// Smoothed, the next size follows the middle cost of the last three batches, so neither one cheap
// batch nor one stalled batch sizes it; and a batch with extra work of its own takes the members
// that fit in the part of the aim it has left.
TEST(HoldPacedBatch, ASmoothedPaceFollowsTheMiddleOfThreeBatchesAndABatchWithLessTimeTakesFewerMembers) {
    using Pace = sqlite::HoldPacedBatch::Pace;
    struct Case {
        const char* name;
        Pace pace;
        std::vector<Held> held;
        std::vector<std::size_t> sizes;
    };
    // Each starts at 100 members, aim 60 ms, at most 1000, at least 25.
    const std::vector<Case> cases{
        {"by the last batch, a cheap batch after one at the aim doubles the next", Pace::lastBatch, {60ms, 30ms}, {100, 200}},
        {"by the last batch, a stall shrinks the next to the smallest", Pace::lastBatch, {60ms, 6s}, {100, 25}},
        {"smoothed, a cheap second batch leaves the size as it was", Pace::smoothed, {60ms, 30ms}, {100, 100}},
        {"smoothed, a dear second batch shrinks the next at once", Pace::smoothed, {60ms, 120ms}, {100, 50}},
        {"smoothed, one cheap batch among three leaves the size", Pace::smoothed, {60ms, 60ms, 30ms}, {100, 100, 100}},
        {"smoothed, one stall among three leaves the size", Pace::smoothed, {60ms, 60ms, 6s}, {100, 100, 100}},
        {"smoothed, two cheap batches in three let it grow", Pace::smoothed, {60ms, 30ms, 30ms}, {100, 100, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sqlite::HoldPacedBatch pace(1000, 100, 60ms, 25, c.pace);
        for (std::size_t i = 0; i < c.held.size(); ++i) {
            pace.held(c.held[i]);
            EXPECT_EQ(pace.size(), c.sizes[i]) << "after batch " << i + 1;
        }
    }

    sqlite::HoldPacedBatch pace(1000, 100, 60ms, 25, Pace::smoothed);
    EXPECT_EQ(pace.sizeWithin(30ms), 100u);  // nothing measured yet
    pace.held(60ms);
    EXPECT_EQ(pace.sizeWithin(30ms), 50u);
    EXPECT_EQ(pace.sizeWithin(5ms), 25u);     // never below the smallest
    EXPECT_EQ(pace.sizeWithin(600ms), 100u);  // nor above the usual size
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
