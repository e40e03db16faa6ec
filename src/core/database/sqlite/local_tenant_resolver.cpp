#include "core/database/sqlite/local_tenant_resolver.h"

#include "core/utils/text.h"

namespace shelvora {

namespace {

// A column value as text; integers and reals as their digits, NULL as nothing.
std::optional<std::string> tenantResolverValueText(const sqlite::Value& value) {
    const auto& storage = value.storage();
    if (const auto* text = std::get_if<std::string>(&storage)) return *text;
    if (const auto* number = std::get_if<std::int64_t>(&storage)) return std::to_string(*number);
    if (std::holds_alternative<double>(storage)) return value.toJson().dump();
    if (const auto* blob = std::get_if<sqlite::Blob>(&storage)) return blob->bytes;
    return std::nullopt;
}

bool tenantHasRows(sqlite::Connection& connection, const std::string& tenantId,
                   const std::vector<std::string_view>& tables) {
    for (auto table : tables) {
        if (!connection.tableExists(table)) continue;
        // One index probe, not a count over every row of the organization.
        const std::string sql = "SELECT 1 FROM " + sqlite::quoteIdentifier(table) + " WHERE tenant_id = ? LIMIT 1";
        if (connection.queryValue(sql, {tenantId})) return true;
    }
    return false;
}

std::optional<std::string> dominantTenant(sqlite::Connection& connection,
                                          const std::vector<std::string_view>& tables) {
    for (auto table : tables) {
        if (!connection.tableExists(table)) continue;
        const std::string sql = "SELECT tenant_id FROM " + sqlite::quoteIdentifier(table) +
                                " WHERE tenant_id IS NOT NULL AND TRIM(tenant_id) != '' GROUP BY tenant_id"
                                " ORDER BY COUNT(*) DESC, MIN(created_at) ASC LIMIT 1";
        const auto value = connection.queryValue(sql);
        if (!value) continue;
        const auto text = tenantResolverValueText(*value);
        if (!text) continue;
        std::string id = trim(*text);
        if (!id.empty()) return id;
    }
    return std::nullopt;
}

}  // namespace

std::string resolveLocalTenantId(sqlite::Connection& connection,
                                 const std::optional<std::string>& preferredTenantId,
                                 const std::vector<std::string_view>& tables) {
    const std::string preferred = preferredTenantId ? trim(*preferredTenantId) : std::string();
    const std::string local(kLocalOrganizationId);

    if (!preferred.empty() && tenantHasRows(connection, preferred, tables)) return preferred;
    if (tenantHasRows(connection, local, tables)) return local;
    if (auto dominant = dominantTenant(connection, tables)) return *dominant;

    if (connection.tableExists("tenants")) {
        if (connection.queryValue("SELECT 1 FROM tenants WHERE id = ? LIMIT 1", {local})) return local;
        if (const auto first = connection.queryValue("SELECT id FROM tenants LIMIT 1")) {
            if (const auto text = tenantResolverValueText(*first)) {
                std::string id = trim(*text);
                if (!id.empty()) return id;
            }
        }
    }
    return preferred.empty() ? local : preferred;
}

}  // namespace shelvora
