#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "support/fake_clock.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"

namespace shelvora::testing {
namespace {

// The schema and every row of the store, table by table.
std::string wholeStore(SqliteDatabase& store) {
    return store.withConnection([](sqlite::Connection& db) {
        std::string text;
        for (const auto& entry : db.query("SELECT type, name, sql FROM sqlite_master ORDER BY type, name")) {
            text += entry.dump() + "\n";
        }
        for (const auto& table :
             db.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                      "AND sql NOT LIKE 'CREATE VIRTUAL TABLE%' ORDER BY name")) {
            const std::string name = table.at("name").get<std::string>();
            // Sorted as text: some tables have no rowid to order by.
            std::vector<std::string> rows;
            for (auto row : db.query("SELECT * FROM " + sqlite::quoteIdentifier(name))) {
                // The one row a migration stamps with the wall clock rather than the store's.
                if (name == "collection_accession_settings") {
                    row.erase("created_at");
                    row.erase("updated_at");
                }
                rows.push_back(name + ": " + row.dump() + "\n");
            }
            std::sort(rows.begin(), rows.end());
            for (const auto& row : rows) text += row;
        }
        return text;
    });
}

std::string storeMadeBy(const std::filesystem::path& file, bool seeded, const std::shared_ptr<const Clock>& clock) {
    if (seeded) seedMigratedStore(file, kKeyA, clock);
    auto options = storeOptions(file, std::make_shared<FixedKeyProvider>(kKeyA));
    options.clock = clock;
    SqliteDatabase store(std::move(options));
    store.init();
    return wholeStore(store);
}

TEST(MigratedStoreTemplate, ASeededStoreHoldsWhatAStoreMigratedInPlaceHolds) {
    IsolatedDataFolder data;
    const auto clock = std::make_shared<FakeClock>();
    const std::string inPlace = storeMadeBy(data.root() / "a" / "s.sqlite", false, clock);
    EXPECT_EQ(storeMadeBy(data.root() / "b" / "s.sqlite", true, clock), inPlace);
    // A second seed of the same clock reading comes from the same template.
    EXPECT_EQ(storeMadeBy(data.root() / "c" / "s.sqlite", true, clock), inPlace);
    // Another reading gets a template of its own, so the migrations' bookkeeping shows that time.
    clock->advance(std::chrono::hours(24));
    EXPECT_EQ(storeMadeBy(data.root() / "d" / "s.sqlite", true, clock),
              storeMadeBy(data.root() / "e" / "s.sqlite", false, clock));
}

}  // namespace
}  // namespace shelvora::testing
