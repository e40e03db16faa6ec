#include "core/services/reporting_definition_catalog.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "core/services/reporting_definition_table.h"

namespace shelvora {

// The catalogue's builders, kept apart from other files of the same compile batch.
namespace report_catalog_build {
namespace {

using Json = nlohmann::ordered_json;
using namespace reporting_table;

const std::vector<std::string> kExports = {"excel", "csv", "pdf", "word"};

std::vector<std::string> listOf(std::string_view cell) {
    std::vector<std::string> list;
    while (!cell.empty()) {
        const auto comma = cell.find(',');
        list.emplace_back(cell.substr(0, comma));
        if (comma == std::string_view::npos) break;
        cell.remove_prefix(comma + 1);
    }
    return list;
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> list;
    for (const auto& part : parts) list.insert(list.end(), part.begin(), part.end());
    return list;
}

std::optional<std::string> optionalText(std::string_view cell) {
    if (cell.empty()) return std::nullopt;
    return std::string(cell);
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string valueFormatOf(std::string_view metric) {
    return metric == "amount_minor" || metric == "acquisition_cost_minor" ? "currency_minor" : "number";
}

// A category chart as a table row gives it (a type of "{}" is the empty record).
std::optional<ReportChart> chartOf(const ChartCell& cell) {
    if (cell.type.empty()) return std::nullopt;
    ReportChart chart;
    if (cell.type == "{}") return chart;
    chart.type = cell.type;
    chart.dimension = "category";
    chart.groupBy = std::string(cell.groupBy);
    chart.hasDateBucket = cell.hasDateBucket;
    chart.metric = cell.metric;
    chart.valueFormat = valueFormatOf(cell.metric);
    return chart;
}

// The chart rule of the derived definitions.
ReportChart derivedChart(std::string_view module, std::string_view type, const std::optional<std::string>& groupBy,
                         std::string_view key) {
    ReportChart chart;
    chart.type = type;
    chart.metric = key == "collection.acquisition_cost_summary" ? "acquisition_cost_minor"
                   : module == "accounts"                      ? "amount_minor"
                                                               : "count";
    chart.hasDateBucket = true;
    if (type == "line") {
        chart.dimension = "date";
        chart.dateBucket = contains(key, "daily") ? "day" : "month";
    } else {
        chart.dimension = "category";
        chart.groupBy = groupBy;
    }
    chart.valueFormat = valueFormatOf(chart.metric);
    return chart;
}

ReportDefinition fixedDefinition(const FixedRow& row) {
    ReportDefinition definition;
    definition.key = row.key;
    definition.module = row.key.substr(0, row.key.find('.'));
    definition.dataset = optionalText(row.dataset);
    definition.category = row.category;
    definition.name = row.name;
    definition.description = row.description;
    if (row.hasNameKey) definition.nameKey = definition.key;
    definition.popular = row.popular;
    definition.defaultDatePreset = optionalText(row.datePreset);
    definition.filters = listOf(row.filters);
    definition.defaultColumns = listOf(row.columns);
    definition.sortFields = listOf(row.sortFields);
    definition.groupFields = listOf(row.groupFields);
    definition.chart = chartOf(row.chart);
    definition.exports = kExports;
    return definition;
}

std::string acquisitionCategory(std::string_view namePart) {
    static const std::map<std::string_view, std::string_view> categories = {
        {"vendor_orders", "vendors"},   {"purchase_requests", "requests"},  {"purchase_orders", "orders"},
        {"receiving_status", "receiving"}, {"budget_utilization", "budgets"}, {"supplier_bills", "bills"},
    };
    const auto found = categories.find(namePart);
    return std::string(found == categories.end() ? "other" : found->second);
}

ReportDefinition acquisitionDefinition(const AcquisitionRow& row) {
    ReportDefinition definition;
    definition.key = "acquisitions." + std::string(row.namePart);
    definition.module = "acquisitions";
    definition.dataset = std::string(row.dataset);
    definition.scope = optionalText(row.scope);
    definition.category = acquisitionCategory(row.namePart);
    definition.name = row.name;
    definition.description = row.description;
    definition.nameKey = definition.key;
    definition.popular = true;
    if (row.namePart != "budget_utilization") definition.defaultDatePreset = "this_month";
    definition.filters = joined({{"library_id"}, listOf(row.extraFilters), {"date_from", "date_to"}});
    definition.defaultColumns = listOf(row.columns);
    definition.sortFields = definition.defaultColumns;
    if (row.namePart == "vendor_orders") {
        definition.groupFields = {"vendor"};
        definition.chart = chartOf({"bar", "vendor", "count"});
    }
    definition.exports = kExports;
    return definition;
}

ReportDefinition interlibraryLoan(const IllRow& row) {
    ReportDefinition definition;
    definition.key = "ill." + std::string(row.namePart);
    definition.module = "ill";
    definition.dataset = "ill_" + std::string(row.namePart);
    definition.scope = definition.dataset;
    definition.category = row.namePart;
    definition.name = row.name;
    definition.description = row.description;
    definition.nameKey = definition.key;
    definition.popular = true;
    definition.defaultDatePreset = "this_month";
    definition.filters = joined({{"library_id"}, listOf(row.extraFilters), {"date_from", "date_to"}});
    definition.defaultColumns = listOf(row.columns);
    definition.sortFields = definition.defaultColumns;
    definition.exports = kExports;
    return definition;
}

// A new record on every call: the outstanding rows of the derived list start from it.
ReportDefinition outstandingDefinition() {
    ReportDefinition definition;
    definition.key = "accounts.outstanding_amounts";
    definition.module = "accounts";
    definition.dataset = "account_invoices";
    definition.scope = "invoice_outstanding";
    definition.category = "outstanding";
    definition.name = "Outstanding Amounts";
    definition.description = "Review unpaid and partially paid invoice balances.";
    definition.nameKey = definition.key;
    definition.popular = true;
    definition.filters = {"library_id", "date_from", "date_to", "invoice_status", "source_type"};
    definition.defaultColumns = {"invoice_number", "invoice_date", "due_date", "party", "source_type",
                                 "total",          "paid",         "balance",  "status"};
    definition.sortFields = {"invoice_date", "due_date", "party", "balance", "status"};
    definition.groupFields = {"status"};
    definition.chart = chartOf({"bar", "status", "amount_minor"});
    definition.exports = kExports;
    return definition;
}

ReportDefinition accountsOperationalDefinition(const AccountsOperationalRow& row) {
    ReportDefinition definition;
    definition.key = row.key;
    definition.module = "accounts";
    definition.dataset = std::string(row.dataset);
    definition.scope = optionalText(row.scope);
    definition.category = row.category;
    definition.name = row.name;
    definition.description = row.description;
    definition.nameKey = definition.key;
    definition.popular = true;
    definition.defaultDatePreset = "this_month";
    definition.filters = joined({{"library_id", "date_from", "date_to"}, listOf(row.extraFilters)});
    definition.defaultColumns = listOf(row.columns);
    definition.sortFields = definition.defaultColumns;
    definition.exports = kExports;
    return definition;
}

const std::vector<std::string> kLostBookColumns = {"accession_number", "title",         "material_type",
                                                   "library",          "location",      "status",
                                                   "responsibility",   "responsible_member", "reported_at",
                                                   "reported_by"};

// The special cases of the derived list; the first that matches decides.
void applySpecialCase(ReportDefinition& definition) {
    const std::string& key = definition.key;
    if (key == "circulation.lost_books" || key == "circulation.damaged_books") {
        definition.dataset = "collection";
        definition.defaultDatePreset.reset();
        definition.filters = {"library_id", "material_type", "copy_status", "date_from", "date_to"};
        definition.defaultColumns = kLostBookColumns;
        definition.sortFields = {"title",    "accession_number", "material_type", "library",
                                 "location", "status",           "reported_at"};
    } else if (key == "members.renewed_memberships") {
        definition.dataset = "member_renewals";
        definition.scope = "membership_renewals";
        definition.filters = {"library_id", "member_type_id", "membership_plan_id", "date_from", "date_to"};
        definition.defaultColumns = {"member_id",   "name",        "member_type",   "membership_plan",
                                     "renewal_date", "expiry_date", "renewal_source"};
        definition.sortFields = {"renewal_date", "name", "member_type", "membership_plan", "expiry_date"};
        definition.groupFields = {"membership_plan"};
    } else if (key == "collection.missing_copies" || key == "collection.lost_copies" ||
               key == "collection.damaged_copies" || key == "collection.missing_items") {
        definition.defaultColumns = kLostBookColumns;
    } else if (key == "collection.copies_by_title") {
        for (const char* column :
             {"edition", "acquired_at", "responsibility", "responsible_member", "reported_at", "reported_by"}) {
            definition.defaultColumns.emplace_back(column);
        }
    } else if (key == "collection.title_register") {
        definition.dataset = "collection_titles";
        definition.scope.reset();
        definition.filters = {"library_id", "material_type", "copy_status", "date_from",
                              "date_to",    "catalog_id",    "department",  "subject"};
        definition.defaultColumns = listOf(
            "title,department,subject,material_type,classification,editor,author,publisher,edition,number_of_pages,"
            "total_copies,available,issued,unavailable,lost,damaged,inventory_missing,missing_accession,"
            "missing_shelf_location,total_issues,last_issue_date,acquisition_cost");
        definition.sortFields = {"title", "publisher", "edition", "total_copies", "total_issues", "last_issue_date"};
        definition.groupFields.clear();
        definition.chart = ReportChart{};
    } else if (key.starts_with("collection.catalog_") || key == "collection.catalogue_register" ||
               key == "collection.recently_added_titles") {
        definition.dataset = "collection_catalogs";
        definition.scope = "catalog_active";
        definition.filters = {"library_id", "material_type", "date_from", "date_to"};
        definition.defaultColumns = {"title",          "material_type", "library",  "subject",
                                     "classification", "author",        "publisher", "number_of_pages"};
        definition.sortFields = {"title", "material_type", "library", "subject", "publisher"};
        if (key == "collection.recently_added_titles") definition.defaultDatePreset = "this_month";
    }
}

std::optional<std::string> derivedDatePreset(std::string_view key, const std::optional<std::string>& basePreset) {
    if (contains(key, "daily")) return "today";
    if (contains(key, "growth") || contains(key, "acquisitions")) return "this_year";
    return basePreset;
}

ReportDefinition variant(const VariantRow& row, const std::vector<ReportDefinition>& bases) {
    static const std::map<std::string_view, std::string_view> outstandingScopes = {
        {"accounts.outstanding_fines", "invoice_fines"},
        {"accounts.member_dues", "invoice_member_dues"},
        {"accounts.unpaid_transactions", "invoice_outstanding"},
    };
    if (const auto scope = outstandingScopes.find(row.key); scope != outstandingScopes.end()) {
        ReportDefinition definition = outstandingDefinition();
        definition.key = row.key;
        definition.nameKey = definition.key;
        definition.name = row.name;
        definition.description = row.description;
        definition.popular = row.popular;
        definition.scope = std::string(scope->second);
        return definition;
    }
    const auto base = std::find_if(bases.begin(), bases.end(), [&](const auto& b) { return b.key == row.base; });
    ReportDefinition definition = *base;
    definition.key = row.key;
    definition.nameKey = definition.key;
    definition.category = row.category;
    definition.name = row.name;
    definition.description = row.description;
    definition.scope = optionalText(row.scope);
    definition.groupFields = listOf(row.groupFields);
    definition.popular = row.popular;
    definition.defaultDatePreset = derivedDatePreset(row.key, base->defaultDatePreset);
    const std::optional<std::string> firstGroup =
        definition.groupFields.empty() ? std::nullopt : std::optional(definition.groupFields.front());
    definition.chart = derivedChart(base->module, row.chartType, firstGroup, row.key);
    applySpecialCase(definition);
    return definition;
}

std::vector<ReportDefinition> buildDefinitions() {
    std::vector<ReportDefinition> list;
    list.reserve(143);
    for (const auto& row : overviews()) list.push_back(fixedDefinition(row));
    // The derived definitions copy the overviews as they stand before the last pass.
    const std::vector<ReportDefinition> bases(list.begin(), list.end());
    for (const auto& row : acquisitions()) list.push_back(acquisitionDefinition(row));
    for (const auto& row : interlibraryLoans()) list.push_back(interlibraryLoan(row));
    list.push_back(outstandingDefinition());
    for (const auto& row : accountsOperational()) list.push_back(accountsOperationalDefinition(row));
    for (const auto& row : literals()) list.push_back(fixedDefinition(row));
    for (const auto& row : variants()) list.push_back(variant(row, bases));
    // The summary itself lists every transaction type, so it offers no transaction type filter.
    for (auto& definition : list) {
        if (definition.key != "circulation.summary") continue;
        std::erase(definition.filters, "transaction_type");
    }
    return list;
}

// The circulation reports whose listed filters replace the ones they copy.
const std::map<std::string, std::vector<std::string>>& circulationFilters() {
    static const auto table = [] {
        std::map<std::string, std::vector<std::string>> filters;
        const auto put = [&](std::initializer_list<const char*> keys, std::string_view list) {
            for (const char* key : keys) filters[key] = listOf(list);
        };
        put({"circulation.daily", "circulation.monthly"}, "library_id,date_from,date_to,transaction_type");
        put({"circulation.current_loans", "circulation.overdue_items", "circulation.overdue_aging",
             "circulation.reservation_summary", "circulation.pending_reservations",
             "circulation.cancelled_reservations"},
            "library_id,date_from,date_to,material_type,member_type_id,status");
        put({"circulation.items_issued", "circulation.items_returned", "circulation.return_trends",
             "circulation.late_returns", "circulation.renewal_summary", "circulation.fulfilled_reservations"},
            "library_id,date_from,date_to,material_type,member_type_id");
        put({"circulation.issues_by_material_type", "circulation.most_borrowed_items",
             "circulation.overdue_by_material_type"},
            "library_id,date_from,date_to,material_type");
        put({"circulation.issues_by_member_type", "circulation.overdue_by_member",
             "circulation.renewals_by_member_type"},
            "library_id,date_from,date_to,member_type_id");
        put({"circulation.issues_by_library", "circulation.most_active_member"}, "library_id,date_from,date_to");
        put({"circulation.lost_books", "circulation.damaged_books"},
            "library_id,material_type,copy_status,date_from,date_to");
        return filters;
    }();
    return table;
}

const std::map<std::string, std::vector<std::string>>& circulationStatusOptions() {
    static const std::map<std::string, std::vector<std::string>> table = {
        {"circulation.current_loans", {"issued", "renewed"}},
        {"circulation.overdue_items", {"issued", "renewed"}},
        {"circulation.overdue_aging", {"issued", "renewed"}},
        {"circulation.reservation_summary",
         {"queued", "ready_for_pickup", "paused", "fulfilled", "cancelled", "expired"}},
        {"circulation.pending_reservations", {"queued", "ready_for_pickup", "paused"}},
        {"circulation.cancelled_reservations", {"cancelled", "expired"}},
    };
    return table;
}

// A filter value in the form the allowed values are written in.
std::optional<std::string> optionValueText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return std::nullopt;
}

bool isAllowed(const std::vector<std::string>& allowed, const Json& value) {
    const auto text = optionValueText(value);
    return text && std::find(allowed.begin(), allowed.end(), *text) != allowed.end();
}

}  // namespace
}  // namespace report_catalog_build


const std::vector<std::string>& ReportingDefinitionCatalog::modules() {
    static const std::vector<std::string> list = {"collection", "circulation",  "members",      "accounts",
                                                  "visitors",   "reading_room", "acquisitions", "ill"};
    return list;
}

bool ReportingDefinitionCatalog::isReportModule(std::string_view module) {
    const auto& list = modules();
    return std::find(list.begin(), list.end(), module) != list.end();
}

const std::vector<ReportDefinition>& ReportingDefinitionCatalog::definitions() {
    static const std::vector<ReportDefinition> list = build();
    return list;
}

std::vector<ReportDefinition> ReportingDefinitionCatalog::build() { return report_catalog_build::buildDefinitions(); }

namespace report_catalog_build {
namespace {

// One module's definitions, each prepared for the screens and the runner.
std::vector<ReportDefinition> prepareModule(std::string_view module) {
    std::vector<ReportDefinition> list;
    for (const auto& source : ReportingDefinitionCatalog::definitions()) {
        if (source.module != module) continue;
        ReportDefinition& definition = list.emplace_back(source);
        if (module == "circulation") {
            if (const auto filters = circulationFilters().find(definition.key); filters != circulationFilters().end()) {
                definition.filters = filters->second;
            }
            if (const auto statuses = circulationStatusOptions().find(definition.key);
                statuses != circulationStatusOptions().end()) {
                definition.filterOptionValues.emplace();
                definition.filterOptionValues->emplace_back("status", statuses->second);
            }
        } else if (module == "collection" && (!definition.dataset || *definition.dataset == "collection")) {
            for (const char* extra : {"catalog_id", "department", "subject"}) definition.filters.emplace_back(extra);
        }
        auto& columns = definition.columns.emplace();
        columns.reserve(definition.defaultColumns.size());
        for (const auto& column : definition.defaultColumns) {
            columns.push_back({column, ReportingDefinitionCatalog::columnLabel(column)});
        }
    }
    return list;
}

}  // namespace
}  // namespace report_catalog_build

const std::vector<ReportDefinition>& ReportingDefinitionCatalog::forModule(std::string_view module) {
    // Every run and listing looks its module up here; the lists are built once, like definitions().
    static const std::vector<std::vector<ReportDefinition>> prepared = [] {
        std::vector<std::vector<ReportDefinition>> lists;
        for (const auto& name : modules()) lists.push_back(report_catalog_build::prepareModule(name));
        return lists;
    }();
    static const std::vector<ReportDefinition> none;
    const auto& names = modules();
    const auto found = std::find(names.begin(), names.end(), module);
    return found == names.end() ? none : prepared[static_cast<std::size_t>(found - names.begin())];
}

nlohmann::ordered_json ReportingDefinitionCatalog::sanitizeFilters(const ReportDefinition& definition,
                                                           const nlohmann::ordered_json& filters) {
    using namespace report_catalog_build;
    Json kept = Json::object();
    if (!filters.is_object()) return kept;
    for (const auto& [key, value] : filters.items()) {
        if (!definition.acceptsFilter(key)) continue;
        const auto* allowed = definition.allowedValues(key);
        if (!allowed) {
            kept[key] = value;
        } else if (value.is_array()) {
            Json values = Json::array();
            for (const auto& entry : value) {
                if (isAllowed(*allowed, entry)) values.push_back(entry);
            }
            if (!values.empty()) kept[key] = std::move(values);
        } else if (isAllowed(*allowed, value)) {
            kept[key] = value;
        }
    }
    return kept;
}

nlohmann::ordered_json ReportingDefinitionCatalog::filterOptions(const ReportDefinition& definition,
                                                         const nlohmann::ordered_json& options) {
    using namespace report_catalog_build;
    Json kept = Json::object();
    if (!options.is_object()) return kept;
    for (const auto& [key, list] : options.items()) {
        if (!definition.acceptsFilter(key)) continue;
        const auto* allowed = definition.allowedValues(key);
        if (!allowed) {
            kept[key] = list;
            continue;
        }
        Json narrowed = Json::array();
        if (list.is_array()) {
            for (const auto& option : list) {
                if (option.is_object() && option.contains("value") && isAllowed(*allowed, option["value"])) {
                    narrowed.push_back(option);
                }
            }
        }
        kept[key] = std::move(narrowed);
    }
    return kept;
}

std::string ReportingDefinitionCatalog::columnLabel(std::string_view columnKey) {
    std::string label;
    label.reserve(columnKey.size());
    bool startOfPiece = true;
    for (const char c : columnKey) {
        if (c == '_') {
            label.push_back(' ');
            startOfPiece = true;
            continue;
        }
        label.push_back(startOfPiece && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
        startOfPiece = false;
    }
    return label;
}

const std::vector<std::string>& ReportingDefinitionCatalog::knownFilterKeys() {
    static const std::vector<std::string> keys = report_catalog_build::listOf(
        "library_id,date_from,date_to,material_type,copy_status,catalog_id,department,subject,category,"
        "transaction_type,status,member_type_id,member_status,membership_plan_id,payment_method,record_status,"
        "invoice_status,source_type,donation_kind,vendor_id,budget_id,partner_id,visitor_type,visit_status,"
        "payment_status");
    return keys;
}

}  // namespace shelvora
