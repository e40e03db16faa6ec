#include "core/database/sqlite/modules/reporting/report_access.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <set>
#include <unordered_set>

#include "core/errors/errors.h"
#include "core/services/reporting_definition_catalog.h"
#include "core/utils/text.h"

namespace shelvora::ReportAccess {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void refuse(std::string_view sentence) { throw StateError(std::string(sentence)); }

// The integer id a user id names, when it is one written plainly ("12", not "012" or "+12").
std::optional<std::int64_t> plainInteger(const std::string& text) {
    std::int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || last != end || std::to_string(value) != text) return std::nullopt;
    return value;
}

std::string textOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return std::string();
    return value.dump();
}

// Whether one role's stored permission text grants every key.
bool roleGrants(const Json& stored, const std::vector<std::string_view>& keys) {
    Json permissions = Json::array();
    if (stored.is_string()) {
        try {
            permissions = Json::parse(stored.get<std::string>());
        } catch (const Json::parse_error& error) {
            throw FormatError(std::string("A staff role's permissions cannot be read: ") + error.what());
        }
    }
    if (!permissions.is_array()) return false;
    return std::all_of(keys.begin(), keys.end(), [&](std::string_view key) {
        return std::any_of(permissions.begin(), permissions.end(),
                           [&](const Json& held) { return textOf(held) == key; });
    });
}

}  // namespace

bool isLocalReportAdministrator(sqlite::Connection& db, const std::string& userId) {
    // The integer id is matched only when the text is that id written plainly, so both arms use
    // an index (uuid is unique; id is the row id).
    const auto integerId = plainInteger(userId);
    const auto user = db.queryOne("SELECT role, is_system_admin FROM users WHERE uuid = ? OR id = ? LIMIT 1",
                                  {userId, integerId ? sqlite::Value(*integerId) : sqlite::Value()});
    if (!user) return false;
    const Json& flag = (*user)["is_system_admin"];
    if (flag.is_number_integer() && flag.get<std::int64_t>() == 1) return true;
    const std::string role = toLowerAscii(textOf((*user)["role"]));
    return role == "admin" || role == "owner";
}

std::optional<std::string> requiredReportPermission(std::string_view module, std::string_view action) {
    if (!ReportingDefinitionCatalog::isReportModule(module)) return std::nullopt;
    const std::string verb(action);
    if (module == "collection") return "collection_reports." + verb;
    if (module == "circulation") return "circulation_reports." + verb;
    if (module == "members") return "member_reports." + verb;
    if (module == "accounts") return "accounts_reports." + verb;
    if (module == "visitors") return std::string("visitors.reports.view");
    if (module == "reading_room") return std::string("reading_rooms.view");
    if (module == "acquisitions") return std::string("acquisitions.view");
    return std::string("ill.view");
}

void assertLocalReportPermission(sqlite::Connection& db, const std::string& tenantId, const std::string& userId,
                                 std::string_view module, std::string_view action) {
    const auto required = requiredReportPermission(module, action);
    if (!required) refuse(kModuleNotFound);
    if (isLocalReportAdministrator(db, userId)) return;
    std::vector<std::string_view> keys = {*required};
    if (module == "accounts") keys.emplace_back("accounts.view");
    const auto roles = db.query(
        "SELECT staff_roles.permissions FROM staff_accounts "
        "JOIN staff_roles ON staff_roles.id = staff_accounts.staff_role_id "
        "AND staff_roles.tenant_id = staff_accounts.tenant_id "
        "WHERE staff_accounts.tenant_id = ? AND staff_accounts.user_id = ? AND staff_accounts.status = 'active' "
        "AND staff_roles.is_active = 1",
        {tenantId, userId});
    for (const auto& role : roles) {
        if (roleGrants(role["permissions"], keys)) return;
    }
    refuse(kPermissionDenied);
}

std::vector<std::string> allowedReportLibraries(sqlite::Connection& db, const std::string& tenantId,
                                                const std::string& userId,
                                                const std::optional<std::string>& libraryId) {
    const bool administrator = isLocalReportAdministrator(db, userId);
    std::vector<std::string> assigned;
    for (const auto& row : db.query("SELECT DISTINCT library_id FROM library_access "
                                    "WHERE tenant_id = ? AND user_id = ? AND library_id IS NOT NULL",
                                    {tenantId, userId})) {
        assigned.push_back(textOf(row["library_id"]));
    }
    if (!administrator && assigned.empty()) return {};

    std::vector<sqlite::Row> rows;
    if (administrator) {
        rows = db.query("SELECT id FROM libraries WHERE tenant_id = ?", {tenantId});
    } else {
        std::string sql = "SELECT id FROM libraries WHERE tenant_id = ? AND id IN (";
        sqlite::Params params = {tenantId};
        for (std::size_t i = 0; i < assigned.size(); ++i) {
            sql += i == 0 ? "?" : ", ?";
            params.emplace_back(assigned[i]);
        }
        rows = db.query(sql + ")", params);
    }
    std::vector<std::string> libraries;
    libraries.reserve(rows.size());
    for (const auto& row : rows) libraries.push_back(textOf(row["id"]));

    if (!libraryId || libraryId->empty()) return libraries;
    if (std::find(libraries.begin(), libraries.end(), *libraryId) != libraries.end()) return {*libraryId};
    return {};
}

std::vector<std::string> exactLocalReportLibraries(const Json& libraryIds, const std::vector<std::string>& allowed) {
    if (!libraryIds.is_array() || libraryIds.empty() || libraryIds.size() > kMaxExplicitLibraries) {
        refuse(kLibrariesNotPermitted);
    }
    const std::unordered_set<std::string> permitted(allowed.begin(), allowed.end());
    std::set<std::string> seen;
    std::vector<std::string> requested;
    requested.reserve(libraryIds.size());
    for (const auto& entry : libraryIds) {
        if (!entry.is_string()) refuse(kLibrariesNotPermitted);
        const auto& id = entry.get_ref<const std::string&>();
        if (trim(id).empty() || !seen.insert(id).second || !permitted.contains(id)) refuse(kLibrariesNotPermitted);
        requested.push_back(id);
    }
    return requested;
}

}  // namespace shelvora::ReportAccess
