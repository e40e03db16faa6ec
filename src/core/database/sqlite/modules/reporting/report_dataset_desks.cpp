#include "core/database/sqlite/modules/reporting/report_dataset_groups.h"

namespace shelvora::ReportDatasets::groups {

namespace {

using Kind = ValueKind;

// The desk counts a visit still open this long as a long stay.
constexpr const char* kLongStayEntry = "strftime('%Y-%m-%dT%H:%M:%fZ', {now}, '-8 hours')";

constexpr const char* kVisitStatus = "(CASE WHEN v.exited_at IS NULL THEN 'inside' ELSE 'completed' END)";

Dataset visitsDataset() {
    Dataset d;
    d.name = "visitors";
    d.from = "visitor_visits v LEFT JOIN members m ON m.id = v.member_id";
    d.tenantCondition = "v.tenant_id = ?";
    d.libraryCondition = "v.library_id IN ({libraries})";
    d.baseCondition = "v.deleted_at IS NULL";
    d.periodColumn = "v.entered_at";
    d.idSql = "v.id";
    d.searchColumns = {"m.full_name", "m.library_card_number", "v.guest_name"};
    d.columns = {
        {"visitor_name", "COALESCE(m.full_name, v.guest_name)"},
        {"member_id", "m.library_card_number"},
        {"visitor_type", "lower(v.visitor_type)", Kind::Code, codes::visitorTypes()},
        {"purpose", "v.purpose"},
        {"visit_status", kVisitStatus, Kind::Code, codes::visitStatuses()},
        {"entry_at", "v.entered_at", Kind::Instant},
        {"exit_at", "v.exited_at", Kind::Instant},
        // An open visit has lasted until now.
        {"duration_minutes",
         "CAST((julianday(COALESCE(v.exited_at, {now})) - julianday(v.entered_at)) * 1440 AS INTEGER)", Kind::Count},
    };
    d.filters = {
        {"visitor_type", "lower(v.visitor_type) = {value}", true},
        {"visit_status", std::string(kVisitStatus) + " = {value}", true},
    };
    d.scopes = {
        {"visitors_all", "1 = 1", {}},
        {"visitors_inside", "v.exited_at IS NULL", {}},
        {"visitors_long_stay", std::string("v.exited_at IS NULL AND v.entered_at <= ") + kLongStayEntry, {}},
    };
    d.figures = {
        {"inside", "Inside", "SUM(CASE WHEN \"visit_status\" = 'inside' THEN 1 ELSE 0 END)", Kind::Count,
         {"visit_status"}},
        {"members", "Members", "SUM(CASE WHEN \"visitor_type\" = 'member' THEN 1 ELSE 0 END)", Kind::Count,
         {"visitor_type"}},
        {"guests", "Guests", "SUM(CASE WHEN \"visitor_type\" <> 'member' THEN 1 ELSE 0 END)", Kind::Count,
         {"visitor_type"}},
    };
    d.defaultSort = {{"entry_at", true}};
    return d;
}

Dataset reservationsDataset() {
    Dataset d;
    d.name = "reading_room";
    d.from = "reading_room_reservations r LEFT JOIN reading_rooms rm ON rm.id = r.room_id "
             "LEFT JOIN reading_room_tables tb ON tb.id = r.table_id "
             "LEFT JOIN reading_room_seats st ON st.id = r.seat_id LEFT JOIN members m ON m.id = r.member_id";
    d.tenantCondition = "r.tenant_id = ?";
    d.libraryCondition = "r.library_id IN ({libraries})";
    d.periodColumn = "r.starts_at";
    d.idSql = "r.id";
    d.amountColumn = "amount";
    d.currencyColumn = "currency_code";
    d.searchColumns = {"m.full_name", "m.library_card_number", "rm.name"};
    d.columns = {
        {"reservation_number", "r.id"},
        {"member_name", "m.full_name"},
        {"room", "rm.name"},
        {"table_name", "COALESCE(NULLIF(tb.name, ''), tb.identifier)"},
        {"seat", "st.identifier"},
        {"status", "lower(r.status)", Kind::Code},
        {"payment_status", "lower(r.payment_status)", Kind::Code},
        {"reservation_date", "date(r.starts_at, {utc_offset})", Kind::Date},
        {"check_in_at", "r.checked_in_at", Kind::Instant},
        {"check_out_at", "r.checked_out_at", Kind::Instant},
        // Amounts are kept in major units; the report works in minor units.
        {"amount", "CAST(ROUND(r.total_amount * 100) AS INTEGER)", Kind::Minor},
        {"currency_code", "UPPER(r.currency)"},
    };
    d.filters = {
        {"status", "lower(r.status) = {value}", true},
        {"payment_status", "lower(r.payment_status) = {value}", true},
    };
    d.scopes = {{"reading_room_exceptions", "lower(r.status) IN ('cancelled', 'expired', 'no_show')", {}}};
    d.figures = {
        {"checked_in", "Checked In", "SUM(CASE WHEN \"check_in_at\" IS NOT NULL THEN 1 ELSE 0 END)", Kind::Count,
         {"check_in_at"}},
        {"cancelled", "Cancelled", "SUM(CASE WHEN \"status\" IN ('cancelled', 'expired', 'no_show') THEN 1 ELSE 0 END)",
         Kind::Count, {"status"}},
        {"amount", "Amount", sumInCurrency("amount", "\"status\" NOT IN ('cancelled', 'expired', 'no_show')"),
         Kind::Minor, {"amount", "currency_code", "status"}},
    };
    d.defaultSort = {{"reservation_date", true}};
    return d;
}

}  // namespace

std::vector<Dataset> deskDatasets() { return {visitsDataset(), reservationsDataset()}; }

}  // namespace shelvora::ReportDatasets::groups
