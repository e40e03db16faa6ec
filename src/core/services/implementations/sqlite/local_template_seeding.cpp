#include "core/services/implementations/sqlite/local_template_seeding.h"

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/store_access.h"
#include "core/database/sqlite/modules/template_seed_marks.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/models/ordered_json_text.h"

namespace shelvora::LocalTemplateSeeding {

void seedOnce(SqliteDatabase& database, const std::string& tenantId, std::string_view catalogue,
              const std::vector<nlohmann::ordered_json>& rows, const std::vector<LocalTemplateCandidate>& candidates) {
    TemplateSeedMarks::TakenNames taken;
    for (const auto& row : rows) {
        taken.add(orderedJsonText(row, "template_key").value_or(""), orderedJsonText(row, "name").value_or(""),
                  orderedJsonText(row, "code").value_or(""));
    }
    database.executeTransaction([&](sqlite::Connection& db) {
        const std::string organization =
            StoreAccess::requireSessionOrganization(database, db, tenantId, {catalogue});
        TemplateSeedMarks::ensureTable(db);
        const auto given = TemplateSeedMarks::givenKeys(db, organization, catalogue);
        for (const auto& candidate : candidates) {
            if (given.count(candidate.key)) continue;
            if (!taken.holds(candidate.key, candidate.name, candidate.code)) {
                try {
                    // The store's own transaction runs as a savepoint of this one.
                    candidate.create();
                } catch (const sqlite::TransactionAbortedError&) {
                    throw;
                } catch (const std::exception&) {
                    return;
                }
                taken.add(candidate.key, candidate.name, candidate.code);
            }
            TemplateSeedMarks::markGiven(db, organization, catalogue, candidate.key);
        }
    });
}

}  // namespace shelvora::LocalTemplateSeeding
