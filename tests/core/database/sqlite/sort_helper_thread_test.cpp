#include "core/database/sqlite/sort_helper_thread.h"

#include <string>

#include <gtest/gtest.h>

#include "store_test_support.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;
using sqlite::SortHelperThread;

long long threads(sqlite::Connection& db) { return db.queryValue("PRAGMA threads")->toJson().get<long long>(); }

// The limit is raised for the helper's lifetime and set back; a limit already raised stays.
TEST(SortHelperThreadTest, RaisesTheThreadLimitWhileItLivesOnly) {
    const TemporaryDirectory folder;
    auto db = sqlite::Connection::open(folder.path() / "store.db");
    db.key(kKeyA);
    ASSERT_EQ(threads(db), 0);
    {
        const SortHelperThread helper(db);
        EXPECT_EQ(threads(db), 1);
    }
    EXPECT_EQ(threads(db), 0);
    db.execute("PRAGMA threads = 2");
    {
        const SortHelperThread helper(db);
        EXPECT_EQ(threads(db), 2);
    }
    EXPECT_EQ(threads(db), 2);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
