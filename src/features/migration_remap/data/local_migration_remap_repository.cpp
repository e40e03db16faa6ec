#include "features/migration_remap/data/local_migration_remap_repository.h"

#include <string_view>

#include "core/database/sqlite/modules/migration_remap_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/support_logger.h"
#include "features/migration_remap/domain/remap_result_values.h"

namespace shelvora {

namespace {

// Reads that the screens repeat while paging; their successes would only flood the support log.
bool isQuiet(std::string_view action) {
    return action == "eligibility" || action == "source_manifest" || action == "findings" || action == "report";
}

}  // namespace

LocalMigrationRemapRepository::LocalMigrationRemapRepository(SqliteDatabase& database, std::string tenantId,
                                                             std::string libraryId, std::string actorId)
    : _database(database),
      _tenantId(std::move(tenantId)),
      _libraryId(std::move(libraryId)),
      _actorId(std::move(actorId)) {}

MigrationRemapRepository::Json LocalMigrationRemapRepository::execute(const std::string& action,
                                                                      const Json& payload) {
    const bool quiet = isQuiet(action);
    if (!quiet) SupportLogger::action(kLogSource, action + "Start");
    Json scoped = payload.is_object() ? payload : Json::object();
    scoped["tenant_id"] = _tenantId;
    scoped["library_id"] = _libraryId;
    scoped["actor_id"] = _actorId;
    try {
        Json result = _database.migrationRemap().migrationRemap(action, scoped);
        if (!quiet) SupportLogger::action(kLogSource, action + "Success");
        return result;
    } catch (const MigrationRemapException& error) {
        SupportLogger::error(kLogSource, action + "Failed", error.code());
        const std::string code = remap_results::withoutStorePrefix(error.code());
        if (code != error.code()) throw MigrationRemapException(code);
        throw;
    } catch (const std::exception& error) {
        SupportLogger::error(kLogSource, action + "Failed", error.what());
        throw;
    }
}

}  // namespace shelvora
