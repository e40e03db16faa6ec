#include "core/database/sqlite/modules/members/member_count_steps.h"

#include <algorithm>
#include <variant>

#include "core/database/sqlite/modules/members/member_field_search.h"
#include "core/database/sqlite/modules/members/member_search_name_swaps.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::members {
namespace {

std::optional<std::int64_t> countStepNumber(const std::optional<sqlite::Value>& value) {
    if (!value || !std::holds_alternative<std::int64_t>(value->storage())) return std::nullopt;
    return std::get<std::int64_t>(value->storage());
}

}  // namespace

std::optional<std::string> memberCountStepColumn(MemberScope& scope, const MemberListFilters& filters, bool useFts,
                                                 bool walksSearchTexts) {
    if (useFts || memberSearchNeedle(filters.search).empty()) return std::nullopt;
    if (walksSearchTexts) return std::string("search_index");
    const std::string field = normalizedMemberSearchField(filters.searchField);
    if (field != "full_name" && field != "email") return std::nullopt;
    // Narrowed by the column's trigram index, the count reads the candidates only.
    if (memberFieldSearchReady(scope.db) && trigramPhraseQuery(memberSearchNeedle(filters.search)) &&
        !memberFieldNeedleIsCommon(scope.db, scope.organization, filters)) {
        return std::nullopt;
    }
    return field;
}

long long countMemberRowsInSteps(SqliteDatabase& database, const MemberSql& statement, const std::string& column,
                                 const std::string& organization, long long membersPerStep) {
    const std::string c = "m." + column;
    const std::string after = " AND " + c + " >= ? AND (? OR " + c + " > ?)";
    // The last value of the next range, walked to in the index's order: the range ends after the
    // last of its equals, so that a run of one value is never cut. None: the rest is the last range.
    const std::string rangeEnd = "SELECT " + c + " AS c FROM members m WHERE m.tenant_id = ?" + after + " ORDER BY " + c +
                                 " LIMIT 1 OFFSET ?";
    // Texts sort from '' up and blobs after them; a NULL matches no test.
    sqlite::Value from(std::string{});
    bool first = true;
    long long total = 0;
    for (;;) {
        const bool done = database.withConnection([&](sqlite::Connection& db) {
            // A test of the search texts with waiting renames' names swapped calls this function.
            if (column == "search_index") ensureMemberSearchTextFunction(db);
            const sqlite::Params bounds{from, first ? 1 : 0, from};
            sqlite::Params endArgs{organization};
            endArgs.insert(endArgs.end(), bounds.begin(), bounds.end());
            endArgs.emplace_back(std::max(1LL, membersPerStep) - 1);
            const auto end = db.queryValue(rangeEnd, endArgs);
            const bool last = !end || end->isNull();
            sqlite::Params args = statement.args;
            args.insert(args.end(), bounds.begin(), bounds.end());
            if (!last) args.push_back(*end);
            total += countStepNumber(db.queryValue(statement.text + after + (last ? "" : " AND " + c + " <= ?"), args))
                         .value_or(0);
            if (!last) from = *end;
            first = false;
            return last;
        });
        if (done) return total;
    }
}

}  // namespace shelvora::members
