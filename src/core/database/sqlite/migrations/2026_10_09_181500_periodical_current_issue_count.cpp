#include <map>
#include <string>
#include <vector>

#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/migrations/periodical_issue_count.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

constexpr size_t kHoldingsPerChunk = 200;

std::optional<std::string> optionalText(const sqlite::Row& row, const char* column) {
    const auto& value = row[column];
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

std::string text(const sqlite::Row& row, const char* column) { return optionalText(row, column).value_or(""); }

class PeriodicalCurrentIssueCountMigration final : public SqliteMigration {
public:
    PeriodicalCurrentIssueCountMigration()
        : SqliteMigration("2026_10_09_181500_periodical_current_issue_count",
                          "Cache the current periodical issue copy count for paginated lists") {}

protected:
    void runUp(sqlite::Connection& db) const override {
        if (db.columnNames("library_catalog_copy_summary").empty()) return;
        addMissingColumns(db, "library_catalog_copy_summary",
                          {{"current_periodical_issue_count", "INTEGER DEFAULT 0"}});
        // The recount reads the holdings and their copies; the catalogue store fills the cache
        // itself once it has made those tables.
        if (!db.tableExists("library_catalogs") || !db.tableExists("copies")) return;

        std::vector<std::string> holdings;
        for (const auto& row : db.query(
                 "SELECT summary.library_catalog_id FROM library_catalog_copy_summary summary "
                 "JOIN library_catalogs holding ON holding.id = summary.library_catalog_id "
                 "WHERE LOWER(COALESCE(holding.material_type_key, '')) IN ('journal', 'magazine', 'newspaper', 'periodical') "
                 "ORDER BY summary.library_catalog_id")) {
            holdings.push_back(text(row, "library_catalog_id"));
        }

        sqlite::Statement update(
            db, "UPDATE library_catalog_copy_summary SET current_periodical_issue_count = ? WHERE library_catalog_id = ?");
        for (size_t start = 0; start < holdings.size(); start += kHoldingsPerChunk) {
            std::vector<std::string> ids;
            for (size_t i = start; i < std::min(holdings.size(), start + kHoldingsPerChunk); ++i) {
                if (!holdings[i].empty()) ids.push_back(holdings[i]);
            }
            if (ids.empty()) continue;

            std::string placeholders;
            sqlite::Params params;
            for (const auto& id : ids) {
                placeholders += placeholders.empty() ? "?" : ", ?";
                params.emplace_back(id);
            }
            std::map<std::string, std::vector<PeriodicalIssueCopy>> copiesByHolding;
            for (const auto& row : db.query(
                     "SELECT library_catalog_id, status, copy_metadata_json, created_at FROM copies "
                     "WHERE deleted_at IS NULL AND library_catalog_id IN (" + placeholders + ") "
                     "ORDER BY library_catalog_id, created_at",
                     params)) {
                copiesByHolding[text(row, "library_catalog_id")].push_back(
                    {optionalText(row, "status"), optionalText(row, "copy_metadata_json"), optionalText(row, "created_at")});
            }
            for (const auto& id : ids) {
                const auto found = copiesByHolding.find(id);
                const int count = found == copiesByHolding.end() ? 0 : currentPeriodicalIssueCount(found->second);
                update.bind({count, id});
                update.step();
            }
        }
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(PeriodicalCurrentIssueCountMigration)

}  // namespace shelvora::migrations
