#include "core/database/sqlite/modules/reporting/report_datasets.h"

#include <algorithm>

#include "core/database/sqlite/migrations/account_invoice_member_sql.h"
#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/reporting/report_dataset_groups.h"
#include "core/database/sqlite/scoped_catalog_sql.h"

namespace shelvora::ReportDatasets {

namespace report_dataset_build {
namespace {

using Kind = ValueKind;

// A text stored under one of the paths of a JSON column; text that is no JSON holds none.
std::string jsonText(const std::string& column, std::initializer_list<const char*> paths) {
    std::string sql = "(CASE WHEN json_valid(" + column + ") THEN COALESCE(";
    bool first = true;
    for (const char* path : paths) {
        sql += std::string(first ? "" : ", ") + "NULLIF(TRIM(CAST(json_extract(" + column + ", '" + path +
               "') AS TEXT)), '')";
        first = false;
    }
    return sql + std::string(paths.size() == 1 ? ", NULL" : "") + ") END)";
}

// The copy's recorded value of the first of `keys` it has: for each key its own metadata, else the
// title's acquisition defaults for copies. A column of the expressions in that order.
Column copyValueColumn(std::string column, std::initializer_list<const char*> keys) {
    std::vector<std::string> parts;
    for (const char* key : keys) {
        const std::string own = std::string("$.") + key;
        const std::string defaults = std::string("$.copyFields.") + key;
        parts.push_back(jsonText("cp.copy_metadata_json", {own.c_str()}));
        parts.push_back(jsonText("lc.acquisition_defaults_json", {defaults.c_str()}));
    }
    std::string sql = "COALESCE(";
    for (std::size_t i = 0; i < parts.size(); ++i) sql += (i == 0 ? "" : ", ") + parts[i];
    return Column{std::move(column), sql + ")", Kind::Text, {}, std::move(parts)};
}

// The copy's recorded acquisition cost in minor units, as stored on the copy (from its own
// metadata, else its holding's defaults for copies).
// The organization's day of a stored time; a stored day stays the day it is.
std::string localDayOf(const std::string& column) {
    return "(CASE WHEN length(" + column + ") <= 10 THEN " + column + " ELSE date(" + column + ", {utc_offset}) END)";
}

std::string copyCostMinor() { return "cp.acquisition_cost_minor"; }

std::string numberOfPages() {
    return "COALESCE(" +
           jsonText("lc.local_metadata_json", {"$.dataFields.basic.numberOfPages", "$.numberOfPages"}) + ", " +
           jsonText("c.metadata_json", {"$.dataFields.basic.numberOfPages", "$.numberOfPages", "$.pageCount"}) +
           ")";
}

std::string editor() {
    return "(SELECT cc.name FROM catalog_contributors cc WHERE cc.catalog_id = c.id AND lower(cc.role) = 'editor' "
           "ORDER BY cc.display_order LIMIT 1)";
}

// The copy's newest report of loss or damage, and the member of the loan it was reported on.
constexpr const char* kReportEvent =
    "(SELECT ce.id FROM copy_events ce WHERE ce.copy_id = cp.id AND ce.event_type IN "
    "('marked_lost', 'marked_damaged', 'marked_missing', 'status_changed') ORDER BY ce.performed_at DESC LIMIT 1)";

std::string reportEventField(const std::string& field) {
    return "(SELECT " + field + " FROM copy_events ce WHERE ce.id = " + kReportEvent + ")";
}

std::string responsibleMember() {
    return "(SELECT rm.full_name FROM circulation_transactions rt JOIN members rm ON rm.id = rt.member_id "
           "WHERE rt.id = " + reportEventField("ce.circulation_transaction_id") + ")";
}

std::string reportedBy() {
    return "(SELECT COALESCE(NULLIF(u.name, ''), u.email) FROM users u WHERE u.uuid = " +
           reportEventField("ce.performed_by") + ")";
}

std::string statusIs(const char* status) { return "lower(IFNULL(cp.status, '')) = '" + std::string(status) + "'"; }

// The conditions of the partial copy indexes, repeated so the planner can use them.
std::string lostCopy() { return std::string("lower(IFNULL(cp.status, '')) IN ('lost', 'missing') AND ") + statusIs("lost"); }
std::string missingCopy() {
    return std::string("lower(IFNULL(cp.status, '')) IN ('lost', 'missing') AND ") + statusIs("missing");
}
std::string damagedCopy() { return "lower(IFNULL(cp.status, '')) IN ('damaged', 'repair', 'under_repair')"; }

constexpr const char* kPeriodicalTypes = "lc.material_type_key IN ('journal', 'magazine', 'newspaper', 'periodical')";

constexpr const char* kCopyJoins =
    " JOIN library_catalogs lc ON lc.id = cp.library_catalog_id JOIN catalogs c ON c.id = lc.catalog_id "
    "LEFT JOIN libraries l ON l.id = cp.library_id";

// The counted live copies: the copy's stored no-arrival value, and the condition of the report scan
// index, so that the index alone finds a library's counted copies.
std::string copyBase() { return "cp.deleted_at IS NULL AND lc.deleted_at IS NULL AND cp.no_arrival = 0"; }

// The counted copies of the permitted libraries in the report indexes (a copy of a deleted holding
// among them), one library at a time where {libraries} lists one.
std::string copyScopeRows() {
    return "copies cp WHERE cp.tenant_id = {tenant} AND cp.library_id IN ({libraries}) AND cp.deleted_at IS NULL AND "
           "cp.no_arrival = 0";
}

// The counted copies of the permitted libraries as kept per library, status, material type,
// category and department (copy_report_tally.h), under the aliases of the copies and holdings; rows
// that have fallen to no copies are left out. Neither records nor any other copy or holding column
// can be read from it.
Tally keptCopyTally() {
    Tally tally;
    tally.from =
        std::string("(SELECT t.tally_key, t.tenant_id, t.library_id, t.status, NULL AS deleted_at, 0 AS no_arrival, "
                    "CASE WHEN t.costed_copies <> 0 THEN t.cost_minor END AS acquisition_cost_minor, t.copies FROM "
                    "copy_report_tally t WHERE t.tenant_id = {tenant} AND t.library_id IN ({libraries}) AND "
                    "t.copies <> 0) cp JOIN (SELECT k.tally_key, k.material_type_key, k.recorded_category, "
                    "k.reporting_department, NULL AS deleted_at FROM copy_report_tally k) lc ON lc.tally_key = "
                    "cp.tally_key LEFT JOIN libraries l ON l.id = cp.library_id");
    tally.kept = {{"cp", {"tenant_id", "library_id", "status", "deleted_at", "no_arrival"}, {"acquisition_cost_minor"}},
                  {"lc", {"material_type_key", "recorded_category", "reporting_department", "deleted_at"}, {}}};
    tally.unread = {"c"};
    tally.weight = "cp.copies";
    return tally;
}

// The counted live copies of the permitted libraries added up per library, holding and status, in
// the order of the report tally index (idx_copies_report_tally), which holds every column read; the
// copies' own conditions of the base hold for every row. Serves what the kept tally cannot (a group
// by title or subject, a filter by record).
Tally holdingCopyTally() {
    Tally tally;
    // At a million copies the whole index takes seconds to add up: it is read in ranges of holdings.
    tally.rangeRows = copyScopeRows();
    tally.rangeKey = "cp.library_catalog_id";
    tally.from = "(SELECT cp.tenant_id, cp.library_id, cp.library_catalog_id, cp.status, NULL AS deleted_at, "
                 "0 AS no_arrival, SUM(cp.acquisition_cost_minor) AS acquisition_cost_minor, COUNT(*) AS copies "
                 "FROM " + tally.rangeRows + "{key_range} GROUP BY cp.library_id, cp.library_catalog_id, "
                 "cp.status) cp" + kCopyJoins;
    tally.kept = {{"cp",
                   {"tenant_id", "library_id", "library_catalog_id", "status", "deleted_at", "no_arrival"},
                   {"acquisition_cost_minor"}}};
    tally.weight = "cp.copies";
    return tally;
}

std::vector<Filter> copyFilters() {
    return {
        {"material_type", "lc.material_type_key = {value}"},
        {"copy_status", "lower(cp.status) = {value}", true},
        {"catalog_id", "lc.catalog_id = {value}"},
        {"department", "lc.reporting_department = {value}"},
        {"category", "lc.recorded_category = {value}"},
        {"subject", ScopedCatalogSql::subject() + " = {value}"},
    };
}

// The figures every copy dataset reports, over its rows' "status" and "acquisition_cost".
std::vector<Figure> copyFigures() {
    const auto statusCount = [](const char* key, const char* label, const char* test) {
        return Figure{key, label, std::string("SUM(CASE WHEN ") + test + " THEN \"__weight\" ELSE 0 END)", Kind::Count,
                      {"status"}};
    };
    return {
        statusCount("available", "Available", "lower(\"status\") = 'available'"),
        statusCount("issued", "Issued", "lower(\"status\") IN ('issued', 'on_loan', 'checked_out')"),
        statusCount("lost", "Lost", "lower(\"status\") = 'lost'"),
        statusCount("damaged", "Damaged", "lower(\"status\") IN ('damaged', 'repair', 'under_repair')"),
        {"acquisition_cost", "Acquisition Cost", "COALESCE(SUM(\"acquisition_cost\"), 0)", Kind::Minor,
         {"acquisition_cost"}},
    };
}

// The copies of the permitted libraries, one row each or grouped.
Dataset copyDataset(std::string name) {
    Dataset d;
    d.name = std::move(name);
    d.from = std::string("copies cp") + kCopyJoins;
    d.tenantCondition = "cp.tenant_id = ?";
    d.libraryCondition = "cp.library_id IN ({libraries})";
    d.baseCondition = copyBase();
    d.periodColumn = "cp.created_at";
    d.filters = copyFilters();
    return d;
}

Dataset collectionDataset() {
    Dataset d = copyDataset("collection");
    d.idSql = "cp.id";
    d.rowSql = "cp.rowid";
    d.rowTable = "copies";
    d.shared = {"cp.library_catalog_id", "library_catalogs lc JOIN catalogs c ON c.id = lc.catalog_id", "lc.id", {"cp", "l"}};
    d.shared.rowFrom = "copies cp LEFT JOIN libraries l ON l.id = cp.library_id";
    d.shared.rowBase = "cp.deleted_at IS NULL AND cp.no_arrival = 0";
    // Checked on the holding's row as its key finds it (the unary plus keeps the planner from
    // reading a second index of holdings for it).
    d.shared.recordCondition = "+lc.deleted_at IS NULL";
    d.shared.recordAliases = {"lc", "c"};
    d.amountColumn = "acquisition_cost";
    d.searchColumns = {"cp.accession_number", "cp.barcode", ScopedCatalogSql::title()};
    d.columns = {
        {"accession_number", "cp.accession_number"},
        {"title", ScopedCatalogSql::title()},
        {"material_type", "lc.material_type_key", Kind::Code},
        {"library", "l.name"},
        {"location", "cp.shelf_location"},
        {"status", "cp.status"},
        {"subject", ScopedCatalogSql::subject()},
        {"classification", ScopedCatalogSql::classification()},
        {"author", ScopedCatalogSql::author()},
        {"publisher", ScopedCatalogSql::publisher()},
        {"edition", ScopedCatalogSql::edition()},
        {"number_of_pages", numberOfPages()},
        copyValueColumn("vendor", {"vendor", "supplier"}),
        copyValueColumn("acquisition_source", {"acquisitionSource", "source"}),
        {"acquisition_cost", copyCostMinor(), Kind::Minor},
        {"acquired_at", localDayOf("cp.created_at"), Kind::Date},
        {"category", "lc.recorded_category"},
        {"department", "lc.reporting_department"},
        {"responsibility", "(CASE WHEN " + responsibleMember() + " IS NOT NULL THEN 'member' WHEN " + kReportEvent +
                               " IS NOT NULL THEN 'library' END)"},
        {"responsible_member", responsibleMember()},
        {"reported_at", reportEventField("ce.performed_at"), Kind::Instant},
        {"reported_by", reportedBy()},
    };
    d.scopes = {
        {"copies_missing", missingCopy(), {}},
        {"copies_lost", lostCopy(), {}},
        {"copies_damaged", damagedCopy(), {}},
        {"copies_variance", "lower(IFNULL(cp.status, '')) IN ('lost', 'missing', 'damaged', 'repair', 'under_repair')",
         {}},
        {"copies_unverified", "lower(IFNULL(cp.status, '')) IN ('unverified', 'pending_verification')", {}},
        {"periodicals", kPeriodicalTypes, {}},
        {"periodicals_missing", std::string(kPeriodicalTypes) + " AND " + missingCopy(), {}},
    };
    d.figures = copyFigures();
    d.tallies = {keptCopyTally(), holdingCopyTally()};
    // The rows of the report scan index (idx_copies_report_scan), in copy id order within a library.
    d.scopeRows = copyScopeRows();
    d.scopeKey = "cp.id";
    return d;
}

// The holdings of the permitted libraries, every library at once, in title order (the unique
// title index of a library alone holds them): a range of titles holds every copy of each of its
// titles, so each group's distinct titles add up over the ranges.
void readInTitleRanges(Dataset& d, std::vector<std::string> summed) {
    d.groupRangeRows =
        "library_catalogs lc WHERE lc.tenant_id = {tenant} AND lc.library_id IN ({libraries})";
    d.groupRangeKey = "lc.catalog_id";
    d.summedColumns = std::move(summed);
}

// A group's id: its keys quoted, so that no two groups share one (an empty text and NULL are two
// groups).
std::string groupId(const std::string& first, const std::string& second) {
    return "quote(" + first + ") || '|' || quote(" + second + ")";
}

Dataset categoriesDataset() {
    Dataset d = copyDataset("collection_categories");
    d.groupBy = "lc.material_type_key, lc.recorded_category";
    d.idSql = groupId("lc.material_type_key", "lc.recorded_category");
    d.columns = {
        {"material_type", "lc.material_type_key", Kind::Code},
        {"category", "lc.recorded_category"},
        {"titles", "COUNT(DISTINCT lc.catalog_id)", Kind::Count},
        {"copies", "COUNT(*)", Kind::Count},
    };
    d.figures = {{"titles", "Titles", "COALESCE(SUM(\"titles\"), 0)", Kind::Count, {"titles"}},
                 {"copies", "Copies", "COALESCE(SUM(\"copies\"), 0)", Kind::Count, {"copies"}}};
    readInTitleRanges(d, {"titles", "copies"});
    return d;
}

Dataset departmentsDataset() {
    Dataset d = copyDataset("collection_departments");
    d.groupBy = "lc.reporting_department, " + ScopedCatalogSql::subject();
    d.idSql = groupId("lc.reporting_department", ScopedCatalogSql::subject());
    d.amountColumn = "acquisition_cost";
    d.columns = {
        {"department", "lc.reporting_department"},
        {"subject", ScopedCatalogSql::subject()},
        {"titles", "COUNT(DISTINCT lc.catalog_id)", Kind::Count},
        {"volumes", "COUNT(*)", Kind::Count},
        {"acquisition_cost", "COALESCE(SUM(" + copyCostMinor() + "), 0)", Kind::Minor},
    };
    d.figures = {{"titles", "Titles", "COALESCE(SUM(\"titles\"), 0)", Kind::Count, {"titles"}},
                 {"volumes", "Volumes", "COALESCE(SUM(\"volumes\"), 0)", Kind::Count, {"volumes"}},
                 {"amount", "Acquisition Cost", "COALESCE(SUM(\"acquisition_cost\"), 0)", Kind::Minor,
                  {"acquisition_cost"}}};
    readInTitleRanges(d, {"titles", "volumes", "acquisition_cost"});
    return d;
}

std::string countWhere(const std::string& test) { return "SUM(CASE WHEN " + test + " THEN 1 ELSE 0 END)"; }

Dataset titlesDataset() {
    Dataset d = copyDataset("collection_titles");
    d.groupBy = "lc.id";
    d.idSql = "lc.id";
    d.amountColumn = "acquisition_cost";
    d.searchColumns = {ScopedCatalogSql::title()};
    const std::string issues =
        "(SELECT COUNT(*) FROM circulation_transactions it WHERE it.library_catalog_id = lc.id AND "
        "lower(it.transaction_type) = 'issue')";
    d.columns = {
        {"title", ScopedCatalogSql::title()},
        {"department", "lc.reporting_department"},
        {"subject", ScopedCatalogSql::subject()},
        {"material_type", "lc.material_type_key", Kind::Code},
        {"classification", ScopedCatalogSql::classification()},
        {"editor", editor()},
        {"author", ScopedCatalogSql::author()},
        {"publisher", ScopedCatalogSql::publisher()},
        {"edition", ScopedCatalogSql::edition()},
        {"number_of_pages", numberOfPages()},
        {"total_copies", "COUNT(*)", Kind::Count},
        {"available", countWhere(statusIs("available")), Kind::Count},
        {"issued", countWhere("lower(IFNULL(cp.status, '')) IN ('issued', 'on_loan', 'checked_out')"), Kind::Count},
        {"unavailable", countWhere("lower(IFNULL(cp.status, '')) <> 'available'"), Kind::Count},
        {"lost", countWhere(statusIs("lost")), Kind::Count},
        {"damaged", countWhere(damagedCopy()), Kind::Count},
        {"inventory_missing", countWhere(statusIs("missing")), Kind::Count},
        {"missing_accession", countWhere("TRIM(IFNULL(cp.accession_number, '')) = ''"), Kind::Count},
        {"missing_shelf_location", countWhere("TRIM(IFNULL(cp.shelf_location, '')) = ''"), Kind::Count},
        {"total_issues", issues, Kind::Count},
        {"last_issue_date",
         "(SELECT substr(MAX(it.opened_at), 1, 10) FROM circulation_transactions it WHERE it.library_catalog_id = "
         "lc.id AND lower(it.transaction_type) = 'issue')",
         Kind::Date},
        {"acquisition_cost", "COALESCE(SUM(" + copyCostMinor() + "), 0)", Kind::Minor},
    };
    d.figures = {{"total_copies", "Copies", "COALESCE(SUM(\"total_copies\"), 0)", Kind::Count, {"total_copies"}},
                 {"acquisition_cost", "Acquisition Cost", "COALESCE(SUM(\"acquisition_cost\"), 0)", Kind::Minor,
                  {"acquisition_cost"}}};
    // A title's group is one holding: every range holds it whole.
    readInTitleRanges(d, {});
    return d;
}

Dataset catalogsDataset() {
    Dataset d;
    d.name = "collection_catalogs";
    d.from = "library_catalogs lc JOIN catalogs c ON c.id = lc.catalog_id LEFT JOIN libraries l ON l.id = lc.library_id";
    d.tenantCondition = "lc.tenant_id = ?";
    d.libraryCondition = "lc.library_id IN ({libraries})";
    d.periodColumn = "lc.created_at";
    d.idSql = "lc.id";
    d.rowSql = "lc.rowid";
    d.rowTable = "library_catalogs";
    d.searchColumns = {ScopedCatalogSql::title()};
    d.columns = {
        {"title", ScopedCatalogSql::title()},
        {"material_type", "lc.material_type_key", Kind::Code},
        {"library", "l.name"},
        {"subject", ScopedCatalogSql::subject()},
        {"classification", ScopedCatalogSql::classification()},
        {"author", ScopedCatalogSql::author()},
        {"publisher", ScopedCatalogSql::publisher()},
        {"number_of_pages", numberOfPages()},
    };
    d.filters = {{"material_type", "lc.material_type_key = {value}"}};
    d.scopes = {{"catalog_active", "lc.deleted_at IS NULL", {}}};
    // The holdings of a library in id order (dq_library_catalogs_scope).
    d.scopeRows = "library_catalogs lc WHERE lc.tenant_id = {tenant} AND lc.library_id IN ({libraries})";
    d.scopeKey = "lc.id";
    return d;
}

constexpr const char* kCirculationFrom =
    "circulation_transactions ct LEFT JOIN copies cp ON cp.id = ct.copy_id "
    "LEFT JOIN library_catalogs lc ON lc.id = cp.library_catalog_id LEFT JOIN catalogs c ON c.id = lc.catalog_id "
    "LEFT JOIN members m ON m.id = ct.member_id LEFT JOIN member_types mt ON mt.id = m.member_type_id "
    "LEFT JOIN libraries l ON l.id = ct.library_id";

// The open-loan condition of the desk's partial indexes, on the alias ct, less loans closed by status.
const std::string& openLoan() {
    static const std::string sql =
        "ct.closed_at IS NULL AND lower(ct.transaction_type) IN ('issue', 'renewal') AND " + collection::loanStatusOpen("ct");
    return sql;
}

Dataset circulationDataset() {
    Dataset d;
    d.name = "circulation";
    d.from = kCirculationFrom;
    d.tenantCondition = "ct.tenant_id = ?";
    d.libraryCondition = "ct.library_id IN ({libraries})";
    d.periodColumn = "ct.opened_at";
    d.idSql = "ct.id";
    d.rowSql = "ct.rowid";
    d.rowTable = "circulation_transactions";
    d.searchColumns = {"cp.accession_number", "m.full_name", "m.library_card_number", ScopedCatalogSql::title()};
    d.columns = {
        {"member_id", "m.library_card_number"},
        {"name", "m.full_name"},
        {"accession_number", "cp.accession_number"},
        {"title", ScopedCatalogSql::title()},
        {"material_type", "lc.material_type_key", Kind::Code},
        {"member_type", "mt.name"},
        {"library", "l.name"},
        {"transaction_type", "lower(ct.transaction_type)", Kind::Code},
        {"status", "lower(ct.status)", Kind::Code},
        {"opened_at", "ct.opened_at", Kind::Instant},
        {"due_at", "ct.due_at", Kind::Instant},
        {"closed_at", "ct.closed_at", Kind::Instant},
    };
    d.filters = {
        {"transaction_type", "lower(ct.transaction_type) = {value}", true},
        {"status", "lower(ct.status) = {value}", true},
        {"material_type", "lc.material_type_key = {value}"},
        {"member_type_id", "m.member_type_id = {value}"},
    };
    const std::string returned =
        "ct.closed_at IS NOT NULL AND lower(ct.transaction_type) IN ('issue', 'renewal')";
    d.scopes = {
        {"current_loans", openLoan(), {}},
        {"overdue", openLoan() + " AND ct.due_at < {now}", {}},
        {"issues", "lower(ct.transaction_type) = 'issue'", {}},
        {"returns", returned, "ct.closed_at"},
        {"late_returns", returned + " AND ct.closed_at > ct.due_at", "ct.closed_at"},
        {"renewals", "lower(ct.transaction_type) = 'renewal'", {}},
        {"reservations", "lower(ct.transaction_type) = 'reservation'", {}},
        {"reservations_pending",
         "lower(ct.transaction_type) = 'reservation' AND lower(ct.status) IN ('queued', 'ready_for_pickup', 'paused')",
         {}},
        {"reservations_fulfilled", "lower(ct.transaction_type) = 'reservation' AND lower(ct.status) = 'fulfilled'", {}},
        {"reservations_cancelled",
         "lower(ct.transaction_type) = 'reservation' AND lower(ct.status) IN ('cancelled', 'expired')", {}},
    };
    d.figures = {
        {"open_loans", "Open Loans",
         "SUM(CASE WHEN \"closed_at\" IS NULL AND \"transaction_type\" IN ('issue', 'renewal') AND " +
             collection::loanStatusOpen() + " THEN 1 ELSE 0 END)",
         Kind::Count, {"closed_at", "transaction_type", "status"}},
        {"overdue", "Overdue",
         "SUM(CASE WHEN \"closed_at\" IS NULL AND \"transaction_type\" IN ('issue', 'renewal') AND \"due_at\" < {now} "
         "AND " + collection::loanStatusOpen() + " THEN 1 ELSE 0 END)",
         Kind::Count, {"closed_at", "transaction_type", "due_at", "status"}},
    };
    return d;
}

std::string memberField(const char* key) {
    return "(SELECT v.display_value FROM member_field_values v WHERE v.member_id = m.id AND v.field_key = '" +
           std::string(key) + "')";
}

Dataset activeMembersDataset() {
    Dataset d;
    d.name = "circulation_active_members";
    d.from = "circulation_transactions ct JOIN members m ON m.id = ct.member_id "
             "LEFT JOIN member_types mt ON mt.id = m.member_type_id";
    d.tenantCondition = "ct.tenant_id = ?";
    d.libraryCondition = "ct.library_id IN ({libraries})";
    d.baseCondition = "lower(ct.transaction_type) = 'issue'";
    d.periodColumn = "ct.opened_at";
    d.idSql = "ct.member_id";
    d.groupBy = "ct.member_id";
    d.searchColumns = {"m.full_name", "m.library_card_number"};
    d.columns = {
        {"member_id", "m.library_card_number"},
        {"name", "m.full_name"},
        {"member_type", "mt.name"},
        {"total_items_issued", "COUNT(*)", Kind::Count},
        {"contact_info", "COALESCE(NULLIF(m.email, ''), NULLIF(m.phone, ''))"},
        {"department", memberField("department")},
    };
    d.figures = {{"total_items_issued", "Items Issued", "COALESCE(SUM(\"total_items_issued\"), 0)", Kind::Count,
                  {"total_items_issued"}}};
    d.defaultSort = {{"total_items_issued", true}};
    return d;
}

constexpr const char* kMemberLibraries =
    "EXISTS (SELECT 1 FROM member_libraries ml WHERE ml.member_id = m.id AND ml.library_id IN ({libraries}))";

std::vector<Filter> memberFilters(const char* planColumn) {
    return {
        {"member_status", "lower(m.status) = {value}", true},
        {"member_type_id", "m.member_type_id = {value}"},
        {"membership_plan_id", std::string(planColumn) + " = {value}"},
    };
}

// Whole years between the recorded birth date and the organization's day.
std::string ageYears() {
    const std::string birth = memberField("date_of_birth");
    return "(CAST(strftime('%Y', {today}) AS INTEGER) - CAST(strftime('%Y', " + birth +
           ") AS INTEGER) - (strftime('%m-%d', {today}) < strftime('%m-%d', " + birth + ")))";
}

std::string ageGroup() {
    const std::string age = ageYears();
    return "(CASE WHEN date(" + memberField("date_of_birth") + ") IS NULL THEN NULL WHEN " + age +
           " < 18 THEN '0-17' WHEN " + age + " < 25 THEN '18-24' WHEN " + age + " < 35 THEN '25-34' WHEN " + age +
           " < 45 THEN '35-44' WHEN " + age + " < 60 THEN '45-59' ELSE '60+' END)";
}

Dataset membersDataset() {
    Dataset d;
    d.name = "members";
    d.from = "members m LEFT JOIN member_types mt ON mt.id = m.member_type_id "
             "LEFT JOIN membership_plans mp ON mp.id = m.membership_plan_id";
    d.tenantCondition = "m.tenant_id = ?";
    d.libraryCondition = kMemberLibraries;
    d.periodColumn = "m.joined_at";
    d.idSql = "m.id";
    d.rowSql = "m.rowid";
    d.rowTable = "members";
    d.searchColumns = {"m.full_name", "m.library_card_number", "m.email", "m.phone"};
    d.columns = {
        {"member_id", "m.library_card_number"},
        {"name", "m.full_name"},
        {"email", "m.email"},
        {"phone", "m.phone"},
        {"member_type", "mt.name"},
        {"membership_plan", "mp.name"},
        {"gender", memberField("gender")},
        {"age_group", ageGroup()},
        {"institution", memberField("institution")},
        {"department", memberField("department")},
        {"status", "lower(m.status)", Kind::Code},
        {"registration_date", localDayOf("COALESCE(m.joined_at, m.created_at)"), Kind::Date},
        {"expiry_date", "substr(m.membership_expiry_date, 1, 10)", Kind::Date},
    };
    d.filters = memberFilters("m.membership_plan_id");
    d.scopes = {
        {"members_active", "lower(m.status) = 'active'", {}},
        {"members_inactive", "lower(IFNULL(m.status, '')) <> 'active'", {}},
        {"members_expired",
         "m.membership_expiry_date IS NOT NULL AND m.membership_expiry_date <> '' AND "
         "substr(m.membership_expiry_date, 1, 10) < {today}",
         {}},
        {"members_outstanding_items",
         "EXISTS (SELECT 1 FROM circulation_transactions ot WHERE ot.tenant_id = m.tenant_id AND ot.member_id = m.id "
         "AND ot.closed_at IS NULL AND lower(ot.transaction_type) IN ('issue', 'renewal') AND " +
             collection::loanStatusOpen("ot") + ")",
         {}},
        {"members_outstanding_fines",
         "EXISTS (SELECT 1 FROM account_invoices WHERE account_invoices.tenant_id = m.tenant_id AND "
         "account_invoices.member_id = m.id AND " + std::string(account_invoice_sql::kOpenMemberCharge) + ")",
         {}},
    };
    d.figures = {
        {"active", "Active", "SUM(CASE WHEN \"status\" = 'active' THEN 1 ELSE 0 END)", Kind::Count, {"status"}},
        {"expired", "Expired", "SUM(CASE WHEN \"expiry_date\" < {today} THEN 1 ELSE 0 END)", Kind::Count,
         {"expiry_date"}},
    };
    return d;
}

Dataset renewalsDataset() {
    Dataset d;
    d.name = "member_renewals";
    d.from = "member_membership_periods p JOIN members m ON m.id = p.member_id "
             "LEFT JOIN member_types mt ON mt.id = m.member_type_id "
             "LEFT JOIN membership_plans mp ON mp.id = p.membership_plan_id";
    d.tenantCondition = "p.tenant_id = ?";
    d.libraryCondition = kMemberLibraries;
    d.periodColumn = "p.start_date";
    d.periodIsDate = true;
    d.idSql = "p.id";
    d.searchColumns = {"m.full_name", "m.library_card_number"};
    d.columns = {
        {"member_id", "m.library_card_number"},
        {"name", "m.full_name"},
        {"member_type", "mt.name"},
        {"membership_plan", "mp.name"},
        {"renewal_date", "substr(p.start_date, 1, 10)", Kind::Date},
        {"expiry_date", "substr(p.expiry_date, 1, 10)", Kind::Date},
        {"renewal_source", "p.source"},
    };
    d.filters = memberFilters("p.membership_plan_id");
    d.scopes = {{"membership_renewals", "lower(IFNULL(p.source, '')) LIKE '%renew%'", {}}};
    return d;
}

std::vector<Dataset> buildAll() {
    std::vector<Dataset> list = {collectionDataset(),   categoriesDataset(),    departmentsDataset(),
                                 titlesDataset(),       catalogsDataset(),      circulationDataset(),
                                 activeMembersDataset(), membersDataset(),      renewalsDataset()};
    for (auto&& more : {groups::ledgerDatasets(), groups::deskDatasets(), groups::purchasingDatasets()}) {
        list.insert(list.end(), more.begin(), more.end());
    }
    return list;
}

template <typename List>
const typename List::value_type* byKey(const List& list, std::string_view key) {
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.key == key; });
    return found == list.end() ? nullptr : &*found;
}

}  // namespace
}  // namespace report_dataset_build

const Column* Dataset::column(std::string_view key) const { return report_dataset_build::byKey(columns, key); }
const Filter* Dataset::filter(std::string_view key) const { return report_dataset_build::byKey(filters, key); }
const Scope* Dataset::scope(std::string_view key) const { return report_dataset_build::byKey(scopes, key); }

const std::vector<Dataset>& all() {
    static const std::vector<Dataset> datasets = report_dataset_build::buildAll();
    return datasets;
}

const Dataset* find(std::string_view name) {
    const auto& list = all();
    const auto found = std::find_if(list.begin(), list.end(), [&](const Dataset& d) { return d.name == name; });
    return found == list.end() ? nullptr : &*found;
}

}  // namespace shelvora::ReportDatasets
