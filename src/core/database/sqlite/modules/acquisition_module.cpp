#include "core/database/sqlite/modules/acquisition_module.h"

#include "core/database/sqlite/migrations/acquisitions_step.h"
#include "core/database/sqlite/modules/acquisitions/acquisition_commands.h"
#include "core/database/sqlite/modules/acquisitions/acquisition_presentation.h"
#include "core/database/sqlite/modules/acquisitions/acquisition_queries.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora {

AcquisitionModule::AcquisitionModule(SqliteDatabase& database) : _database(database) {}

void AcquisitionModule::ensureTables() {
    const std::uint64_t opening = _database.openings();
    if (opening != 0 && _preparedOpening.load() == opening) return;
    std::lock_guard guard(_prepareMutex);
    _database.withConnection([&](sqlite::Connection& db) {
        if (_preparedOpening.load() == _database.openings()) return;
        migrations::ensureAcquisitionTables(db);
    });
    _database.collectionItems().schema().ensureTables();
    _preparedOpening.store(_database.openings());
}

AcquisitionModule::Json AcquisitionModule::queryAcquisitions(const std::string& resource, const Json& query) {
    ensureTables();
    return _database.withConnection([&](sqlite::Connection& db) {
        const acquisitions::AcqScope scope = acquisitions::acqScope(_database, db, query);
        if (resource == "settings") return Json{{"item", acquisitions::acqSettings(db, scope)}};
        return acquisitions::acqQueryList(db, resource, query, scope, _database.currentActorHolds("accounts.view"));
    });
}

AcquisitionModule::Json AcquisitionModule::getAcquisition(const std::string& resource, const std::string& id,
                                                          const Json& query) {
    ensureTables();
    return _database.withConnection([&](sqlite::Connection& db) {
        const acquisitions::AcqScope scope = acquisitions::acqScope(_database, db, query);
        return Json{{"item", acquisitions::acqPresent(db, resource, acquisitions::acqRow(db, resource, id, scope), true,
                                        _database.currentActorHolds("accounts.view"))}};
    });
}

AcquisitionModule::Json AcquisitionModule::mutateAcquisition(const std::string& resource, const std::string& action,
                                                             const std::optional<std::string>& id,
                                                             const Json& payload) {
    ensureTables();
    return acquisitions::acqMutate(_database, resource, action, id, payload);
}

}  // namespace shelvora
