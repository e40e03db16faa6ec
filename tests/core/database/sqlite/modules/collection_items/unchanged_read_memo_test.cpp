#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/unchanged_read_memo.h"
#include "support/fake_clock.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::UnchangedReadMemo;
using namespace std::chrono_literals;

// An answer younger than a minute is handed back; one a minute old or more, or dated after the
// clock (the clock was set back), is read again, as a filter may read the clock.
TEST(UnchangedReadMemoTest, ReadsAgainOnlyOnceTheAnswerIsAMinuteOld) {
    struct Case {
        std::chrono::system_clock::duration age;
        bool readAgain;
    };
    for (const auto& [age, readAgain] : std::vector<Case>{
             {0s, false}, {59s, false}, {59999ms, false}, {60s, true}, {61s, true}, {10min, true}, {-1s, true}}) {
        auto clock = std::make_shared<FakeClock>();
        UnchangedReadMemo<int> memo(clock);
        auto db = sqlite::Connection::openInMemory();
        int reads = 0;
        const auto read = [&] { return ++reads; };
        ASSERT_EQ(*memo.get(db, "SELECT 1", {}, read), 1);
        clock->advance(age);
        EXPECT_EQ(*memo.get(db, "SELECT 1", {}, read), readAgain ? 2 : 1) << std::chrono::duration<double>(age).count();
    }
}

// The age counts from the read that stored the answer, not from the last time it was handed out.
TEST(UnchangedReadMemoTest, ReuseDoesNotExtendTheAnswersMinute) {
    auto clock = std::make_shared<FakeClock>();
    UnchangedReadMemo<int> memo(clock);
    auto db = sqlite::Connection::openInMemory();
    db.execute("CREATE TABLE t (x INTEGER)");
    int reads = 0;
    const auto read = [&] { return ++reads; };
    memo.get(db, "SELECT 1", {}, read);
    clock->advance(40s);
    EXPECT_EQ(*memo.get(db, "SELECT 1", {}, read), 1);
    clock->advance(40s);
    EXPECT_EQ(*memo.get(db, "SELECT 1", {}, read), 2);
    clock->advance(30s);
    EXPECT_EQ(*memo.get(db, "SELECT 1", {}, read), 2);
    // Another read or a write through the connection is never answered from the memo.
    EXPECT_EQ(*memo.get(db, "SELECT 2", {}, read), 3);
    db.execute("INSERT INTO t (x) VALUES (1)");
    EXPECT_EQ(*memo.get(db, "SELECT 2", {}, read), 4);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
