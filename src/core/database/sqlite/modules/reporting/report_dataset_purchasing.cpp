#include "core/database/sqlite/modules/reporting/report_dataset_groups.h"

namespace shelvora::ReportDatasets::groups {

namespace {

using Kind = ValueKind;

constexpr const char* kDocumentFrom =
    "acquisition_documents ad LEFT JOIN acquisition_vendors av ON av.id = ad.vendor_id";

// The vendor's name now, else the name kept on the document when it was written.
constexpr const char* kVendorName =
    "COALESCE(av.name, CASE WHEN json_valid(ad.vendor_snapshot_json) THEN "
    "json_extract(ad.vendor_snapshot_json, '$.name') END)";

Dataset documentBase(const char* name) {
    Dataset d;
    d.name = name;
    d.from = kDocumentFrom;
    d.tenantCondition = "ad.tenant_id = ?";
    d.libraryCondition = "ad.library_id IN ({libraries})";
    d.periodColumn = "ad.document_date";
    d.periodIsDate = true;
    d.idSql = "ad.id";
    d.searchColumns = {"ad.number", "ad.title"};
    d.columns = {
        {"number", "ad.number"},
        {"title", "ad.title"},
        {"vendor", kVendorName},
        {"status", "lower(ad.status)", Kind::Code},
        {"document_date", "ad.document_date", Kind::Date},
        {"due_date", "ad.due_date", Kind::Date},
        {"currency_code", "UPPER(ad.currency_code)"},
        {"total_amount", "ad.total_minor", Kind::Minor},
    };
    d.filters = {
        {"vendor_id", "ad.vendor_id = {value}"},
        {"status", "lower(ad.status) = {value}", true},
    };
    // The kind is spelled as stored so the document index on kind serves the scope.
    d.scopes = {
        {"acquisition_order", "ad.kind = 'order'", {}},
        {"acquisition_request", "ad.kind = 'request'", {}},
        {"acquisition_bill", "ad.kind = 'bill'", {}},
    };
    d.defaultSort = {{"document_date", true}};
    return d;
}

Dataset documentsDataset() {
    Dataset d = documentBase("acquisition_documents");
    d.amountColumn = "total_amount";
    d.currencyColumn = "currency_code";
    d.figures = {{"total_amount", "Total", sumInCurrency("total_amount", "\"status\" <> 'cancelled'"), Kind::Minor,
                  {"total_amount", "currency_code", "status"}}};
    return d;
}

Dataset receivingDataset() {
    Dataset d = documentBase("acquisition_receiving");
    const auto lineSum = [](const char* column) {
        return std::string("(SELECT COALESCE(SUM(al.") + column +
               "), 0) FROM acquisition_lines al WHERE al.document_id = ad.id)";
    };
    d.columns.push_back({"ordered_quantity", lineSum("quantity"), Kind::Count});
    d.columns.push_back({"received_quantity", lineSum("received_quantity"), Kind::Count});
    d.figures = {
        {"ordered_quantity", "Ordered", "COALESCE(SUM(\"ordered_quantity\"), 0)", Kind::Count, {"ordered_quantity"}},
        {"received_quantity", "Received", "COALESCE(SUM(\"received_quantity\"), 0)", Kind::Count,
         {"received_quantity"}},
    };
    return d;
}

Dataset budgetsDataset() {
    Dataset d;
    d.name = "acquisition_budgets";
    d.from = "acquisition_budgets b";
    d.tenantCondition = "b.tenant_id = ?";
    d.libraryCondition = "b.library_id IN ({libraries})";
    d.periodColumn = "b.period_start";
    d.periodIsDate = true;
    d.idSql = "b.id";
    d.amountColumn = "available_amount";
    d.currencyColumn = "currency_code";
    d.searchColumns = {"b.name"};
    d.columns = {
        {"budget", "b.name"},
        {"status", "(CASE WHEN b.active = 1 THEN 'active' ELSE 'inactive' END)", Kind::Code},
        {"period_start", "b.period_start", Kind::Date},
        {"period_end", "b.period_end", Kind::Date},
        {"currency_code", "UPPER(b.currency_code)"},
        {"allocated_amount", "b.allocated_minor", Kind::Minor},
        {"committed_amount", "b.committed_minor", Kind::Minor},
        {"received_amount", "b.received_minor", Kind::Minor},
        {"available_amount", "(b.allocated_minor - b.committed_minor - b.received_minor)", Kind::Minor},
    };
    const std::vector<std::string> reads = {"allocated_amount", "committed_amount", "received_amount",
                                            "available_amount", "currency_code"};
    d.figures = {
        {"allocated_amount", "Allocated", sumInCurrency("allocated_amount"), Kind::Minor, reads},
        {"committed_amount", "Committed", sumInCurrency("committed_amount"), Kind::Minor, reads},
        {"received_amount", "Received", sumInCurrency("received_amount"), Kind::Minor, reads},
        {"available_amount", "Available", sumInCurrency("available_amount"), Kind::Minor, reads},
    };
    d.defaultSort = {{"period_start", true}};
    return d;
}

// The fees charged on a request in the organization's currency, cancelled and waived ones left out.
constexpr const char* kRequestFees =
    "(SELECT COALESCE(SUM(f.amount_minor), 0) FROM ill_fees f WHERE f.tenant_id = q.tenant_id AND "
    "f.library_id = q.library_id AND f.request_id = q.id AND lower(f.status) NOT IN ('cancelled', 'waived') AND "
    "UPPER(f.currency_code) = {currency})";

// A dataset over one interlibrary table (alias `alias`) joined to its request q, or the requests
// themselves.
Dataset interlibraryBase(const char* name, const std::string& from, const std::string& alias) {
    Dataset d;
    d.name = name;
    d.from = from + " LEFT JOIN ill_partners p ON p.id = q.partner_id LEFT JOIN members m ON m.id = q.member_id";
    d.tenantCondition = alias + ".tenant_id = ?";
    d.libraryCondition = alias + ".library_id IN ({libraries})";
    d.periodColumn = alias + ".created_at";
    d.idSql = alias + ".id";
    d.searchColumns = {"q.request_number", "q.item_title", "m.full_name", "p.name"};
    d.columns = {
        {"request_id", "q.request_number"},
        {"item_title", "q.item_title"},
        {"member", "m.full_name"},
        {"partner", "p.name"},
        {"status", "lower(" + alias + ".status)", Kind::Code},
        {"required_date", "q.required_by", Kind::Date},
        {"expected_date", "q.due_date", Kind::Date},
        {"fee_amount", kRequestFees, Kind::Minor},
    };
    d.filters = {
        {"partner_id", "q.partner_id = {value}"},
        {"status", "lower(" + alias + ".status) = {value}", true},
    };
    d.figures = {{"fee_amount", "Fees", "COALESCE(SUM(\"fee_amount\"), 0)", Kind::Minor, {"fee_amount"}}};
    d.defaultSort = {{"request_id", true}};
    return d;
}

void setColumn(Dataset& d, const std::string& key, const std::string& sql, Kind kind) {
    for (auto& column : d.columns) {
        if (column.key == key) {
            column.sql = sql;
            column.kind = kind;
            return;
        }
    }
    d.columns.push_back({key, sql, kind});
}

Dataset requestsDataset(const char* name, const char* direction) {
    Dataset d = interlibraryBase(name, "ill_requests q", "q");
    d.scopes = {{name, std::string("q.direction = '") + direction + "'", {}}};
    return d;
}

Dataset shipmentsDataset() {
    Dataset d = interlibraryBase("ill_shipments", "ill_shipments sh JOIN ill_requests q ON q.id = sh.request_id", "sh");
    setColumn(d, "expected_date", "sh.expected_arrival_date", Kind::Date);
    d.scopes = {{"ill_shipments", "1 = 1", {}}};
    return d;
}

Dataset renewalsDataset() {
    Dataset d = interlibraryBase("ill_renewals", "ill_renewals rn JOIN ill_requests q ON q.id = rn.request_id", "rn");
    setColumn(d, "expected_date", "COALESCE(rn.approved_due_date, rn.requested_due_date)", Kind::Date);
    d.scopes = {{"ill_renewals", "1 = 1", {}}};
    return d;
}

Dataset feesDataset() {
    Dataset d = interlibraryBase("ill_fees", "ill_fees f JOIN ill_requests q ON q.id = f.request_id", "f");
    setColumn(d, "fee_amount", "f.amount_minor", Kind::Minor);
    setColumn(d, "currency_code", "UPPER(f.currency_code)", Kind::Text);
    setColumn(d, "fee_type", "f.fee_type", Kind::Text);
    d.amountColumn = "fee_amount";
    d.currencyColumn = "currency_code";
    d.scopes = {{"ill_fees", "1 = 1", {}}};
    d.figures = {{"fee_amount", "Fees", sumInCurrency("fee_amount", "\"status\" NOT IN ('cancelled', 'waived')"),
                  Kind::Minor, {"fee_amount", "currency_code", "status"}}};
    return d;
}

// One row per partner over its requests in the period.
Dataset partnersDataset() {
    Dataset d = interlibraryBase("ill_partners", "ill_requests q", "q");
    d.from = "ill_requests q JOIN ill_partners p ON p.id = q.partner_id";
    d.idSql = "p.id";
    d.groupBy = "p.id";
    d.searchColumns = {"p.name"};
    d.columns = {
        {"partner", "p.name"},
        {"status", "(CASE WHEN p.active = 1 THEN 'active' ELSE 'inactive' END)"},
        {"request_count", "COUNT(*)", Kind::Count},
        {"fee_amount", "COALESCE(SUM(" + std::string(kRequestFees) + "), 0)", Kind::Minor},
    };
    d.filters = {{"status", "(CASE WHEN p.active = 1 THEN 'active' ELSE 'inactive' END) = {value}", true}};
    d.scopes = {{"ill_partners", "1 = 1", {}}};
    d.figures = {
        {"request_count", "Requests", "COALESCE(SUM(\"request_count\"), 0)", Kind::Count, {"request_count"}},
        {"fee_amount", "Fees", "COALESCE(SUM(\"fee_amount\"), 0)", Kind::Minor, {"fee_amount"}},
    };
    d.defaultSort = {{"request_count", true}};
    return d;
}

Dataset historyDataset() {
    Dataset d = interlibraryBase("ill_history", "ill_events e JOIN ill_requests q ON q.id = e.request_id", "e");
    setColumn(d, "record_type", "e.entity_type", Kind::Text);
    setColumn(d, "status", "e.action", Kind::Text);
    setColumn(d, "created_at", "e.created_at", Kind::Instant);
    d.filters = {{"partner_id", "q.partner_id = {value}"}};
    d.scopes = {{"ill_history", "1 = 1", {}}};
    d.figures = {};
    d.defaultSort = {{"created_at", true}};
    return d;
}

}  // namespace

std::vector<Dataset> purchasingDatasets() {
    return {documentsDataset(),
            receivingDataset(),
            budgetsDataset(),
            requestsDataset("ill_borrowing", "borrowing"),
            requestsDataset("ill_lending", "lending"),
            shipmentsDataset(),
            renewalsDataset(),
            feesDataset(),
            partnersDataset(),
            historyDataset()};
}

}  // namespace shelvora::ReportDatasets::groups
