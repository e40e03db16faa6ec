#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::testing {

// The rows on which the kept copy tally and a count of every copy disagree, each marked "kept" or
// "counted" for the side it comes from; empty when the tally holds exactly what the collection
// reports count: the copies, those with a cost and their cost per library, status and holding fields.
inline std::vector<sqlite::Row> copyReportTallyDisagreements(sqlite::Connection& db) {
    const std::string counted =
        "SELECT cp.tenant_id, cp.library_id, cp.status, lc.material_type_key, lc.recorded_category, "
        "lc.reporting_department, COUNT(*) AS copies, COUNT(cp.acquisition_cost_minor) AS costed_copies, "
        "IFNULL(SUM(cp.acquisition_cost_minor), 0) AS cost_minor FROM copies cp JOIN library_catalogs lc ON lc.id = "
        "cp.library_catalog_id JOIN catalogs c ON c.id = lc.catalog_id WHERE cp.deleted_at IS NULL AND lc.deleted_at "
        "IS NULL AND cp.no_arrival = 0 GROUP BY quote(cp.tenant_id), quote(cp.library_id), quote(cp.status), "
        "quote(lc.material_type_key), quote(lc.recorded_category), quote(lc.reporting_department)";
    const std::string kept =
        "SELECT tenant_id, library_id, status, material_type_key, recorded_category, reporting_department, copies, "
        "costed_copies, cost_minor FROM copy_report_tally WHERE copies <> 0 OR costed_copies <> 0 OR cost_minor <> 0";
    return db.query("SELECT 'kept' AS side, * FROM (" + kept + " EXCEPT " + counted + ") UNION ALL SELECT 'counted', "
                    "* FROM (" + counted + " EXCEPT " + kept + ")");
}

}  // namespace shelvora::testing
