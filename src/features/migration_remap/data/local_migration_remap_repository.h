#pragma once

#include <string>

#include "features/migration_remap/data/migration_remap_repository.h"

namespace shelvora {

class SqliteDatabase;

// The remap actions run in-process against the local store for one organization, library and
// acting staff member; those three always come from here, never from the caller's payload.
// Store codes reach the caller without their "remap_" prefix.
class LocalMigrationRemapRepository final : public MigrationRemapRepository {
public:
    LocalMigrationRemapRepository(SqliteDatabase& database, std::string tenantId, std::string libraryId,
                                  std::string actorId);

    Json execute(const std::string& action, const Json& payload) override;

    const std::string& tenantId() const { return _tenantId; }
    const std::string& libraryId() const { return _libraryId; }
    const std::string& actorId() const { return _actorId; }

private:
    SqliteDatabase& _database;
    std::string _tenantId;
    std::string _libraryId;
    std::string _actorId;
};

}  // namespace shelvora
