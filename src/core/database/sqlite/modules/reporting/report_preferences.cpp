#include "core/database/sqlite/modules/reporting/report_preferences.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/database/sqlite/modules/collection_items/holding_subjects.h"
#include "core/database/sqlite/modules/reporting/report_access.h"
#include "core/database/sqlite/modules/reporting/report_dataset_groups.h"
#include "core/database/sqlite/modules/reporting/report_runner.h"
#include "core/errors/errors.h"
#include "core/localization/catalogue_entry_texts.h"
#include "core/reports/report_export_values.h"
#include "core/services/reporting_definition_catalog.h"
#include "core/services/security_service.h"
#include "core/utils/field_bounds.h"
#include "core/utils/text.h"

namespace shelvora::ReportPreferences {

namespace report_preferences_detail {
namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void refuse(std::string_view sentence) { throw StateError(std::string(sentence)); }

std::string textOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

Json decoded(const Json& stored) {
    if (!stored.is_string()) return nullptr;
    try {
        return Json::parse(stored.get<std::string>());
    } catch (const Json::parse_error&) {
        return nullptr;
    }
}

void requireReport(const std::string& module, const std::string& reportKey) {
    const auto& definitions = ReportingDefinitionCatalog::forModule(module);
    if (std::none_of(definitions.begin(), definitions.end(),
                     [&](const ReportDefinition& d) { return d.key == reportKey; })) {
        refuse(ReportRunner::kReportNotFound);
    }
}

std::string configurationText(const Json& configuration) {
    const std::string text = configuration.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > kMaxConfigurationBytes) refuse("The report configuration is too large.");
    return text;
}

Json options(sqlite::Connection& db, const std::string& sql, const sqlite::Params& params) {
    Json list = Json::array();
    for (const auto& row : db.query(sql, params)) list.push_back({{"value", row["value"]}, {"label", row["label"]}});
    return list;
}

Json fixedOptions(std::initializer_list<std::pair<const char*, const char*>> entries) {
    Json list = Json::array();
    for (const auto& [value, label] : entries) list.push_back({{"value", value}, {"label", label}});
    return list;
}

// A choice per code, labelled as the report's cells show the code.
Json codeOptions(const std::vector<std::string>& codes) {
    Json list = Json::array();
    for (const auto& code : codes) list.push_back({{"value", code}, {"label", report_export::codeLabel(code)}});
    return list;
}

// The most records of one kind a choice list offers.
constexpr int kMaxPickedRecords = 2000;

// The organization's material types by their names, then the types the permitted libraries' counted
// copies carry that it has not named (a library that set up none has only the built-in keys), each
// labelled as the report's cells show it. The kept copy tally holds a few rows per library and type.
Json materialTypeOptions(sqlite::Connection& db, const std::string& tenantId,
                         const std::vector<std::string>& libraries) {
    Json list = Json::array();
    std::set<std::string> named;
    if (db.tableExists("collection_material_types")) {
        for (const auto& row : db.query("SELECT material_key AS value, name AS label FROM collection_material_types "
                                        "WHERE tenant_id = ? ORDER BY display_order, name",
                                        {tenantId})) {
            const std::string key = textOf(row["value"]);
            if (trim(key).empty() || !named.insert(key).second) continue;
            const std::string name = textOf(row["label"]);
            list.push_back({{"value", key}, {"label", trim(name).empty() ? report_export::codeLabel(key) : name}});
        }
    }
    if (libraries.empty() || !db.tableExists("copy_report_tally")) return list;
    std::string marks;
    sqlite::Params params = {tenantId};
    for (const auto& id : libraries) {
        marks += marks.empty() ? "?" : ", ?";
        params.emplace_back(id);
    }
    std::set<std::string> used;
    for (const auto& row : db.query("SELECT DISTINCT material_type_key AS value FROM copy_report_tally WHERE "
                                    "tenant_id = ? AND library_id IN (" + marks + ") AND copies > 0 AND "
                                    "typeof(material_type_key) = 'text' LIMIT " + std::to_string(kMaxPickedRecords),
                                    params)) {
        const std::string key = textOf(row["value"]);
        if (!trim(key).empty() && !named.count(key)) used.insert(key);
    }
    for (const auto& key : used) {
        const auto builtIn = builtInMaterialTypeName(key, AppLanguage::English);
        list.push_back({{"value", key}, {"label", builtIn ? std::string(*builtIn) : report_export::codeLabel(key)}});
    }
    return list;
}

// The option lists of every filter key, for the organization's permitted libraries.
Json filterOptionLists(sqlite::Connection& db, const std::string& tenantId, const std::vector<std::string>& libraries) {
    Json lists = Json::object();
    std::string marks;
    sqlite::Params params = {tenantId};
    for (const auto& id : libraries) {
        marks += marks.empty() ? "?" : ", ?";
        params.emplace_back(id);
    }
    lists["library_id"] = libraries.empty() ? Json::array()
                                            : options(db, "SELECT id AS value, name AS label FROM libraries WHERE "
                                                          "tenant_id = ? AND id IN (" + marks + ") ORDER BY name",
                                                      params);
    const auto tenantOnly = [&](const char* sql) { return options(db, sql, {tenantId}); };
    lists["material_type"] = materialTypeOptions(db, tenantId, libraries);
    lists["copy_status"] = fixedOptions({{"available", "Available"},
                                         {"issued", "Issued"},
                                         {"reserved", "Reserved"},
                                         {"lost", "Lost"},
                                         {"missing", "Missing"},
                                         {"damaged", "Damaged"},
                                         {"withdrawn", "Withdrawn"}});
    lists["transaction_type"] =
        fixedOptions({{"issue", "Issue"}, {"renewal", "Renewal"}, {"return", "Return"}, {"reservation", "Reservation"}});
    lists["status"] = fixedOptions({{"issued", "Issued"},
                                    {"renewed", "Renewed"},
                                    {"returned", "Returned"},
                                    {"lost", "Lost"},
                                    {"queued", "Queued"},
                                    {"ready_for_pickup", "Ready For Pickup"},
                                    {"paused", "Paused"},
                                    {"fulfilled", "Fulfilled"},
                                    {"cancelled", "Cancelled"},
                                    {"expired", "Expired"}});
    namespace codes = ReportDatasets::groups::codes;
    lists["payment_method"] = codeOptions(codes::paymentMethods());
    lists["record_status"] = codeOptions(codes::ledgerStatuses());
    lists["invoice_status"] = codeOptions(codes::invoiceStatuses());
    lists["donation_kind"] = codeOptions(codes::donationKinds());
    lists["visitor_type"] = codeOptions(codes::visitorTypes());
    lists["visit_status"] = codeOptions(codes::visitStatuses());
    lists["member_status"] = fixedOptions({{"active", "Active"}, {"inactive", "Inactive"}, {"suspended", "Suspended"}});
    lists["member_type_id"] =
        tenantOnly("SELECT id AS value, name AS label FROM member_types WHERE tenant_id = ? ORDER BY display_order, name");
    lists["membership_plan_id"] = tenantOnly(
        "SELECT id AS value, name AS label FROM membership_plans WHERE tenant_id = ? ORDER BY display_order, name");
    // Vendors, budgets and partners are matched by id, so they are picked by name from the
    // permitted libraries' own; a few hundred at most in any library, the list is bounded anyway.
    const auto libraryOwned = [&](const char* table) {
        if (libraries.empty() || !db.tableExists(table)) return Json::array();
        return options(db,
                       std::string("SELECT id AS value, name AS label FROM ") + table +
                           " WHERE tenant_id = ? AND library_id IN (" + marks + ") ORDER BY name, id LIMIT " +
                           std::to_string(kMaxPickedRecords),
                       params);
    };
    lists["vendor_id"] = libraryOwned("acquisition_vendors");
    lists["budget_id"] = libraryOwned("acquisition_budgets");
    lists["partner_id"] = libraryOwned("ill_partners");
    return lists;
}

// The departments and recorded categories the permitted libraries' counted copies carry, for the
// collection reports' filters: open sets, so they are listed from the copy tally (one row per
// library, status, material type, category and department in use, however many copies) rather
// than from the holdings. Another module's "category" (an accounts category) is its own.
void addCopyHoldingLists(sqlite::Connection& db, const std::string& tenantId, const std::vector<std::string>& libraries,
                         Json& lists) {
    if (libraries.empty() || !db.tableExists("copy_report_tally")) return;
    std::string marks;
    sqlite::Params params = {tenantId};
    for (const auto& id : libraries) {
        marks += marks.empty() ? "?" : ", ?";
        params.emplace_back(id);
    }
    for (const auto& [key, column] : {std::pair<const char*, const char*>{"department", "reporting_department"},
                                      std::pair<const char*, const char*>{"category", "recorded_category"}}) {
        lists[key] = options(db,
                             std::string("SELECT DISTINCT ") + column + " AS value, " + column +
                                 " AS label FROM copy_report_tally WHERE tenant_id = ? AND library_id IN (" + marks +
                                 ") AND copies > 0 AND TRIM(" + column + ") <> '' ORDER BY " + column + " LIMIT " +
                                 std::to_string(kMaxPickedRecords),
                             params);
    }
}

// The distinct values of `column` the permitted libraries' rows of `table` carry, each once and in
// order, none blank, at most kMaxPickedRecords. Each library's values are walked one seek of the
// index (organization, library, column) at a time (the next value after the last one found), so a
// library with many rows and few values reads a few index entries, never its rows. Table, index and
// column are the store's own names, never input.
Json indexedNames(sqlite::Connection& db, const char* table, const char* index, const char* column,
                  const std::string& tenantId, const std::vector<std::string>& libraries) {
    // The index is named, as the planner would rather walk a library's rows in another order.
    const std::string next = std::string("SELECT MIN(") + column + ") FROM " + table + " INDEXED BY " + index +
                             " WHERE tenant_id = ?1 AND library_id = ?2 AND " + column + " > ";
    const std::string walk = "WITH RECURSIVE names(name) AS (SELECT (" + next + "'') UNION ALL SELECT (" + next +
                             "names.name) FROM names WHERE names.name IS NOT NULL LIMIT ?3) "
                             "SELECT name AS value FROM names WHERE name IS NOT NULL";
    std::set<std::string> names;
    for (const auto& library : libraries) {
        for (const auto& row : db.query(walk, {tenantId, library, static_cast<long long>(kMaxPickedRecords) + 1})) {
            const std::string name = textOf(row["value"]);
            if (!trim(name).empty()) names.insert(name);
        }
    }
    Json list = Json::array();
    for (const auto& name : names) {
        if (list.size() >= static_cast<std::size_t>(kMaxPickedRecords)) break;
        list.push_back({{"value", name}, {"label", name}});
    }
    return list;
}

// The category names the permitted libraries' expenses were booked under, for the expense reports'
// category filter (it matches the name as booked).
void addExpenseCategoryList(sqlite::Connection& db, const std::string& tenantId,
                            const std::vector<std::string>& libraries, Json& lists) {
    if (libraries.empty() || !db.tableExists("account_expenses")) return;
    lists["category"] = indexedNames(db, "account_expenses", "account_expenses_scope_category",
                                     "category_name_snapshot", tenantId, libraries);
}

// The subjects the permitted libraries' holdings are listed under, for the collection reports'
// subject filter (it matches the subject as the holding gives it).
void addHoldingSubjectList(sqlite::Connection& db, const std::string& tenantId,
                           const std::vector<std::string>& libraries, Json& lists) {
    if (libraries.empty() || !collection::holdingSubjectsReady(db)) return;
    lists["subject"] = indexedNames(db, collection::kHoldingSubjectsTable, collection::kHoldingSubjectsIndex,
                                    "subject", tenantId, libraries);
}

Json viewOf(const sqlite::Row& row) {
    Json view = Json::object();
    for (const char* key : {"id", "tenant_id", "user_id", "library_id", "module", "report_key", "name", "version",
                            "created_at", "updated_at"}) {
        view[key] = row.value(key, Json(nullptr));
    }
    const Json configuration = decoded(row.value("configuration_json", Json(nullptr)));
    view["configuration"] = configuration.is_object() ? configuration : Json::object();
    return view;
}

constexpr const char* kViewColumns =
    "id, tenant_id, user_id, library_id, module, report_key, name, version, configuration_json, created_at, updated_at";

}  // namespace
}  // namespace report_preferences_detail

nlohmann::ordered_json definitions(sqlite::Connection& db, const std::string& tenantId, const std::string& userId,
                                   const std::string& module) {
    using namespace report_preferences_detail;
    ReportAccess::assertLocalReportPermission(db, tenantId, userId, module, "view");
    std::map<std::string, sqlite::Row> preferences;
    for (auto& row : db.query("SELECT report_key, is_favorite, last_used_at, usage_count, preferred_configuration_json "
                              "FROM report_user_preferences WHERE tenant_id = ? AND user_id = ?",
                              {tenantId, userId})) {
        preferences[textOf(row["report_key"])] = row;
    }
    const auto libraries = ReportAccess::allowedReportLibraries(db, tenantId, userId);
    Json lists = filterOptionLists(db, tenantId, libraries);
    if (module == "collection") {
        addCopyHoldingLists(db, tenantId, libraries, lists);
        addHoldingSubjectList(db, tenantId, libraries, lists);
    }
    if (module == "accounts") addExpenseCategoryList(db, tenantId, libraries, lists);
    Json list = Json::array();
    for (const auto& definition : ReportingDefinitionCatalog::forModule(module)) {
        Json item = definition.toJson();
        const auto found = preferences.find(definition.key);
        const bool known = found != preferences.end();
        item["is_favorite"] = known && found->second["is_favorite"] == Json(1);
        item["last_used_at"] = known ? found->second["last_used_at"] : Json(nullptr);
        item["usage_count"] = known && found->second["usage_count"].is_number() ? found->second["usage_count"] : Json(0);
        item["preferred_configuration"] = known ? decoded(found->second["preferred_configuration_json"]) : Json(nullptr);
        item["filter_options"] = ReportingDefinitionCatalog::filterOptions(definition, lists);
        list.push_back(std::move(item));
    }
    return list;
}

nlohmann::ordered_json savedViews(sqlite::Connection& db, const std::string& tenantId, const std::string& userId,
                                  const std::string& module) {
    using namespace report_preferences_detail;
    ReportAccess::assertLocalReportPermission(db, tenantId, userId, module, "view");
    Json list = Json::array();
    for (const auto& row : db.query(std::string("SELECT ") + kViewColumns +
                                        " FROM report_saved_views WHERE tenant_id = ? AND user_id = ? AND module = ? "
                                        "ORDER BY updated_at DESC, id",
                                    {tenantId, userId, module})) {
        list.push_back(viewOf(row));
    }
    return list;
}

nlohmann::ordered_json saveView(sqlite::Connection& db, const std::string& tenantId, const std::string& userId,
                                const nlohmann::ordered_json& view, SystemTime now) {
    using namespace report_preferences_detail;
    const Json body = view.is_object() ? view : Json::object();
    const std::string module = trim(textOf(body.value("module", Json(nullptr))));
    ReportAccess::assertLocalReportPermission(db, tenantId, userId, module, "save");
    const std::string reportKey = trim(textOf(body.value("report_key", Json(nullptr))));
    requireReport(module, reportKey);
    const std::string name = trim(textOf(body.value("name", Json(nullptr))));
    if (name.empty() || name.size() > kMaxViewName) refuse(kViewNameRequired);
    const Json configuration = body.value("configuration", Json::object());
    const std::string configurationJson = configurationText(configuration.is_object() ? configuration : Json::object());
    std::optional<std::string> libraryId;
    if (const auto library = body.find("library_id"); library != body.end() && !library->is_null()) {
        libraryId = trim(textOf(*library));
        if (libraryId->empty()) {
            libraryId.reset();
        } else if (ReportAccess::allowedReportLibraries(db, tenantId, userId, libraryId).empty()) {
            refuse(ReportAccess::kLibrariesNotPermitted);
        }
    }
    const std::string stamp = formatUtcIsoTime(now);
    std::string id = trim(textOf(body.value("id", Json(nullptr))));
    if (!id.empty()) {
        const long long version = body.value("version", Json(0)).is_number_integer() ? body["version"].get<long long>() : 0;
        db.execute("UPDATE report_saved_views SET name = ?, library_id = ?, configuration_json = ?, "
                   "version = version + 1, updated_at = ? WHERE id = ? AND tenant_id = ? AND user_id = ? AND "
                   "module = ? AND report_key = ? AND version = ?",
                   {name, libraryId, configurationJson, stamp, id, tenantId, userId, module, reportKey, version});
        if (db.changes() != 1) refuse(kViewChanged);
    } else {
        db.execute("INSERT INTO report_saved_views (id, tenant_id, library_id, user_id, module, report_key, name, "
                   "configuration_json, version, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?) "
                   "ON CONFLICT (tenant_id, user_id, report_key, name) DO UPDATE SET library_id = excluded.library_id, "
                   "configuration_json = excluded.configuration_json, version = version + 1, "
                   "updated_at = excluded.updated_at",
                   {SecurityService::generateUuidV7(), tenantId, libraryId, userId, module, reportKey, name,
                    configurationJson, stamp, stamp});
    }
    const auto row = db.queryOne(std::string("SELECT ") + kViewColumns +
                                     " FROM report_saved_views WHERE tenant_id = ? AND user_id = ? AND report_key = ? "
                                     "AND name = ?",
                                 {tenantId, userId, reportKey, name});
    return row ? viewOf(*row) : Json(nullptr);
}

void deleteView(sqlite::Connection& db, const std::string& tenantId, const std::string& userId,
                const std::string& module, const std::string& viewId) {
    using namespace report_preferences_detail;
    // An id is never typed: one out of bounds names no view.
    const std::string id = trim(viewId);
    if (id.empty() || id.size() > field_bounds::maxCharacters(field_bounds::TextKind::Name)) refuse(kViewGone);
    ReportAccess::assertLocalReportPermission(db, tenantId, userId, module, "save");
    db.execute("DELETE FROM report_saved_views WHERE id = ? AND tenant_id = ? AND user_id = ? AND module = ?",
               {id, tenantId, userId, module});
    if (db.changes() != 1) refuse(kViewGone);
}

void updatePreference(sqlite::Connection& db, const std::string& tenantId, const std::string& userId,
                      const std::string& module, const std::string& reportKey, std::optional<bool> isFavorite,
                      const std::optional<nlohmann::ordered_json>& preferredConfiguration, SystemTime now) {
    using namespace report_preferences_detail;
    ReportAccess::assertLocalReportPermission(db, tenantId, userId, module, "save");
    requireReport(module, reportKey);
    std::optional<std::string> configuration;
    if (preferredConfiguration && !preferredConfiguration->is_null()) configuration = configurationText(*preferredConfiguration);
    const std::string stamp = formatUtcIsoTime(now);
    db.execute("INSERT INTO report_user_preferences (id, tenant_id, user_id, report_key, is_favorite, usage_count, "
               "preferred_configuration_json, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?) "
               "ON CONFLICT (tenant_id, user_id, report_key) DO UPDATE SET is_favorite = excluded.is_favorite, "
               "preferred_configuration_json = excluded.preferred_configuration_json, updated_at = excluded.updated_at",
               {SecurityService::generateUuidV7(), tenantId, userId, reportKey, isFavorite.value_or(false) ? 1 : 0,
                configuration, stamp, stamp});
}

void noteUse(sqlite::Connection& db, const std::string& tenantId, const std::string& userId,
             const std::string& reportKey, SystemTime now) {
    const std::string stamp = formatUtcIsoTime(now);
    db.execute("INSERT INTO report_user_preferences (id, tenant_id, user_id, report_key, is_favorite, last_used_at, "
               "usage_count, created_at, updated_at) VALUES (?, ?, ?, ?, 0, ?, 1, ?, ?) "
               "ON CONFLICT (tenant_id, user_id, report_key) DO UPDATE SET last_used_at = excluded.last_used_at, "
               "usage_count = usage_count + 1, updated_at = excluded.updated_at",
               {SecurityService::generateUuidV7(), tenantId, userId, reportKey, stamp, stamp, stamp});
}

}  // namespace shelvora::ReportPreferences
