#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {

// Local mode's own organization id.
inline constexpr std::string_view kLocalOrganizationId = "local-organization";

// Picks the organization id a local operation works on. In order: the trimmed preferred id when
// one of the tables has rows of it; "local-organization" when they have rows of it; the
// organization with the most rows in the first listed table holding any (ties: earliest
// created_at); "local-organization" when `tenants` has it; the first `tenants` row; the preferred
// id; "local-organization". Never empty.
//
// `tables` is the caller's fixed list of its own domain tables (each with tenant_id and
// created_at); names are quoted and tables that do not exist are skipped. Database errors pass
// to the caller.
std::string resolveLocalTenantId(sqlite::Connection& connection,
                                 const std::optional<std::string>& preferredTenantId,
                                 const std::vector<std::string_view>& tables);

}  // namespace shelvora
