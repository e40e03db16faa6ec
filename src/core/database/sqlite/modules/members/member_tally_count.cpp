#include "core/database/sqlite/modules/members/member_tally_count.h"

#include <vector>

#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/modules/members/member_dates.h"
#include "core/utils/text.h"

namespace shelvora::members {
namespace {

bool active(const std::string& value) {
    const std::string trimmed = trim(value);
    return !trimmed.empty() && trimmed != "all";
}

// A stored status the list matches exactly; the tally keys a member by its status in lower case
// with none read as "active". It answers for the status when every stored status of that key is
// the status itself. The distinct statuses are few: each is one seek of the status index.
bool tallyKeysStatusExactly(MemberScope& scope, const std::string& status) {
    for (const char c : status) {
        // The tally lower-cases with the engine's LOWER, which leaves other letters as they are.
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    const std::string key = toLowerUnicode(status);
    if (key == "active" && status != "active") return false;
    if (key == "active" && scope.db.queryOne("SELECT 1 FROM members INDEXED BY idx_members_tenant_status_sort WHERE "
                                             "tenant_id = ? AND status IS NULL LIMIT 1",
                                             {scope.organization})) {
        return false;
    }
    constexpr int kMostStatuses = 32;
    std::optional<std::string> after;
    for (int seen = 0; seen < kMostStatuses; ++seen) {
        const auto next = after ? scope.db.queryOne("SELECT status FROM members INDEXED BY "
                                                    "idx_members_tenant_status_sort WHERE tenant_id = ? AND status > ? "
                                                    "ORDER BY status LIMIT 1",
                                                    {scope.organization, *after})
                                : scope.db.queryOne("SELECT status FROM members INDEXED BY "
                                                    "idx_members_tenant_status_sort WHERE tenant_id = ? AND status IS "
                                                    "NOT NULL ORDER BY status LIMIT 1",
                                                    {scope.organization});
        if (!next) return true;
        const auto& value = (*next)["status"];
        if (!value.is_string()) return false;
        const std::string stored = value.get<std::string>();
        if (stored != status && toLowerUnicode(stored) == key) return false;
        after = stored;
    }
    return false;
}

}  // namespace

std::optional<MemberSql> memberCountFromTally(MemberScope& scope, const MemberListFilters& filters,
                                              const std::string& library) {
    if (!memberSearchNeedle(filters.search).empty() || active(filters.smartList) || active(filters.memberTypeId) ||
        !filters.fieldValues.empty()) {
        return std::nullopt;
    }
    // Links are unique per member and library, so each member counts once.
    if (!dashboard::memberTallyKept(scope.db) || !scope.db.schemaObjectExists("index", "idx_member_libraries_unique")) {
        return std::nullopt;
    }
    MemberSql sql{"SELECT COALESCE(SUM(members), 0) AS count FROM dashboard_member_tally WHERE tenant_id = ? AND "
                  "library_id = ?",
                  {scope.organization, library}};
    if (active(filters.membershipPlanId)) {
        sql.text += " AND plan_key = ?";
        sql.args.emplace_back(trim(filters.membershipPlanId));
    }
    if (active(filters.status)) {
        const std::string status = trim(filters.status);
        if (status == "expired") {
            // The tally's day is the date's first ten characters: before today exactly when the date is.
            sql.text += " AND expiry_known = 1 AND expiry_day < ?";
            sql.args.emplace_back(formatCalendarDate(scope.today));
        } else {
            if (!tallyKeysStatusExactly(scope, status)) return std::nullopt;
            sql.text += " AND status_key = ?";
            sql.args.emplace_back(toLowerUnicode(status));
        }
    }
    return sql;
}

}  // namespace shelvora::members
