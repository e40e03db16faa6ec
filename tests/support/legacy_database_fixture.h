#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/legacy_migration/legacy_migration_models.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::testing {

// A small plain SQLite file laid out like the previous library program's database, written by
// the test itself: the tables and columns the migration reads, with row builders and the hostile
// variants analysis must survive.
class LegacyDatabaseFixture {
public:
    using Json = nlohmann::ordered_json;

    enum class ImageColumn { imagePath, itemImage, both, none };

    explicit LegacyDatabaseFixture(std::filesystem::path file);

    const std::filesystem::path& file() const { return _file; }
    sqlite::Connection& connection() { return _db; }

    // "borrowerDetails", "borrowerSettings", "issuedItem" and "generalSettings" with a settings row.
    LegacyDatabaseFixture& coreTables();
    // "itemDetails" with the chosen picture column.
    LegacyDatabaseFixture& itemTable(ImageColumn image = ImageColumn::imagePath);
    // "reservationList", "paymentDetails", "lostDamage".
    LegacyDatabaseFixture& historyTables();

    // A table of TEXT columns (names quoted as they stand).
    LegacyDatabaseFixture& table(const std::string& name, const std::vector<std::string>& columns,
                                 bool withoutRowId = false);
    // One row: column to value (strings, numbers, null); the columns must exist.
    LegacyDatabaseFixture& row(const std::string& table, const Json& values);
    LegacyDatabaseFixture& borrower(const std::string& id, const std::string& name);
    LegacyDatabaseFixture& item(const std::string& accession, const std::string& title, const Json& extra = Json::object());
    LegacyDatabaseFixture& issue(const std::string& borrowerId, const std::string& accession);
    LegacyDatabaseFixture& execute(const std::string& sql, const sqlite::Params& params = {});

    // A complete file of the "legacy-core-image-path" layout with a few rows.
    static void writeSample(const std::filesystem::path& file);
    // A file with what a damaged or hostile legacy database may hold: separators and ".." in
    // image values, a cell of `blobBytes` bytes, invalid UTF-8, impossible dates, an auxiliary
    // table without rowid and double quotes in table and column names.
    static void writeHostile(const std::filesystem::path& file, std::int64_t blobBytes);

    // The session facts the readers and converters use, read from the file's own schema.
    static legacy_migration::LegacyMigrationSession sessionOf(sqlite::Connection& db);
    legacy_migration::LegacyMigrationSession session() { return sessionOf(_db); }
    // The analysis of a closed file as its working copy (run "run-1"), findings and all.
    static legacy_migration::LegacyMigrationSession analyzeCopy(const std::filesystem::path& file);

    void close() { _db.close(); }

private:
    std::filesystem::path _file;
    sqlite::Connection _db;
};

}  // namespace shelvora::testing
