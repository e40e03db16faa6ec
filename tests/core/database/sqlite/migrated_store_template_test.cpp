#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/schema_reference.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/sqlite_migration_registry.h"
#include "core/database/sqlite/store_test_support.h"
#include "support/fake_clock.h"
#include "support/migrated_store_template.h"
#include "support/shared_schema_reference.h"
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
                // The rows that a migration or a backfill stamps with the wall clock rather than
                // the store's.
                if (name == "collection_accession_settings") {
                    row.erase("created_at");
                    row.erase("updated_at");
                }
                if (name == "app_settings" && row.value("key", "") == "collection_item_adr_backfill_v2") {
                    row.erase("value");
                }
                rows.push_back(name + ": " + row.dump() + "\n");
            }
            std::sort(rows.begin(), rows.end());
            for (const auto& row : rows) text += row;
        }
        return text;
    });
}

// The lines of `text` that `other` lacks, so that a failure names the rows that differ.
std::string linesMissingFrom(const std::string& text, const std::string& other) {
    std::istringstream lines(text);
    std::string missing;
    for (std::string line; std::getline(lines, line);) {
        if (other.find(line + "\n") == std::string::npos) missing += line + "\n";
    }
    return missing;
}

// The store as a fixture sees it after its set-up: seeded from a template of that preparation, or
// made in place by the same steps.
std::string storeMadeBy(const std::filesystem::path& file, bool seeded, const std::shared_ptr<const Clock>& clock,
                        StorePreparation preparation = StorePreparation::migrated) {
    if (seeded) seedMigratedStore(file, kKeyA, clock, preparation);
    auto options = storeOptions(file, std::make_shared<FixedKeyProvider>(kKeyA));
    options.clock = clock;
    SqliteDatabase store(std::move(options));
    store.init();
    if (preparation == StorePreparation::catalogue) {
        store.setCurrentActorContext(true, {}, std::string("local-admin"));
        store.withConnection([&](sqlite::Connection& db) { store.collectionItems().schema().ensureTables(db); });
        EXPECT_TRUE(store.collectionItems().schema().tablesReady());
    }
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

TEST(MigratedStoreTemplate, ACatalogueSeededStoreHoldsWhatTheCatalogueStepMakesInPlace) {
    IsolatedDataFolder data;
    const auto clock = std::make_shared<FakeClock>();
    const auto catalogue = StorePreparation::catalogue;
    const std::string inPlace = storeMadeBy(data.root() / "a" / "s.sqlite", false, clock, catalogue);
    EXPECT_NE(inPlace, storeMadeBy(data.root() / "m" / "s.sqlite", true, clock));
    const std::string seeded = storeMadeBy(data.root() / "b" / "s.sqlite", true, clock, catalogue);
    EXPECT_EQ(linesMissingFrom(inPlace, seeded), "");
    EXPECT_EQ(linesMissingFrom(seeded, inPlace), "");
    EXPECT_EQ(seeded, inPlace);
    clock->advance(std::chrono::hours(24));
    EXPECT_EQ(storeMadeBy(data.root() / "d" / "s.sqlite", true, clock, catalogue),
              storeMadeBy(data.root() / "e" / "s.sqlite", false, clock, catalogue));
}

// A template made while the disk filled up must not be shared: every test copying it would open
// a damaged store for the template's hour.
TEST(MigratedStoreTemplate, OnlyAStoreWholeInItsOneFileIsTakenForATemplate) {
    IsolatedDataFolder data;
    const auto whole = data.root() / "whole" / "s.sqlite";
    seedMigratedStore(whole, kKeyA);
    EXPECT_NO_THROW(requireWholeStoreFile(whole, kKeyA));

    const auto cut = data.root() / "cut.sqlite";
    std::filesystem::copy_file(whole, cut);
    std::filesystem::resize_file(cut, std::filesystem::file_size(whole) / 2);
    EXPECT_THROW(requireWholeStoreFile(cut, kKeyA), std::runtime_error);

    // Pages still in the log are lost with it when the file alone is copied.
    const auto logged = data.root() / "logged.sqlite";
    std::filesystem::copy_file(whole, logged);
    std::ofstream(logged.string() + "-wal", std::ios::binary) << std::string(4096, 'x');
    EXPECT_THROW(requireWholeStoreFile(logged, kKeyA), std::runtime_error);
}

// The restore checks of every test process compare with the reference shared through a file: it
// must be the one a process builds for itself.
TEST(MigratedStoreTemplate, TheSharedSchemaReferenceIsTheOneBuiltInPlace) {
    const auto registered = [] { return SqliteMigrationRegistry::all(); };
    const auto shared = schemaReferenceJson(SchemaReference::of(registered));
    EXPECT_GT(shared.at("objects").size(), 100u);
    EXPECT_EQ(shared, schemaReferenceJson(SchemaReference::build(registered)));
}

}  // namespace
}  // namespace shelvora::testing
