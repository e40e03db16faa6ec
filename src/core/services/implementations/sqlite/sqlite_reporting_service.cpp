#include "core/services/implementations/sqlite/sqlite_reporting_service.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <utility>

#include "core/database/sqlite/modules/reporting/report_access.h"
#include "core/database/sqlite/modules/reporting/report_runner.h"
#include "core/database/sqlite/modules/reporting_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/reports/report_export_handoff.h"
#include "core/reports/report_export_progress.h"
#include "core/reports/report_export_stream.h"
#include "core/utils/support_logger.h"

namespace shelvora {

namespace sqlite_reporting_service_detail {
namespace {

constexpr const char* kReportingSource = "SqliteReportingService";

using Map = ReportingService::Map;

std::vector<Map> listOf(const Map& list) {
    std::vector<Map> items;
    if (list.is_array()) items.assign(list.begin(), list.end());
    return items;
}

// The request as the screens sent it, without the runner's own switches: a caller cannot turn
// off the run log or pick its permission level.
Map plainRequest(const Map& request) {
    Map copy = request.is_object() ? request : Map::object();
    copy.erase("_defer_audit");
    copy.erase("_action");
    return copy;
}

std::string exportFormat(const Map& request) {
    const auto format = request.is_object() ? request.find("format") : request.end();
    if (request.is_object() && format != request.end() && format->is_string() &&
        ReportRunner::isExportFormat(format->get<std::string>())) {
        return format->get<std::string>();
    }
    return "excel";
}

// The runner's request of an export: every row of the run, up to the export's limit, in one page.
Map exportRun(const Map& request, const std::string& format) {
    Map run = plainRequest(request);
    run["_action"] = format;
    run["_defer_audit"] = true;
    run["page"] = 1;
    run["per_page"] = static_cast<long long>(ReportRunner::kMaxExportRows);
    return run;
}

}  // namespace
}  // namespace sqlite_reporting_service_detail

SqliteReportingService::SqliteReportingService(SqliteDatabase& database) : _database(database) {}

std::string SqliteReportingService::actor() const {
    const auto actorId = _database.currentActorId();
    if (!actorId || actorId->empty()) throw StateError(std::string(ReportAccess::kPermissionDenied));
    return *actorId;
}

std::vector<ReportingService::Map> SqliteReportingService::getDefinitions(const std::string& organizationId,
                                                                          const std::string& module) {
    using namespace sqlite_reporting_service_detail;
    return listOf(_database.reporting().getLocalReportDefinitions(organizationId, actor(), module));
}

std::vector<ReportingService::Map> SqliteReportingService::getSavedViews(const std::string& organizationId,
                                                                         const std::string& module) {
    using namespace sqlite_reporting_service_detail;
    return listOf(_database.reporting().getLocalSavedReportViews(organizationId, actor(), module));
}

ReportingService::Map SqliteReportingService::runLogged(const std::string& organizationId, const std::string& module,
                                                        const Map& request, const std::string& action,
                                                        const std::function<void(Map&)>& finish,
                                                        const ReportRunner::RowPages* pages) {
    using namespace sqlite_reporting_service_detail;
    const std::string user = actor();
    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();
    };
    ReportRunEntry entry;
    entry.tenantId = organizationId;
    entry.userId = user;
    entry.module = module;
    entry.reportKey = request.is_object() && request.contains("report_key") && request["report_key"].is_string()
                          ? request["report_key"].get<std::string>()
                          : std::string();
    entry.action = action;
    entry.configuration = request;
    try {
        Map result = _database.reporting().runLocalReport(organizationId, user, module, request, pages);
        const long long total = result["pagination"].value("total", 0LL);
        if (finish) finish(result);
        if (action != "view") {
            entry.durationMs = elapsed();
            entry.rowCount = total;
            _database.reporting().recordLocalReportRunAndUse(entry);
        }
        return result;
    } catch (const std::exception& error) {
        const bool cancelled = dynamic_cast<const ReportExportCancelled*>(&error) != nullptr;
        if (!cancelled) SupportLogger::error(kReportingSource, "run report " + entry.reportKey, error.what());
        entry.durationMs = elapsed();
        entry.outcome = cancelled ? "cancelled" : "failed";
        entry.rowCount = 0;
        try {
            _database.reporting().recordLocalReportRunAndUse(entry);
        } catch (const std::exception& logError) {
            SupportLogger::error(kReportingSource, "log failed report run", logError.what());
        }
        throw;
    }
}

ReportingService::Map SqliteReportingService::runReport(const std::string& organizationId, const std::string& module,
                                                        const Map& request) {
    using namespace sqlite_reporting_service_detail;
    SupportLogger::action(kReportingSource, "runReport");
    // The run logs its own success; a failure is logged by runLogged.
    Map plain = plainRequest(request);
    return runLogged(organizationId, module, plain, "view");
}

ReportingService::Map SqliteReportingService::previewExport(const std::string& organizationId,
                                                            const std::string& module, const Map& request) {
    using namespace sqlite_reporting_service_detail;
    SupportLogger::action(kReportingSource, "previewExport");
    Map run = plainRequest(request);
    run["_action"] = "preview";
    run["_defer_audit"] = true;
    run["page"] = 1;
    run["per_page"] = 50;
    const Map result = runLogged(organizationId, module, run, "preview");
    return ReportExportHandoff::previewModel(request, result, true);
}

std::string SqliteReportingService::exportReport(const std::string& organizationId, const std::string& module,
                                                 const Map& request) {
    using namespace sqlite_reporting_service_detail;
    SupportLogger::action(kReportingSource, "exportReport");
    const std::string format = exportFormat(request);
    const Map run = exportRun(request, format);
    std::string bytes;
    runLogged(organizationId, module, run, format, [&](Map& result) {
        bytes = ReportExportHandoff::generate(ReportExportHandoff::previewModel(request, std::move(result), false), format);
    });
    return bytes;
}

void SqliteReportingService::exportReportToFile(const std::string& organizationId, const std::string& module,
                                                const Map& request, const std::string& path) {
    using namespace sqlite_reporting_service_detail;
    SupportLogger::action(kReportingSource, "exportReportToFile");
    const std::string format = exportFormat(request);
    const Map run = exportRun(request, format);
    // The file is written as the rows are read: no more than a page of them is held at once.
    ReportExportStream stream(request, format, std::filesystem::u8path(path));
    const ReportRunner::RowPages pages{[&](const Map& result) { stream.begin(result); },
                                       [&](Map&& rows) { stream.page(std::move(rows)); }};
    runLogged(organizationId, module, run, format, [&](Map&) { stream.finish(); }, &pages);
}

ReportingService::Map SqliteReportingService::saveView(const std::string& organizationId, const Map& view) {
    SupportLogger::action(sqlite_reporting_service_detail::kReportingSource, "saveView");
    return Map{{"item", _database.reporting().saveLocalReportView(organizationId, actor(), view)}};
}

void SqliteReportingService::deleteView(const std::string& organizationId, const std::string& module,
                                        const std::string& viewId) {
    SupportLogger::action(sqlite_reporting_service_detail::kReportingSource, "deleteView");
    _database.reporting().deleteLocalReportView(organizationId, actor(), module, viewId);
}

void SqliteReportingService::updatePreference(const std::string& organizationId, const std::string& module,
                                              const std::string& reportKey, std::optional<bool> isFavorite,
                                              const std::optional<Map>& preferredConfiguration) {
    SupportLogger::action(sqlite_reporting_service_detail::kReportingSource, "updatePreference");
    _database.reporting().updateLocalReportPreference(organizationId, actor(), module, reportKey, isFavorite,
                                                      preferredConfiguration);
}

}  // namespace shelvora
