#include "core/database/sqlite/modules/reporting_module.h"

#include <chrono>
#include <optional>
#include <stdexcept>

#include "core/database/sqlite/modules/reporting/report_access.h"
#include "core/database/sqlite/modules/reporting/report_preferences.h"
#include "core/database/sqlite/modules/reporting/report_runner.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/reports/report_export_progress.h"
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

nlohmann::ordered_json ReportingModule::runLocalReport(const std::string& tenantId, const std::string& userId,
                                                       const std::string& module,
                                                       const nlohmann::ordered_json& request,
                                                       const ReportRunner::RowPages* pages) {
    const auto started = std::chrono::steady_clock::now();
    // The catalogue, copy and circulation tables are made by the catalogue store's own step.
    _database.collectionItems().ensureCollectionSchemaForLegacyMigration();
    // An export asked to stop ends before its next read; the reads already made hold no lock.
    const ReportRunner::WithConnection withConnection = [this](const std::function<void(sqlite::Connection&)>& work) {
        report_export_progress::checkpoint();
        _database.withConnection([&](sqlite::Connection& db) { work(db); });
    };
    // An export of a store kept in a file may read its rows on connections of its own.
    std::optional<ReportRunner::RowPages> withReader;
    if (pages && !pages->openReader) {
        if (const auto file = _database.databasePath()) {
            withReader = *pages;
            withReader->openReader = [this, path = *file] {
                sqlite::Connection reader = _database.openPortableDatabase(path, true, true);
                // A key that does not open the file leaves the whole read to the store's connection.
                if (!reader.isReadable()) throw std::runtime_error("The store's file could not be read apart.");
                // A range of the table passes its pages once: a small cache serves.
                reader.execute("PRAGMA cache_size = -2048");
                return reader;
            };
        }
    }
    auto result = ReportRunner::run(withConnection, tenantId, userId, module, request, _database.clock().now(),
                                    withReader ? &*withReader : pages);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    result["generated"]["query_ms"] = elapsed;
    // Another page of a shown run is no new run.
    const bool deferred = (request.is_object() && request.value("_defer_audit", false) == true) ||
                          ReportRunner::isRowsOnly(request);
    if (!deferred) {
        ReportRunEntry entry;
        entry.tenantId = tenantId;
        entry.userId = userId;
        entry.module = module;
        entry.reportKey = result["definition"].value("key", std::string());
        const auto action = request.is_object() ? request.find("_action") : request.end();
        entry.action = request.is_object() && action != request.end() && action->is_string() &&
                               !action->get<std::string>().empty()
                           ? action->get<std::string>()
                           : "view";
        entry.configuration = request.is_object() ? request : nlohmann::ordered_json::object();
        entry.durationMs = elapsed;
        entry.rowCount = result["pagination"].value("total", 0LL);
        recordLocalReportRunAndUse(entry);
    }
    return result;
}

void ReportingModule::recordLocalReportRunAndUse(const ReportRunEntry& entry) {
    const SystemTime now = _database.clock().now();
    _database.withConnection([&](sqlite::Connection& db) {
        ReportRunLog::insert(db, entry, now);
        if (entry.outcome == "succeeded" && !entry.reportKey.empty()) {
            ReportPreferences::noteUse(db, entry.tenantId, entry.userId, entry.reportKey, now);
        }
    });
    _database.markAsDirty();
}

nlohmann::ordered_json ReportingModule::getLocalReportDefinitions(const std::string& tenantId,
                                                                  const std::string& userId,
                                                                  const std::string& module) {
    return _database.withConnection(
        [&](sqlite::Connection& db) { return ReportPreferences::definitions(db, tenantId, userId, module); });
}

nlohmann::ordered_json ReportingModule::getLocalSavedReportViews(const std::string& tenantId,
                                                                 const std::string& userId,
                                                                 const std::string& module) {
    return _database.withConnection(
        [&](sqlite::Connection& db) { return ReportPreferences::savedViews(db, tenantId, userId, module); });
}

nlohmann::ordered_json ReportingModule::saveLocalReportView(const std::string& tenantId, const std::string& userId,
                                                            const nlohmann::ordered_json& view) {
    nlohmann::ordered_json saved;
    const SystemTime now = _database.clock().now();
    _database.executeTransaction(
        [&](sqlite::Connection& db) { saved = ReportPreferences::saveView(db, tenantId, userId, view, now); });
    _database.markAsDirty();
    return saved;
}

void ReportingModule::deleteLocalReportView(const std::string& tenantId, const std::string& userId,
                                            const std::string& module, const std::string& viewId) {
    _database.executeTransaction(
        [&](sqlite::Connection& db) { ReportPreferences::deleteView(db, tenantId, userId, module, viewId); });
    _database.markAsDirty();
}

void ReportingModule::updateLocalReportPreference(const std::string& tenantId, const std::string& userId,
                                                  const std::string& module, const std::string& reportKey,
                                                  std::optional<bool> isFavorite,
                                                  const std::optional<nlohmann::ordered_json>& preferredConfiguration) {
    const SystemTime now = _database.clock().now();
    _database.executeTransaction([&](sqlite::Connection& db) {
        ReportPreferences::updatePreference(db, tenantId, userId, module, reportKey, isFavorite,
                                            preferredConfiguration, now);
    });
    _database.markAsDirty();
}

}  // namespace shelvora
