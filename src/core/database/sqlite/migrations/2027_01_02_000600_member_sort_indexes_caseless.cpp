#include <string>

#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The members list orders names and phones without regard to letter case, which the binary sort
// indexes did not hold: a page of 25 read the whole index of the organization to sort it. Each is
// made again once with its column in the caseless order; one already made so is left.
class MemberSortIndexesCaselessMigration final : public SqliteMigration {
public:
    MemberSortIndexesCaselessMigration()
        : SqliteMigration("2027_01_02_000600_member_sort_indexes_caseless",
                          "Hold the members' name and phone sort indexes in the list's caseless order") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("members")) return;
        for (const auto& statement : members::memberCaselessSortIndexSql()) {
            const std::string name = indexName(statement);
            const auto stored = executor.queryOne("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?", {name});
            if (stored && stored->value("sql", std::string()).find("COLLATE NOCASE") != std::string::npos) continue;
            executor.execute("DROP INDEX IF EXISTS " + name);
            executor.execute(statement);
        }
    }

private:
    // "CREATE INDEX IF NOT EXISTS <name> ON ...": the word before " ON ".
    static std::string indexName(const std::string& statement) {
        const auto on = statement.find(" ON ");
        const auto start = statement.rfind(' ', on - 1) + 1;
        return statement.substr(start, on - start);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberSortIndexesCaselessMigration)

}  // namespace shelvora::migrations
