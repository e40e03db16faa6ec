#include "core/database/sqlite/modules/reporting_module.h"

#include "core/database/sqlite/modules/reporting/report_access.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/clock.h"

namespace shelvora {

ReportingModule::ReportingModule(SqliteDatabase& database) : _database(database) {}

bool ReportingModule::isLocalReportAdministrator(sqlite::Connection& db, const std::string& userId) {
    return ReportAccess::isLocalReportAdministrator(db, userId);
}

void ReportingModule::assertLocalReportPermission(sqlite::Connection& db, const std::string& tenantId,
                                                  const std::string& userId, std::string_view module,
                                                  std::string_view action) {
    ReportAccess::assertLocalReportPermission(db, tenantId, userId, module, action);
}

std::vector<std::string> ReportingModule::allowedReportLibraries(sqlite::Connection& db, const std::string& tenantId,
                                                                 const std::string& userId,
                                                                 const std::optional<std::string>& libraryId) {
    return ReportAccess::allowedReportLibraries(db, tenantId, userId, libraryId);
}

std::vector<std::string> ReportingModule::exactLocalReportLibraries(const nlohmann::ordered_json& libraryIds,
                                                                    const std::vector<std::string>& allowed) {
    return ReportAccess::exactLocalReportLibraries(libraryIds, allowed);
}

void ReportingModule::assertLocalReportExportAccess(const std::string& tenantId, const std::string& userId,
                                                    std::string_view module,
                                                    const nlohmann::ordered_json& libraryIds) {
    _database.withConnection([&](sqlite::Connection& db) {
        ReportAccess::assertLocalReportPermission(db, tenantId, userId, module, "export");
        ReportAccess::exactLocalReportLibraries(libraryIds,
                                                ReportAccess::allowedReportLibraries(db, tenantId, userId));
    });
}

void ReportingModule::recordLocalReportRun(const ReportRunEntry& entry) {
    const SystemTime now = _database.clock().now();
    _database.withConnection([&](sqlite::Connection& db) { ReportRunLog::insert(db, entry, now); });
    _database.markAsDirty();
}

}  // namespace shelvora
