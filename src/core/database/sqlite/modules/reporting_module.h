#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/reporting/report_run_log.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {

class SqliteDatabase;

// Local report access and the run log (db.reporting()): whether a person may view, export or save
// a module's reports and on which libraries (see reporting/report_access.h), and one report_runs
// row per run. The checks that take a connection run inside the caller's lock or transaction.
class ReportingModule {
public:
    explicit ReportingModule(SqliteDatabase& database);

    bool isLocalReportAdministrator(sqlite::Connection& db, const std::string& userId);
    void assertLocalReportPermission(sqlite::Connection& db, const std::string& tenantId, const std::string& userId,
                                     std::string_view module, std::string_view action);
    std::vector<std::string> allowedReportLibraries(sqlite::Connection& db, const std::string& tenantId,
                                                    const std::string& userId,
                                                    const std::optional<std::string>& libraryId = std::nullopt);
    static std::vector<std::string> exactLocalReportLibraries(const nlohmann::ordered_json& libraryIds,
                                                              const std::vector<std::string>& allowed);

    // Passes, writing nothing, when the person may export the module's reports for exactly these
    // libraries; the scheduled reports check a schedule's owner and recipients with it.
    void assertLocalReportExportAccess(const std::string& tenantId, const std::string& userId, std::string_view module,
                                       const nlohmann::ordered_json& libraryIds);

    // Appends the run's row (time from the store's clock), then raises the change counter. A failed
    // insert is not caught: callers log a run after it has finished or failed.
    void recordLocalReportRun(const ReportRunEntry& entry);

private:
    SqliteDatabase& _database;
};

}  // namespace shelvora
