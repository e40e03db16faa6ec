#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/reporting/report_run_log.h"
#include "core/database/sqlite/modules/reporting/report_runner.h"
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

    // Runs a report of the module for the person (see reporting/report_runner.h) and, unless the
    // request carries "_defer_audit" true, logs the run and counts its use.
    // With `pages`, an export's rows are handed there page by page instead of answered.
    nlohmann::ordered_json runLocalReport(const std::string& tenantId, const std::string& userId,
                                          const std::string& module, const nlohmann::ordered_json& request,
                                          const ReportRunner::RowPages* pages = nullptr);
    // Logs a run that the caller timed itself and, when it succeeded, counts its use.
    void recordLocalReportRunAndUse(const ReportRunEntry& entry);

    // Definitions, saved views and preferences (see reporting/report_preferences.h).
    nlohmann::ordered_json getLocalReportDefinitions(const std::string& tenantId, const std::string& userId,
                                                     const std::string& module);
    nlohmann::ordered_json getLocalSavedReportViews(const std::string& tenantId, const std::string& userId,
                                                    const std::string& module);
    nlohmann::ordered_json saveLocalReportView(const std::string& tenantId, const std::string& userId,
                                               const nlohmann::ordered_json& view);
    void deleteLocalReportView(const std::string& tenantId, const std::string& userId, const std::string& module,
                               const std::string& viewId);
    void updateLocalReportPreference(const std::string& tenantId, const std::string& userId, const std::string& module,
                                     const std::string& reportKey, std::optional<bool> isFavorite,
                                     const std::optional<nlohmann::ordered_json>& preferredConfiguration);

private:
    SqliteDatabase& _database;
};

}  // namespace shelvora
