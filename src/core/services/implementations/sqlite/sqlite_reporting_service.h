#pragma once

#include <functional>

#include "core/database/sqlite/modules/reporting/report_runner.h"
#include "core/services/interfaces/reporting_service.h"

namespace shelvora {

class SqliteDatabase;

// The reports of local mode, for the store's signed-in staff member (never a person the request
// names). Previews and exports run the report without its own run-log entry and log it here with
// their action and time; every failed run is logged too, with no rows.
class SqliteReportingService final : public ReportingService {
public:
    explicit SqliteReportingService(SqliteDatabase& database);

    std::vector<Map> getDefinitions(const std::string& organizationId, const std::string& module) override;
    std::vector<Map> getSavedViews(const std::string& organizationId, const std::string& module) override;
    Map runReport(const std::string& organizationId, const std::string& module, const Map& request) override;
    Map previewExport(const std::string& organizationId, const std::string& module, const Map& request) override;
    std::string exportReport(const std::string& organizationId, const std::string& module,
                             const Map& request) override;
    void exportReportToFile(const std::string& organizationId, const std::string& module, const Map& request,
                            const std::string& path) override;
    Map saveView(const std::string& organizationId, const Map& view) override;
    void deleteView(const std::string& organizationId, const std::string& module, const std::string& viewId) override;
    void updatePreference(const std::string& organizationId, const std::string& module, const std::string& reportKey,
                          std::optional<bool> isFavorite = std::nullopt,
                          const std::optional<Map>& preferredConfiguration = std::nullopt) override;

private:
    std::string actor() const;
    // Runs the report with the action and the page; logs failures always and successes when the
    // run itself does not.
    // `finish` (the export's file) counts as part of the run; it may take the result's rows.
    // With `pages`, the rows are handed there as they are read.
    Map runLogged(const std::string& organizationId, const std::string& module, const Map& request,
                  const std::string& action, const std::function<void(Map&)>& finish = {},
                  const ReportRunner::RowPages* pages = nullptr);

    SqliteDatabase& _database;
};

}  // namespace shelvora
