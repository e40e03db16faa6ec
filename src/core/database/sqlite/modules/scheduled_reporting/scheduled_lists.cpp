#include "core/database/sqlite/modules/scheduled_reporting/scheduled_lists.h"

#include <algorithm>
#include <charconv>

#include "core/database/sqlite/sqlite_database.h"
#include "core/services/reporting_definition_catalog.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"
#include "core/domain/scheduled_reporting/scheduled_report_recurrence.h"

namespace shelvora::scheduled_store {
namespace {

constexpr std::size_t kMaxListSearch = 500;

long long pageNumber(const Json& value, long long fallback, long long high) {
    const std::string text = valueText(value);
    long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) number = fallback;
    return std::clamp(number, 1LL, high);
}

struct Page {
    long long page = 1;
    long long perPage = 25;
    long long offset() const { return (page - 1) * perPage; }
};

Page pageOf(const Json& payload) {
    return Page{pageNumber(member(payload, "page"), 1, 1000000), pageNumber(member(payload, "perPage"), 25, 100)};
}

long long countOf(sqlite::Connection& db, const std::string& sql, const sqlite::Params& params) {
    return db.queryValue(sql, params)->toJson().get<long long>();
}

Json pageAnswer(Json items, long long total, const Page& page) {
    return Json{{"items", std::move(items)}, {"total", total}, {"page", page.page}, {"perPage", page.perPage}};
}

sqlite::Params with(sqlite::Params params, const Page& page) {
    params.emplace_back(page.perPage);
    params.emplace_back(page.offset());
    return params;
}

// The export keys of a module in one role, as the editor offers modules: the module's own
// "..._reports.export" ("member_" for members), and for accounts also "accounts.view".
std::vector<std::string> editorExportKeys(const std::string& module) {
    std::vector<std::string> keys = {(module == "members" ? std::string("member") : module) + "_reports.export"};
    if (module == "accounts") keys.emplace_back("accounts.view");
    return keys;
}

std::vector<std::string> reportableModules(sqlite::Connection& db, const std::string& tenant,
                                           const std::string& user) {
    const auto& all = ReportingDefinitionCatalog::modules();
    if (isAdministrator(db, user)) return all;
    const auto roles = activeRolePermissions(db, tenant, user);
    std::vector<std::string> modules;
    for (const auto& module : all) {
        const auto keys = editorExportKeys(module);
        const bool granted = std::any_of(roles.begin(), roles.end(), [&](const Json& held) {
            return std::all_of(keys.begin(), keys.end(), [&](const std::string& key) {
                return std::find(held.begin(), held.end(), Json(key)) != held.end();
            });
        });
        if (granted) modules.push_back(module);
    }
    return modules;
}

Json definitionOf(const std::string& module, const std::string& key) {
    for (const auto& definition : ReportingDefinitionCatalog::forModule(module)) {
        if (definition.key == key) return definition.toJson();
    }
    return nullptr;
}

std::string placeholders(std::size_t count) {
    std::string marks;
    for (std::size_t i = 0; i < count; ++i) marks += i == 0 ? "?" : ", ?";
    return marks;
}

Json listSchedules(StoreCall& call, sqlite::Connection& db, const Json& payload, const Page& page) {
    requirePermission(db, call.tenant(), call.user(), "view");
    std::string where = " FROM scheduled_reports WHERE tenant_id = ? AND owner_id = ?";
    sqlite::Params params = {call.tenant(), call.user()};
    const std::string search = valueText(member(payload, "search"));
    if (text_shape::longerThan(search, kMaxListSearch)) fail("scheduled_invalid_payload");
    if (!search.empty()) {
        // A prefix match on what was typed: "%" and "_" are letters here, not wildcards.
        where += " AND name LIKE ? ESCAPE '\\'";
        params.emplace_back(sqlite::escapeLike(search) + "%");
    }
    Json items = Json::array();
    for (const auto& row : db.query("SELECT *" + where + " ORDER BY created_at DESC, id ASC LIMIT ? OFFSET ?",
                                    with(params, page))) {
        items.push_back(scheduleItem(row));
    }
    return pageAnswer(std::move(items), countOf(db, "SELECT COUNT(*)" + where, params), page);
}

Json listRuns(StoreCall& call, sqlite::Connection& db, const Json& payload, const Page& page) {
    requirePermission(db, call.tenant(), call.user(), "view");
    // From the owner's schedules to their runs (CROSS JOIN keeps that order): never through every
    // run of the organization.
    std::string where =
        " FROM scheduled_reports s CROSS JOIN scheduled_report_runs r "
        "ON r.tenant_id = s.tenant_id AND r.schedule_id = s.id WHERE s.tenant_id = ? AND s.owner_id = ?";
    sqlite::Params params = {call.tenant(), call.user()};
    const Json& scheduleId = member(payload, "scheduleId");
    if (!scheduleId.is_null()) {
        where += " AND r.schedule_id = ?";
        params.emplace_back(valueText(scheduleId));
    }
    const auto rows =
        db.query("SELECT r.*" + where + " ORDER BY r.created_at DESC, r.id ASC LIMIT ? OFFSET ?", with(params, page));
    return pageAnswer(runItems(db, rows), countOf(db, "SELECT COUNT(*)" + where, params), page);
}

Json listDownloads(StoreCall& call, sqlite::Connection& db, const Page& page) {
    const std::string where =
        " FROM scheduled_report_deliveries d JOIN scheduled_report_runs r ON r.id = d.run_id "
        "WHERE d.tenant_id = ? AND d.recipient_id = ?";
    const sqlite::Params params = {call.tenant(), call.user()};
    Json items = Json::array();
    for (const auto& row : db.query("SELECT d.*, r.snapshot_json" + where +
                                        " ORDER BY d.created_at DESC, d.id ASC LIMIT ? OFFSET ?",
                                    with(params, page))) {
        items.push_back(deliveryItem(call, row));
    }
    return pageAnswer(std::move(items), countOf(db, "SELECT COUNT(*)" + where, params), page);
}

}  // namespace

Json listPage(StoreCall& call, std::string_view action, const Json& payload) {
    const Page page = pageOf(payload);
    return call.database().withConnection([&](sqlite::Connection& db) {
        if (action == "listSchedules") return listSchedules(call, db, payload, page);
        if (action == "listRuns") return listRuns(call, db, payload, page);
        return listDownloads(call, db, page);
    });
}

Json editorOptions(StoreCall& call, const Json& payload) {
    return call.database().withConnection([&](sqlite::Connection& db) {
        requirePermission(db, call.tenant(), call.user(), "manage");
        const Json& kindValue = member(payload, "kind");
        const std::string kind = kindValue.is_null() ? std::string("savedViews") : valueText(kindValue);
        const Json& libraryIdsValue = member(payload, "libraryIds");
        if (!libraryIdsValue.is_null() && (!libraryIdsValue.is_array() || libraryIdsValue.size() > 100)) {
            fail("scheduled_invalid_payload");
        }
        const Page page = pageOf(payload);
        const std::string pattern = sqlite::escapeLike(text(member(payload, "search"), 160, false)) + "%";
        const auto modules = reportableModules(db, call.tenant(), call.user());
        const bool administrator = isAdministrator(db, call.user());

        std::optional<sqlite::Row> view;
        const Json& viewId = member(payload, "savedViewId");
        if (!viewId.is_null()) {
            view = db.queryOne(
                "SELECT id, module, library_id FROM report_saved_views WHERE id = ? AND tenant_id = ? AND user_id = ?",
                {valueText(viewId), call.tenant(), call.user()});
            if (!view) fail("scheduled_saved_report_unavailable");
            if (std::find(modules.begin(), modules.end(), valueText((*view)["module"])) == modules.end()) {
                fail("scheduled_access_revoked");
            }
        }
        if (kind != "savedViews" && kind != "libraries" && kind != "recipients") fail("scheduled_invalid_payload");
        if (kind == "libraries" && !view) fail("scheduled_saved_report_unavailable");

        std::string from;
        std::string columns;
        sqlite::Params params;
        if (kind == "savedViews") {
            columns = "id, name, module, report_key, version, library_id, configuration_json";
            from = " FROM report_saved_views WHERE tenant_id = ? AND user_id = ? AND module IN (" +
                   placeholders(modules.size()) + ")";
            params = {call.tenant(), call.user()};
            for (const auto& module : modules) params.emplace_back(module);
        } else if (kind == "libraries") {
            columns = "id, name";
            from = " FROM libraries WHERE tenant_id = ?";
            params = {call.tenant()};
            if (!administrator) {
                from += " AND id IN (SELECT library_id FROM library_access WHERE tenant_id = ? AND user_id = ?)";
                params.emplace_back(call.tenant());
                params.emplace_back(call.user());
            }
            if (!(*view)["library_id"].is_null()) {
                from += " AND id = ?";
                params.emplace_back(valueText((*view)["library_id"]));
            }
        } else {
            // A staff account names its user by uuid or by the integer id written as text.
            const std::string person = "sa.user_id IN (u.uuid, CAST(u.id AS TEXT))";
            const std::string admin = "(u.is_system_admin = 1 OR LOWER(u.role) IN ('admin', 'owner'))";
            std::string roleCondition;
            if (view) {
                for (const auto& key : editorExportKeys(valueText((*view)["module"]))) {
                    roleCondition +=
                        " AND EXISTS (SELECT 1 FROM json_each(CASE WHEN json_valid(sr.permissions) "
                        "THEN sr.permissions ELSE '[]' END) WHERE value = ?)";
                    params.emplace_back(key);
                }
            }
            sqlite::Params head = {call.tenant()};
            head.insert(head.end(), params.begin(), params.end());
            params = std::move(head);
            columns = "CASE WHEN u.uuid IS NULL OR u.uuid = '' THEN CAST(u.id AS TEXT) ELSE u.uuid END AS id, "
                      "u.name AS name, u.email AS email";
            from = " FROM users u WHERE (" + admin +
                   " OR EXISTS (SELECT 1 FROM staff_accounts sa JOIN staff_roles sr ON sr.id = sa.staff_role_id "
                   "AND sr.tenant_id = sa.tenant_id WHERE sa.tenant_id = ? AND " + person +
                   " AND sa.status = 'active' AND sr.is_active = 1" + roleCondition + "))";
            if (view) {
                for (const auto& library : scheduledIds(libraryIdsValue)) {
                    from += " AND (" + admin +
                            " OR EXISTS (SELECT 1 FROM library_access la WHERE la.tenant_id = ? "
                            "AND la.user_id IN (u.uuid, CAST(u.id AS TEXT)) AND la.library_id = ?))";
                    params.emplace_back(call.tenant());
                    params.emplace_back(library);
                }
            }
        }
        const std::string nameColumn = kind == "recipients" ? "u.name" : "name";
        const std::string idColumn = kind == "recipients" ? "u.id" : "id";
        from += " AND " + nameColumn + " LIKE ? ESCAPE '\\'";
        params.emplace_back(pattern);

        Json items = Json::array();
        for (const auto& row : db.query("SELECT " + columns + from + " ORDER BY " + nameColumn + ", " + idColumn +
                                            " LIMIT ? OFFSET ?",
                                        with(params, page))) {
            if (kind == "savedViews") {
                const std::string module = valueText(row["module"]);
                items.push_back(Json{{"id", row["id"]},
                                     {"name", row["name"]},
                                     {"module", row["module"]},
                                     {"reportKey", row["report_key"]},
                                     {"version", row["version"]},
                                     {"libraryId", row["library_id"]},
                                     {"configuration", decodeColumn(row["configuration_json"])},
                                     {"reportDefinition", definitionOf(module, valueText(row["report_key"]))}});
            } else {
                items.push_back(row);
            }
        }
        const bool email = member(payload, "_emailAvailable") == true;
        const Json& zone = member(payload, "_timeZone");
        Json answer = pageAnswer(std::move(items), countOf(db, "SELECT COUNT(*)" + from, params), page);
        answer["supportedFormats"] = Json{"xlsx", "pdf", "docx"};
        answer["deliveryOptions"] = email ? Json{"download", "email"} : Json{"download"};
        answer["emailAvailable"] = email;
        answer["timeZone"] = zone.is_null() ? Json("UTC") : zone;
        answer["maxRecipients"] = 100;
        answer["maxLibraries"] = 100;
        answer["defaultRetentionDays"] = 30;
        return answer;
    });
}

}  // namespace shelvora::scheduled_store
