#include "core/database/sqlite/modules/members/member_page_in_ranges.h"

#include <algorithm>
#include <functional>
#include <variant>

#include "core/database/sqlite/modules/members/member_search_name_swaps.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/text.h"

namespace shelvora::members {

namespace {

// Past this many rows a page is read in one statement: its ids would be too many to bind.
constexpr long long kMostRowsOfRangedPage = 1000;

}  // namespace

std::optional<MemberSql> memberPageInRangesWhere(MemberScope& scope, const MemberListFilters& filters,
                                                 const MemberListPage& page, bool commonNeedle) {
    const std::string key = trim(page.sortKey);
    if (scope.nameSwaps == nullptr || scope.nameSwaps->empty() || !commonNeedle || page.limit < 1 ||
        page.limit > kMostRowsOfRangedPage || !trim(page.memberId).empty() || !(key.empty() || key == "created_at")) {
        return std::nullopt;
    }
    // The ranges are bounded by (creation time, id) pairs, which a missing value would not order.
    if (scope.db.queryOne("SELECT 1 FROM members WHERE tenant_id = ? AND created_at IS NULL LIMIT 1",
                          {scope.organization}) ||
        scope.db.queryOne("SELECT 1 FROM members WHERE id IS NULL LIMIT 1")) {
        return std::nullopt;
    }
    return memberListWhere(scope, filters, true, MemberLinksPlan::ProbePerMember);
}

namespace {

// Calls `read` with each range of the organization's creation order in turn (the conditions that
// bound it, to follow a WHERE, and their values), each in a read of its own, until it returns false
// or the order ends.
void forEachCreationRange(SqliteDatabase& database, const std::string& organization, bool ascending,
                          long long entriesPerRead,
                          const std::function<bool(sqlite::Connection&, const std::string&, const sqlite::Params&)>& read) {
    const std::string direction = ascending ? " ASC" : " DESC";
    const std::string order = " ORDER BY m.created_at" + direction + ", m.id" + direction;
    const std::string after = " AND (m.created_at, m.id)" + std::string(ascending ? " > " : " < ") + "(?, ?)";
    const std::string upTo = " AND (m.created_at, m.id)" + std::string(ascending ? " <= " : " >= ") + "(?, ?)";
    std::optional<std::pair<sqlite::Value, sqlite::Value>> from;  // the last entry read; none at the start
    for (bool more = true; more;) {
        database.withConnection([&](sqlite::Connection& db) {
            ensureMemberSearchTextFunction(db);
            sqlite::Params bounds;
            if (from) bounds = {from->first, from->second};
            // The range ends at the entry this many past its start, in the walk's order.
            sqlite::Params endArgs{organization};
            endArgs.insert(endArgs.end(), bounds.begin(), bounds.end());
            endArgs.emplace_back(std::max(1LL, entriesPerRead) - 1);
            sqlite::Statement end = db.prepare("SELECT m.created_at, m.id FROM members m WHERE m.tenant_id = ?" +
                                               (from ? after : std::string()) + order + " LIMIT 1 OFFSET ?");
            end.bind(endArgs);
            std::optional<std::pair<sqlite::Value, sqlite::Value>> next;
            if (end.step()) next.emplace(end.columnValue(0), end.columnValue(1));
            std::string clause = from ? after : std::string();
            if (next) {
                clause += upTo;
                bounds.push_back(next->first);
                bounds.push_back(next->second);
            }
            more = read(db, clause, bounds) && next.has_value();
            from = std::move(next);
        });
    }
}

}  // namespace

std::vector<std::string> memberPageIdsInRanges(SqliteDatabase& database, const MemberSql& where,
                                               const std::string& organization, const MemberListPage& page,
                                               long long entriesPerRead) {
    const std::string direction = page.sortAsc ? " ASC" : " DESC";
    long long skip = std::max(0LL, page.offset);
    std::vector<std::string> ids;
    forEachCreationRange(database, organization, page.sortAsc, entriesPerRead,
                         [&](sqlite::Connection& db, const std::string& clause, const sqlite::Params& bounds) {
                             sqlite::Params args = where.args;
                             args.insert(args.end(), bounds.begin(), bounds.end());
                             args.emplace_back(skip + page.limit - static_cast<long long>(ids.size()));
                             sqlite::Statement statement =
                                 db.prepare("SELECT m.id FROM members m " + where.text + clause + " ORDER BY m.created_at" +
                                            direction + ", m.id" + direction + " LIMIT ?");
                             statement.bind(args);
                             while (statement.step()) {
                                 if (skip > 0) {
                                     --skip;
                                     continue;
                                 }
                                 ids.push_back(statement.columnText(0));
                             }
                             return static_cast<long long>(ids.size()) < page.limit;
                         });
    return ids;
}

bool memberCountInRangesApplies(MemberScope& scope, const MemberListFilters& filters, bool useFts) {
    if (useFts || memberSearchNeedle(filters.search).empty()) return false;
    // A library limit first: its count is read otherwise, and the needle's test reads pages.
    const std::string library = trim(filters.libraryId);
    if (!library.empty() && library != "all") return false;
    const auto libraries = scope.database.currentActorLibraryIds();
    if (libraries && !libraries->empty()) return false;
    const std::string field = normalizedMemberSearchField(filters.searchField);
    const bool swapsWaiting = scope.nameSwaps != nullptr && !scope.nameSwaps->empty();
    // A phone in many members is tested on each member's row, read range by range as well.
    if (field.empty() ? !swapsWaiting
                      : field != "phone" || !memberFieldNeedleIsCommon(scope.db, scope.organization, filters)) {
        return false;
    }
    // A missing creation time or id falls outside every range.
    return !scope.db.queryOne("SELECT 1 FROM members WHERE tenant_id = ? AND created_at IS NULL LIMIT 1",
                              {scope.organization}) &&
           !scope.db.queryOne("SELECT 1 FROM members WHERE id IS NULL LIMIT 1");
}

long long memberCountInRanges(SqliteDatabase& database, const MemberSql& statement, const std::string& organization,
                              long long entriesPerRead) {
    long long total = 0;
    forEachCreationRange(database, organization, true, entriesPerRead,
                         [&](sqlite::Connection& db, const std::string& clause, const sqlite::Params& bounds) {
                             sqlite::Params args = statement.args;
                             args.insert(args.end(), bounds.begin(), bounds.end());
                             const auto counted = db.queryValue(statement.text + clause, args);
                             if (counted) {
                                 if (const auto* number = std::get_if<std::int64_t>(&counted->storage())) total += *number;
                             }
                             return true;
                         });
    return total;
}

std::optional<std::string> memberCountInLinkRangesLibrary(MemberScope& scope, const MemberListFilters& filters,
                                                          bool useFts) {
    if (useFts || memberSearchNeedle(filters.search).empty() ||
        normalizedMemberSearchField(filters.searchField) != "phone") {
        return std::nullopt;
    }
    std::optional<std::string> library;
    if (const std::string chosen = trim(filters.libraryId); !chosen.empty() && chosen != "all") {
        scope.database.requireCurrentActorLibraryAccess({chosen});
        library = chosen;
    } else if (const auto libraries = scope.database.currentActorLibraryIds(); libraries && libraries->size() == 1) {
        library = libraries->front();
    }
    if (!library || !memberFieldNeedleIsCommon(scope.db, scope.organization, filters)) return std::nullopt;
    return library;
}

MemberSql memberCountBesideLinksStatement(MemberScope& scope, const MemberListFilters& filters) {
    MemberSql statement{"SELECT COUNT(*) AS count FROM members m ", {}};
    const auto where = memberListWhere(scope, filters, true, MemberLinksPlan::EveryMemberLinked);
    statement.text += where.text;
    statement.args.insert(statement.args.end(), where.args.begin(), where.args.end());
    return statement;
}

long long memberCountInLinkRanges(SqliteDatabase& database, const MemberSql& statement, const std::string& organization,
                                  const std::string& library, long long entriesPerRead) {
    const std::string links = " FROM member_libraries scoped_ml INDEXED BY idx_member_libraries_tenant_library_member "
                              "WHERE scoped_ml.tenant_id = ? AND scoped_ml.library_id = ?";
    const std::string after = " AND scoped_ml.member_id > ?";
    const std::string upTo = " AND scoped_ml.member_id <= ?";
    std::optional<sqlite::Value> from;  // the last link read; none at the start
    long long total = 0;
    for (bool more = true; more;) {
        database.withConnection([&](sqlite::Connection& db) {
            sqlite::Params bounds{organization, library};
            if (from) bounds.push_back(*from);
            sqlite::Params endArgs = bounds;
            endArgs.emplace_back(std::max(1LL, entriesPerRead) - 1);
            auto end = db.queryValue("SELECT scoped_ml.member_id" + links + (from ? after : std::string()) +
                                         " ORDER BY scoped_ml.member_id LIMIT 1 OFFSET ?",
                                     endArgs);
            if (end && end->isNull()) end.reset();
            if (end) bounds.push_back(*end);
            sqlite::Params args = statement.args;
            args.insert(args.end(), bounds.begin(), bounds.end());
            const auto counted = db.queryValue(statement.text + " AND m.id IN (SELECT scoped_ml.member_id" + links +
                                                   (from ? after : std::string()) + (end ? upTo : std::string()) + ")",
                                               args);
            if (counted) {
                if (const auto* number = std::get_if<std::int64_t>(&counted->storage())) total += *number;
            }
            more = end.has_value();
            from = std::move(end);
        });
    }
    return total;
}

}  // namespace shelvora::members
