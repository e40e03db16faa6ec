#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/utils/iso_time.h"
#include "support/fake_clock.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

// 2031-03-04T03:26:07.089Z: nowhere near the day the tests run.
const std::chrono::system_clock::time_point kPinned{std::chrono::milliseconds(1930361167089)};

// Every stamp the migrations write when they make a store is the store's clock's instant, not the
// machine's.
TEST(MigrationClock, AStoreMadeWithAPinnedClockStampsOnlyThatInstant) {
    IsolatedDataFolder folder;
    auto options = storeOptions(folder.root() / "store" / "s.sqlite", std::make_shared<FixedKeyProvider>(kKeyA));
    options.clock = std::make_shared<FakeClock>(kPinned);
    SqliteDatabase store(std::move(options));
    store.init();
    const std::string pinned = formatUtcIsoTime(kPinned);
    store.withConnection([&](sqlite::Connection& db) {
        for (const auto& row : db.query("SELECT id, applied_at FROM migrations")) {
            EXPECT_EQ(row["applied_at"], toEpochMilliseconds(kPinned)) << row["id"];
        }
        const auto settings = db.query("SELECT created_at, updated_at FROM collection_accession_settings");
        ASSERT_FALSE(settings.empty());
        for (const auto& row : settings) {
            EXPECT_EQ(row["created_at"], pinned);
            EXPECT_EQ(row["updated_at"], pinned);
        }
        for (const char* table : {"tenants", "member_type_fields", "library_locations"}) {
            if (!db.tableExists(table)) continue;
            for (const auto& row : db.query(std::string("SELECT created_at FROM ") + table)) {
                EXPECT_EQ(row["created_at"], pinned) << table;
            }
        }
    });
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
