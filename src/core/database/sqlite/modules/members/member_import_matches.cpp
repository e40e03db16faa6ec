#include "core/database/sqlite/modules/members/member_import_matches.h"

#include "core/database/sqlite/modules/members/member_values.h"

namespace shelvora::members {

void MemberImportMatchCollector::add(sqlite::Connection& db, const std::string& organization,
                                     std::span<const std::string> memberIds, std::span<const std::string> emails) {
    if (memberIds.empty() && emails.empty()) return;
    // Without statistics the planner prefers the covering sort indexes, which read every member of
    // the organization: each list names its lookup index.
    sqlite::Params params{organization};
    std::string sql;
    const auto probe = [&](std::span<const std::string> values, const char* index, const char* column) {
        if (values.empty()) return;
        if (!sql.empty()) sql += " UNION ALL ";
        sql += std::string("SELECT rowid, id, library_card_number, email FROM members INDEXED BY ") + index +
               " WHERE tenant_id = ?1 AND LOWER(" + column + ") IN (" + placeholders(values.size()) + ")";
        params.insert(params.end(), values.begin(), values.end());
    };
    probe(memberIds, "idx_members_tenant_member_id_lower", "library_card_number");
    probe(emails, "idx_members_tenant_email_lower", "email");
    sqlite::Statement read = db.prepare(sql);
    read.bindInPlace(params);
    while (read.step()) {
        if (!_seen.insert(read.columnInt(0)).second) continue;
        _found.push_back({read.columnText(1), read.columnText(2), read.columnText(3)});
    }
}

std::vector<MemberImportMatch> MemberImportMatchCollector::take() {
    _seen.clear();
    return std::move(_found);
}

}  // namespace shelvora::members
