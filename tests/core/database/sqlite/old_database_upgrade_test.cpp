#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/sqlite_migration_registry.h"
#include "store_test_support.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

using Schema = std::map<std::string, std::set<std::string>>;  // table -> columns

Schema schemaOf(SqliteDatabase& store) {
    return store.withConnection([](sqlite::Connection& db) {
        Schema schema;
        for (const auto& row : db.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")) {
            const auto table = row["name"].get<std::string>();
            const auto columns = db.columnNames(table);
            schema[table] = std::set<std::string>(columns.begin(), columns.end());
        }
        return schema;
    });
}

std::set<std::string> indexNamesOf(SqliteDatabase& store) {
    return store.withConnection([](sqlite::Connection& db) {
        std::set<std::string> names;
        for (const auto& row : db.query("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")) {
            names.insert(row["name"].get<std::string>());
        }
        return names;
    });
}

// A database as the earliest builds left it: stored version 2, a handful of narrow tables with
// rows, no migration bookkeeping, not yet encrypted.
void writeEarlyDatabase(const std::filesystem::path& file) {
    auto db = sqlite::Connection::open(file);
    db.execute(
        "CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, designation TEXT, email TEXT, "
        "phone TEXT, password TEXT);"
        "CREATE TABLE library_info (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, address TEXT, website TEXT, "
        "country TEXT, currency_name TEXT, currency_symbol TEXT);"
        "CREATE TABLE app_settings (key TEXT PRIMARY KEY, value TEXT);"
        "INSERT INTO users (name, email, password) VALUES ('Admin', 'admin@example.org', 'hash');"
        "INSERT INTO library_info (name) VALUES ('Old Library');"
        "PRAGMA user_version = 2;");
}

TEST(OldDatabaseUpgrade, EarlyDatabaseReachesTheSameSchemaAsAFreshOne) {
    IsolatedDataFolder folder;
    const auto freshFile = folder.root() / "fresh.sqlite";
    const auto oldFile = folder.root() / "old.sqlite";
    writeEarlyDatabase(oldFile);

    SqliteDatabase fresh(storeOptions(freshFile, std::make_shared<FixedKeyProvider>(kKeyA)));
    fresh.init();
    SqliteDatabase upgraded(storeOptions(oldFile, std::make_shared<FixedKeyProvider>(kKeyA)));
    upgraded.init();

    const Schema freshSchema = schemaOf(fresh);
    const Schema upgradedSchema = schemaOf(upgraded);
    for (const auto& [table, columns] : freshSchema) {
        ASSERT_TRUE(upgradedSchema.count(table)) << "missing table " << table;
        for (const auto& column : columns) {
            EXPECT_TRUE(upgradedSchema.at(table).count(column)) << "missing column " << table << "." << column;
        }
    }
    const auto freshIndexes = indexNamesOf(fresh);
    const auto upgradedIndexes = indexNamesOf(upgraded);
    for (const auto& index : freshIndexes) {
        EXPECT_TRUE(upgradedIndexes.count(index)) << "missing index " << index;
    }

    upgraded.withConnection([](sqlite::Connection& db) {
        EXPECT_EQ(db.queryValue("SELECT count(*) FROM migrations")->toJson(),
                  static_cast<long long>(SqliteMigrationRegistry::all().size()));
        EXPECT_EQ(db.queryValue("SELECT email FROM users WHERE name = 'Admin'")->toJson(), "admin@example.org");
        EXPECT_EQ(db.queryValue("PRAGMA integrity_check")->toJson(), "ok");
    });
    // The early file was plain; it is now encrypted with the installation key.
    auto plain = sqlite::Connection::open(oldFile);
    EXPECT_FALSE(plain.isReadable());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
