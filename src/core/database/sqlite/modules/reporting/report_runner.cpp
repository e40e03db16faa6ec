#include "core/database/sqlite/modules/reporting/report_runner.h"

#include <algorithm>
#include <utility>

#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/modules/members/member_dates.h"
#include "core/database/sqlite/modules/reporting/report_access.h"
#include "core/database/sqlite/modules/reporting/report_datasets.h"
#include "core/database/sqlite/modules/reporting/report_period.h"
#include "core/database/sqlite/modules/reporting/report_runner_detail.h"
#include "core/errors/errors.h"
#include "core/services/backend/unavailable_accounts_reporting_services.h"
#include "core/services/reporting_definition_catalog.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::ReportRunner {
namespace report_runner_detail {
namespace {

Json contextOf(sqlite::Connection& db, const std::string& tenantId, const std::string& userId,
               const std::vector<std::string>& libraries) {
    Json context = Json::object();
    const auto tenant = db.queryOne("SELECT name FROM tenants WHERE id = ?", {tenantId});
    std::string organization = tenant && tenant->at("name").is_string() ? tenant->at("name").get<std::string>() : "";
    std::string logo;
    if (db.tableExists("library_info")) {
        if (const auto info = db.queryOne("SELECT name, logo FROM library_info ORDER BY rowid LIMIT 1")) {
            if (organization.empty() && info->at("name").is_string()) organization = info->at("name").get<std::string>();
            if (info->at("logo").is_string() && startsWith(info->at("logo").get<std::string>(), "data:")) {
                logo = info->at("logo").get<std::string>();
            }
        }
    }
    context["organization_name"] = organization;
    Sql names;
    names.text = "SELECT name FROM libraries WHERE tenant_id = ? AND id IN (";
    names.params.emplace_back(tenantId);
    names.add("{libraries}) ORDER BY name COLLATE NOCASE", Bindings{libraries, {}, {}});
    Json libraryNames = Json::array();
    for (const auto& row : db.query(names.text, names.params)) {
        if (row.at("name").is_string()) libraryNames.push_back(row.at("name"));
    }
    context["library_names"] = libraryNames;
    const auto user = db.queryOne("SELECT name FROM users WHERE uuid = ? LIMIT 1", {userId});
    context["generated_by_name"] = user && user->at("name").is_string() ? user->at("name").get<std::string>() : "";
    context["logo_data_uri"] = logo;
    return context;
}

}  // namespace
}  // namespace report_runner_detail

void setSummaryRowSpanForTesting(long long rows) { report_runner_detail::summaryRowSpan = rows; }

void setTallyKeySpanForTesting(long long entries) { report_runner_detail::tallyKeySpan = entries; }

long long tallyKeySpanForTesting() { return report_runner_detail::tallyKeySpan; }

long long summaryRowSpanForTesting() { return report_runner_detail::summaryRowSpan; }

bool isExportFormat(std::string_view action) {
    return action == "csv" || action == "excel" || action == "pdf" || action == "word";
}

bool isExportAction(std::string_view action) { return action == "preview" || isExportFormat(action); }

void addDeclaredColumnFormats(std::string_view module, std::string_view reportKey, nlohmann::ordered_json& result) {
    using namespace report_runner_detail;
    if (!result.is_object()) return;
    const auto& definitions = ReportingDefinitionCatalog::forModule(module);
    const auto found = std::find_if(definitions.begin(), definitions.end(),
                                    [&](const ReportDefinition& d) { return d.key == reportKey; });
    if (found == definitions.end()) return;
    const Dataset* dataset = ReportDatasets::find(found->dataset.value_or(std::string(module)));
    if (!dataset) return;
    const Json applied = result.value("applied", Json::object());
    const Json listed = applied.is_object() ? applied.value("columns", Json::array()) : Json::array();
    std::vector<std::string> columns;
    if (listed.is_array()) {
        for (const auto& key : listed) {
            if (key.is_string()) columns.push_back(key.get<std::string>());
        }
    }
    if (columns.empty()) columns = found->defaultColumns;
    Json formats = result.contains("column_formats") && result["column_formats"].is_object() ? result["column_formats"]
                                                                                              : Json::object();
    Json codes = result.contains("column_codes") && result["column_codes"].is_object() ? result["column_codes"]
                                                                                        : Json::object();
    declareColumnFormats(*dataset, columns, formats, codes);
    result["column_formats"] = std::move(formats);
    result["column_codes"] = std::move(codes);
}

bool isRowsOnly(const nlohmann::ordered_json& request) {
    if (!request.is_object()) return false;
    const auto action = request.find("_action");
    if (action != request.end() && action->is_string() && isExportAction(action->get<std::string>())) return false;
    return report_runner_detail::flagField(request, "rows_only");
}

nlohmann::ordered_json run(const WithConnection& withConnection, const std::string& tenantId,
                           const std::string& userId, const std::string& module, const nlohmann::ordered_json& request,
                           std::chrono::system_clock::time_point now, const RowPages* pages) {
    using namespace report_runner_detail;
    const Json body = request.is_object() ? request : Json::object();
    Plan plan;

    const auto key = textField(body, "report_key");
    const auto& definitions = ReportingDefinitionCatalog::forModule(module);
    const auto found = std::find_if(definitions.begin(), definitions.end(),
                                    [&](const ReportDefinition& d) { return key && d.key == *key; });
    if (found == definitions.end()) refuse(kReportNotFound);
    plan.definition = *found;
    plan.filters = ReportingDefinitionCatalog::sanitizeFilters(plan.definition, body.value("filters", Json::object()));

    auto dateFrom = textField(body, "date_from");
    auto dateTo = textField(body, "date_to");
    auto preset = textField(body, "date_preset");
    if (preset == "custom" && (!dateFrom || !dateTo)) refuse(kDatesRequired);
    plan.action = textField(body, "_action").value_or("view");

    std::vector<std::string> allowed;
    withConnection([&](sqlite::Connection& db) {
        ReportAccess::assertLocalReportPermission(db, tenantId, userId, module,
                                                  isExportAction(plan.action) ? "export" : "view");
        const std::string dataset = plan.definition.dataset.value_or(module);
        plan.dataset = ReportDatasets::find(dataset);
        if (!plan.dataset) throw refusalError(RefusalCode::local_mode_unavailable);
        // A list names the libraries exactly; null is the same as leaving it out.
        if (body.contains("library_ids") && !body["library_ids"].is_null()) {
            if (!body["library_ids"].is_array()) refuse(kInvalidLibraryScope);
            plan.bindings.libraries = ReportAccess::exactLocalReportLibraries(
                body["library_ids"], ReportAccess::allowedReportLibraries(db, tenantId, userId));
        } else {
            auto libraryId = textField(body, "library_id");
            if (!libraryId) libraryId = textField(plan.filters, "library_id");
            plan.bindings.libraries = ReportAccess::allowedReportLibraries(db, tenantId, userId, libraryId);
        }
        plan.zoneId = collection::organizationTimeZoneId(db);
        plan.bindings.today = members::formatCalendarDate(collection::organizationDayAt(db, now));
        plan.bindings.currency = collection::circulationCurrencyCode(db, tenantId);
    });
    if (plan.bindings.libraries.empty()) refuse(kNoPermittedLibrary);
    plan.bindings.now = collection::circulationTimeText(now);
    plan.bindings.tenant = tenantId;

    if (plan.definition.scope) plan.scope = plan.dataset->scope(*plan.definition.scope);
    if (!preset && !dateFrom && !dateTo && plan.definition.defaultDatePreset) preset = plan.definition.defaultDatePreset;
    plan.datePreset = preset.value_or("");
    plan.window = ReportPeriod::window(plan.datePreset, dateFrom, dateTo, plan.zoneId, now);
    const auto zoneDay = plan.window ? plan.window : ReportPeriod::window("today", std::nullopt, std::nullopt, plan.zoneId, now);
    if (zoneDay) plan.bindings.utcOffset = std::to_string(zoneDay->utcOffsetSeconds) + " seconds";
    // Filter keys that are not conditions of the dataset (the period, the library) are applied above.
    plan.filters.erase("date_from");
    plan.filters.erase("date_to");
    plan.filters.erase("library_id");

    if (auto search = textField(body, "search")) {
        if (search->size() > kMaxSearchLength) refuse(kSearchTooLong);
        plan.search = std::move(search);
    }
    plan.columns = knownColumns(*plan.dataset, body.value("columns", Json::array()));
    if (plan.columns.empty()) plan.columns = knownColumns(*plan.dataset, Json(plan.definition.defaultColumns));
    plan.sort = sortOf(plan, body.value("sort", Json::array()));
    const auto& groupFields = plan.definition.groupFields;
    if (const auto group = textField(body, "group_by");
        group && std::find(groupFields.begin(), groupFields.end(), *group) != groupFields.end() &&
        plan.dataset->column(*group)) {
        plan.groupBy = group;
    } else if (!groupFields.empty() && plan.dataset->column(groupFields.front())) {
        plan.groupBy = groupFields.front();
    }
    plan.chart = plan.definition.chart.value_or(ReportChart{});
    plan.comparePrevious = flagField(body, "compare_previous");

    const bool exportish = isExportAction(plan.action);
    const long long pageCap = exportish ? 100000 : 100;
    plan.perPage = std::clamp(integerField(body, "per_page", exportish ? 100000 : 50), 10LL, pageCap);
    // Far past any last page, and small enough that its offset cannot overflow.
    constexpr long long kMaxPage = 10'000'000;
    plan.page = std::clamp(integerField(body, "page", 1), 1LL, kMaxPage);

    // A page of a run already shown: its figures, groups and chart stay as the run read them, so
    // only the page's rows are read.
    const bool rowsOnly = isRowsOnly(body);
    // The figures and groups first: their row count is the total, so the rows are counted in the
    // same pass that sums and groups them, and an export over the limit is refused before any row
    // is read.
    Summary summary;
    long long total = 0;
    if (!rowsOnly) {
        summary = summaryOf(withConnection, plan, tenantId);
        const Json& counted = summary.kpis.front()["value"];
        total = counted.is_number_integer() ? counted.get<long long>() : 0;
        if (isExportFormat(plan.action) && total > static_cast<long long>(kMaxExportRows)) refuse(kTooManyExportRows);
    }

    Json result = Json::object();
    Json definition = plan.definition.toJson();
    definition["dataset"] = plan.dataset->name;
    result["definition"] = definition;

    Json applied = Json::object();
    applied["report_key"] = plan.definition.key;
    applied["library_ids"] = plan.bindings.libraries;
    applied["date_preset"] = plan.datePreset.empty() ? Json(nullptr) : Json(plan.datePreset);
    applied["date_from"] = plan.window ? Json(plan.window->dateFrom) : Json(nullptr);
    applied["date_to"] = plan.window ? Json(plan.window->dateTo) : Json(nullptr);
    applied["search"] = plan.search ? Json(*plan.search) : Json(nullptr);
    applied["filters"] = plan.filters;
    applied["columns"] = plan.columns;
    Json sort = Json::array();
    for (const auto& [column, descending] : plan.sort) sort.push_back({{"field", column}, {"direction", descending ? "desc" : "asc"}});
    applied["sort"] = sort;
    applied["group_by"] = plan.groupBy ? Json(*plan.groupBy) : Json(nullptr);
    applied["compare_previous"] = plan.comparePrevious;
    result["applied"] = applied;
    // The kind of every shown column that is not plain text, and the codes of those that hold a
    // closed list of them, so that every screen and file shows a value the same way.
    Json formats = Json::object();
    Json codes = Json::object();
    declareColumnFormats(*plan.dataset, plan.columns, formats, codes);
    result["column_formats"] = std::move(formats);
    result["column_codes"] = std::move(codes);

    // The rows are read last, into their place here or handed on page by page.
    if (rowsOnly) {
        result["rows"] = Json::array();
        result["pagination"] = {{"page", plan.page}, {"per_page", plan.perPage}};
    } else {
        result["kpis"] = withCurrency(summary.kpis, plan.bindings.currency);
        if (plan.comparePrevious && plan.window) {
            const auto before = ReportPeriod::previous(*plan.window, plan.zoneId);
            result["comparison"] = {{"date_from", before.dateFrom},
                                    {"date_to", before.dateTo},
                                    {"kpis", withCurrency(figures(withConnection, plan, before, tenantId),
                                                          plan.bindings.currency)}};
        } else {
            result["comparison"] = nullptr;
        }
        result["chart"] = chart(withConnection, plan, tenantId, summary.groups, total);
        result["groups"] = summary.groups;
        result["rows"] = Json::array();
        const long long lastPage = std::max(1LL, (total + plan.perPage - 1) / plan.perPage);
        result["pagination"] = {{"page", plan.page}, {"per_page", plan.perPage}, {"total", total}, {"last_page", lastPage}};
    }
    result["generated"] = {{"generated_at", formatUtcIsoTime(now)},
                           {"generated_by", userId},
                           {"tenant_id", tenantId},
                           {"library_ids", plan.bindings.libraries},
                           {"query_ms", 0}};
    withConnection([&](sqlite::Connection& db) {
        result["context"] = contextOf(db, tenantId, userId, plan.bindings.libraries);
    });

    const std::optional<long long> counted = rowsOnly ? std::nullopt : std::optional<long long>(total);
    if (pages && !rowsOnly) {
        pages->begin(result);
        streamRows(withConnection, plan, tenantId, counted, *pages);
        return result;
    }
    // A long page over most of its table is read in table order; any other page by its ids.
    // A grouped run over many records is read in ranges of whole groups.
    Json& rows = result["rows"];
    if (const auto parts = groupRanges(withConnection, plan)) {
        rows = groupedPageRows(withConnection, plan, tenantId, *parts);
    } else if (const auto span = tableOrderSpan(withConnection, plan, counted, tenantId)) {
        rows = tableOrderRows(withConnection, plan, tenantId, *span);
    } else {
        const auto ranged = rangedPageIds(withConnection, plan, tenantId);
        rows = pageRows(withConnection, plan, tenantId, ranged ? *ranged : pageIds(withConnection, plan, tenantId));
    }
    return result;
}

}  // namespace shelvora::ReportRunner
