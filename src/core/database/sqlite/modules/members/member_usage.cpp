#include "core/database/sqlite/modules/members/member_usage.h"

#include "core/database/sqlite/sqlite_connection.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::members {

long long membersUsing(sqlite::Connection& db, const std::string& organization, MemberReference reference,
                       const std::string& id) {
    if (!db.tableExists("members")) return 0;
    // Column names come only from this fixed choice; both are served by the (tenant, column) indexes.
    const char* sql = reference == MemberReference::MemberType
                          ? "SELECT COUNT(*) AS n FROM members WHERE tenant_id = ? AND member_type_id = ?"
                          : "SELECT COUNT(*) AS n FROM members WHERE tenant_id = ? AND membership_plan_id = ?";
    const auto row = db.queryOne(sql, {organization, id});
    if (!row || !row->contains("n") || !row->at("n").is_number_integer()) return 0;
    return row->at("n").get<long long>();
}

StateError inUseDeletionRefusal(MemberReference reference, long long members) {
    return refusalError(reference == MemberReference::MemberType ? RefusalCode::member_type_in_use
                                                                 : RefusalCode::membership_plan_in_use,
                        {{"count", std::to_string(members)}});
}

}  // namespace shelvora::members
