#include <set>

#include "core/database/data_migration_manifest.h"
#include "core/database/sqlite/modules/data_migration/migration_export.h"
#include "data_migration_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using data_migration::isActorColumn;

class DataMigrationAccountReferences : public DataMigrationStoreTest {};

bool namesAnAccount(const std::string& column) {
    const auto endsWith = [&](std::string_view tail) {
        return column.size() >= tail.size() && column.compare(column.size() - tail.size(), tail.size(), tail) == 0;
    };
    return endsWith("_by") || endsWith("user_id") || column == "actor_id";
}

// A column added later that holds an account number but is missing from the table would leave as
// a local number naming nobody, or another account, in the cloud.
TEST_F(DataMigrationAccountReferences, EveryColumnOfATransferTableThatNamesAnAccountIsTranslated) {
    std::set<std::string> tables;
    const auto categories = DataMigrationManifest::categoryTables();
    for (const auto& [category, list] : categories.items()) {
        for (const auto& table : list) tables.insert(table.get<std::string>());
    }
    // Columns the transfer never carries: a migration run leaves with its provenance only.
    const std::set<std::string> neverSent{"legacy_migration_runs.started_by"};
    int checked = 0;
    for (const auto& table : tables) {
        for (const auto& column : rows("SELECT name FROM pragma_table_info(?)", {table})) {
            const std::string name = column["name"];
            if (!namesAnAccount(name) || neverSent.contains(table + "." + name)) continue;
            ++checked;
            EXPECT_TRUE(name == "user_id" || isActorColumn(name)) << table << "." << name;
        }
    }
    EXPECT_GT(checked, 20);
}

TEST_F(DataMigrationAccountReferences, AnAccountNumberLeavesAsItsUuidAndAnUnknownOneAsNothing) {
    const long long staff = addAccount("staff-uuid-7", "staff7@example.org");
    const std::string number = std::to_string(staff);
    const std::vector<std::pair<std::string, std::string>> columns{
        {"account_invoices", "cancelled_by"},        {"account_payments", "received_by"},
        {"account_payments", "reversed_by"},         {"account_donations", "cancelled_by"},
        {"account_expenses", "cancelled_by"},        {"account_transactions", "responsible_by"},
        {"account_transactions", "cancelled_by"},    {"account_documents", "generated_by"},
        {"account_documents", "last_regenerated_by"}, {"account_events", "responsible_by"},
        {"copy_identifiers", "assigned_by"},         {"copy_identifiers", "removed_by"},
        {"visitor_visits", "exited_by"},             {"visitor_visit_audits", "actor_id"},
        {"reading_room_reservations", "cancelled_by"}, {"reading_room_sessions", "ended_by"},
    };
    for (const auto& [table, column] : columns) {
        std::vector<Json> records{Json{{"id", "known"}, {column, number}}, Json{{"id", "unknown"}, {column, "987654"}},
                                  Json{{"id", "named"}, {column, "Karim"}}};
        const auto uuids = store().withConnection(
            [&](sqlite::Connection& db) { return data_migration::accountUuidsFor(db, records); });
        for (auto& record : records) data_migration::exportRecord(table, record, uuids);
        EXPECT_EQ(records[0][column], "staff-uuid-7") << table << "." << column;
        EXPECT_TRUE(records[1][column].is_null()) << table << "." << column;
        // A migrated payment's collector is a name, not an account: it leaves as it is.
        EXPECT_EQ(records[2][column], "Karim") << table << "." << column;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
