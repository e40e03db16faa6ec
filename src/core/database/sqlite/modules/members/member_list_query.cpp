#include "core/database/sqlite/modules/members/member_list_query.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <variant>
#include <set>

#include "core/database/sqlite/local_tenant_resolver.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/modules/members/member_card_search.h"
#include "core/database/sqlite/modules/members/member_caseless_sort.h"
#include "core/database/sqlite/modules/members/member_dates.h"
#include "core/database/sqlite/modules/members/member_field_search.h"
#include "core/database/sqlite/modules/members/member_library_sort.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/modules/members/member_search_name_swaps.h"
#include "core/database/sqlite/modules/members/member_sort_groups.h"
#include "core/database/sqlite/modules/members/member_tally_count.h"
#include "core/database/sqlite/modules/members/member_trigram_narrowing.h"
#include "core/database/sqlite/modules/members/stationary_settings.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/iso_time.h"
#include "core/utils/search_text.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora::members {

namespace {

constexpr const char* kNoSearchValue = "all";

bool memberListIsActive(const std::string& value) {
    const std::string trimmed = trim(value);
    return !trimmed.empty() && trimmed != kNoSearchValue;
}


// One column tested against the needle in the match mode; LIKE patterns are escaped, so "%" and
// "_" in the user's text match only themselves.
MemberSql memberTextMatch(std::string_view column, std::string_view needle, std::string_view match) {
    const std::string col(column);
    if (match == "exact") return {"LOWER(TRIM(" + col + ")) = ?", {std::string(needle)}};
    const std::string escaped = sqlite::escapeLike(needle);
    std::string pattern;
    if (match == "starts_with") {
        pattern = escaped + "%";
    } else if (match == "ends_with") {
        pattern = "%" + escaped;
    } else {
        pattern = "%" + escaped + "%";
    }
    return {col + " LIKE ? ESCAPE '\\'", {pattern}};
}

MemberSql memberTextMatchAny(std::initializer_list<std::string_view> columns, std::string_view needle,
                             std::string_view match) {
    MemberSql any{"(", {}};
    bool first = true;
    for (const auto column : columns) {
        if (!first) any.text += " OR ";
        first = false;
        appendMemberSql(any, memberTextMatch(column, needle, match));
    }
    any.text += ")";
    return any;
}

// The condition of a search in one field (the key is already checked to be a plain word). With
// the field index the column's texts holding the needle name the candidates, and the mode's test
// runs on those only. besideSortIndex: the candidates are a list each member of the sort order is
// checked against, rather than the members the read starts from. byCandidates: set when the
// index's candidates name the members.
MemberSql memberFieldSearchClause(sqlite::Connection& db, const std::string& organization, const std::string& field,
                                  std::string_view needle, std::string_view match, bool indexed,
                                  bool besideSortIndex, bool& byCandidates) {
    const auto key = memberFieldSearchKey(field);
    const auto phrase = indexed && key ? memberFieldSearchMatch(db, needle, MemberTrigramIndex::OneField) : std::nullopt;
    byCandidates = phrase.has_value();
    const std::string candidates = std::string(besideSortIndex ? "+" : "") + "m.id IN (SELECT mfs.member_id" +
                                   kMemberFieldSearchFrom + " WHERE member_field_search_fts MATCH ? AND mfs.field = ?";
    const auto narrowed = [&](MemberSql test) {
        if (!phrase) return test;
        // The indexed text of a member's own column is the column (the phone's three forms one a
        // line, and no needle holds a line break), so "contains" is tested there, beside the index
        // row already read, and the member row is read only for what else the list asks.
        if (match == "contains") {
            MemberSql sql{candidates + " AND mfs.text LIKE ? ESCAPE '\\')",
                          {*phrase, *key, "%" + sqlite::escapeLike(needle) + "%"}};
            return sql;
        }
        MemberSql sql{candidates + ") AND ", {*phrase, *key}};
        appendMemberSql(sql, test);
        return sql;
    };
    static const std::set<std::string> kDirectColumns = {"library_card_number", "full_name", "email", "status",
                                                         "membership_expiry_date", "created_at"};
    if (kDirectColumns.count(field)) return narrowed(memberTextMatch("m." + field, needle, match));
    if (field == "phone") {
        return narrowed(memberTextMatchAny({"m.phone", "m.phone_identity", "m.dialing_code"}, needle, match));
    }
    if (field == "member_type" || field == "membership_plan") {
        const bool isType = field == "member_type";
        MemberSql sql{isType ? "m.member_type_id IN (SELECT mt.id FROM member_types mt WHERE mt.tenant_id = ? AND "
                             : "m.membership_plan_id IN (SELECT mp.id FROM membership_plans mp WHERE mp.tenant_id = ? AND ",
                      {organization}};
        appendMemberSql(sql, isType ? memberTextMatchAny({"mt.name", "mt.code"}, needle, match)
                              : memberTextMatchAny({"mp.name", "mp.code"}, needle, match));
        sql.text += ")";
        return sql;
    }
    if (field == "libraries") {
        MemberSql sql{"m.id IN (SELECT ml.member_id FROM member_libraries ml INNER JOIN libraries l ON l.id = "
                      "ml.library_id WHERE ml.tenant_id = ? AND ",
                      {organization}};
        appendMemberSql(sql, memberTextMatch("l.name", needle, match));
        sql.text += ")";
        return sql;
    }
    // The index's rows lead to their values, so only the values holding the needle are tested.
    MemberSql sql{phrase ? std::string("m.id IN (SELECT mfv.member_id") + kMemberFieldSearchFrom +
                               " CROSS JOIN member_field_values mfv ON mfv.id = mfs.owner WHERE "
                               "member_field_search_fts MATCH ? AND mfs.field = ? AND mfv.tenant_id = ? AND "
                               "mfv.field_key = ? AND "
                         : "m.id IN (SELECT mfv.member_id FROM member_field_values mfv WHERE mfv.tenant_id = ? AND "
                           "mfv.field_key = ? AND " + memberValueIndexTerm("mfv") + " AND ",
                  {}};
    if (phrase) sql.args = {*phrase, *key};
    sql.args.emplace_back(organization);
    sql.args.emplace_back(field);
    appendMemberSql(sql, memberTextMatchAny({"mfv.display_value", "mfv.unique_value"}, needle, match));
    sql.text += ")";
    return sql;
}

std::string missingOnMemberAndLogin(const char* column) {
    const std::string col(column);
    return "COALESCE(TRIM(m." + col + "), '') = '' AND COALESCE((SELECT TRIM(u2." + col +
           ") FROM users u2 WHERE u2.id = m.user_id LIMIT 1), '') = ''";
}

std::optional<MemberSql> memberSmartListClause(MemberScope& scope, const std::string& smartList) {
    const std::string today = formatCalendarDate(scope.today);
    if (smartList == "active" || smartList == "inactive" || smartList == "blocked") {
        return MemberSql{"m.status = ?", {smartList}};
    }
    if (smartList == "expired") {
        return MemberSql{"m.membership_expiry_date IS NOT NULL AND m.membership_expiry_date < ?", {today}};
    }
    if (smartList == "expiring_soon") {
        return MemberSql{"m.membership_expiry_date IS NOT NULL AND m.membership_expiry_date >= ? AND "
                         "m.membership_expiry_date <= ?",
                         {today, formatCalendarDate(addCalendarDays(scope.today, 30))}};
    }
    if (smartList == "missing_photo") return MemberSql{"(" + missingOnMemberAndLogin("profile_image") + ")", {}};
    if (smartList == "missing_email") return MemberSql{"(" + missingOnMemberAndLogin("email") + ")", {}};
    if (smartList == "missing_phone") return MemberSql{"(" + missingOnMemberAndLogin("phone") + ")", {}};
    if (smartList == "recently_added") {
        // Stored creation times are UTC text, so the bound is too.
        return MemberSql{"m.created_at >= ?", {formatUtcIsoTime(scope.instant - std::chrono::hours(24 * 30))}};
    }
    return std::nullopt;
}

// Field keys are short words; anything longer is no field.
constexpr std::size_t kMaxMemberSortKeyLength = 255;

bool isSafeMemberFieldSortKey(std::string_view key) {
    return key.size() <= kMaxMemberSortKeyLength && text_shape::isWordKey(key);
}

constexpr const char* kMemberRowSelect =
    "SELECT m.*, u.name AS name, COALESCE(u.email, m.email) AS email, "
    "COALESCE(u.dialing_code, m.dialing_code) AS dialing_code, COALESCE(u.country_name, m.country) AS country, "
    "COALESCE(u.country_iso, m.country_iso) AS country_iso, COALESCE(u.phone, m.phone) AS phone, "
    "COALESCE(u.profile_image, m.profile_image) AS user_profile_image, mt.name AS member_type_name, "
    "mt.code AS member_type_code, mp.name AS membership_plan_name, mp.code AS membership_plan_code";
constexpr const char* kMemberRowJoins =
    " LEFT JOIN users u ON u.id = m.user_id LEFT JOIN member_types mt ON mt.id = m.member_type_id"
    " LEFT JOIN membership_plans mp ON mp.id = m.membership_plan_id";
// What the type and plan sort orders name.
constexpr const char* kMemberSortJoins =
    " LEFT JOIN member_types mt ON mt.id = m.member_type_id LEFT JOIN membership_plans mp ON mp.id = "
    "m.membership_plan_id";
constexpr const char* kMemberFtsFrom = " FROM member_search_fts INNER JOIN members m ON m.id = member_search_fts.member_id";

// The libraries whose links select the list's members: the library filter when given (it is
// refused unless the staff member may use it, so it lies inside their libraries), else a limited
// staff member's libraries. Nothing for an unlimited list.
std::optional<std::vector<std::string>> memberListLinkLibraries(MemberScope& scope, const MemberListFilters& filters) {
    if (memberListIsActive(filters.libraryId)) {
        const std::string library = trim(filters.libraryId);
        scope.database.requireCurrentActorLibraryAccess({library});
        return std::vector<std::string>{library};
    }
    return scope.database.currentActorLibraryIds();
}

bool memberSortServedByMembersIndex(std::string_view sortKey) {
    const std::string key = trim(sortKey);
    return key.empty() || key == "created_at";
}

bool memberSortNamesTypeOrPlan(std::string_view sortKey) {
    const std::string key = trim(sortKey);
    return key == "member_type" || key == "membership_plan";
}

// A page of one library's members in the creation order walks the members' sort index and meets
// each member's link in the (tenant, library, member) index. A page in any other order reads the
// libraries' links once and checks every member of the sort index against them. Searches, one
// member, and several libraries in the creation order keep a probe per member.
MemberLinksPlan memberPageLinksPlan(const std::optional<std::vector<std::string>>& libraries,
                                    const MemberListFilters& filters, const MemberListPage& page, bool useFts) {
    if (!libraries || libraries->empty() || useFts || !memberSearchNeedle(filters.search).empty() ||
        !trim(page.memberId).empty()) {
        return MemberLinksPlan::ProbePerMember;
    }
    if (!memberSortServedByMembersIndex(page.sortKey)) return MemberLinksPlan::ListBesideSortIndex;
    return libraries->size() == 1 ? MemberLinksPlan::InSortOrder : MemberLinksPlan::ProbePerMember;
}

// FROM, WHERE and (on the full-text path) the MATCH and search-text test; the row statement adds
// its joins between FROM and WHERE.
MemberSql memberListBody(MemberScope& scope, const MemberListFilters& filters, const std::string& memberId,
                         bool useFts, const char* joins, MemberLinksPlan plan = MemberLinksPlan::ProbePerMember,
                         bool searchBesideSortIndex = false) {
    MemberSql body{useFts ? kMemberFtsFrom : " FROM members m", {}};
    if (plan == MemberLinksPlan::FromFewLinks) {
        // CROSS JOIN keeps the links outside: a member linked to two of the libraries once.
        const auto libraries = *memberListLinkLibraries(scope, filters);
        body = {" FROM (SELECT DISTINCT scoped_ml.member_id FROM member_libraries scoped_ml INDEXED BY "
                "idx_member_libraries_tenant_library_member WHERE scoped_ml.tenant_id = ? AND scoped_ml.library_id IN (" +
                    placeholders(libraries.size()) + ")) scoped CROSS JOIN members m ON m.id = scoped.member_id",
                {scope.organization}};
        for (const auto& id : libraries) body.args.emplace_back(id);
    }
    if (plan == MemberLinksPlan::InSortOrder) {
        // CROSS JOIN keeps the members outside, in the order of their sort index.
        body = {" FROM members m CROSS JOIN member_libraries scoped_ml ON scoped_ml.tenant_id = ? AND "
                "scoped_ml.library_id = ? AND scoped_ml.member_id = m.id",
                {scope.organization, memberListLinkLibraries(scope, filters)->front()}};
    }
    body.text += joins;
    body.text += " ";
    appendMemberSql(body, memberListWhere(scope, filters, !useFts, plan, searchBesideSortIndex, useFts));
    if (!memberId.empty()) {
        body.text += " AND m.id = ?";
        body.args.emplace_back(memberId);
    }
    if (useFts) {
        const std::string needle = memberSearchNeedle(filters.search);
        body.text += " AND member_search_fts MATCH ? AND ";
        body.args.emplace_back(memberSearchFtsMatch(scope.db, needle, scope.nameSwaps).value_or(""));
        appendMemberSql(body, memberSearchIndexClause(needle, normalizedMemberSearchMatch(filters.searchMatch),
                                                      scope.nameSwaps));
    }
    return body;
}

}  // namespace

void appendMemberSql(MemberSql& target, const MemberSql& part) {
    target.text += part.text;
    target.args.insert(target.args.end(), part.args.begin(), part.args.end());
}

std::string memberReadOrganization(const SqliteDatabase& database, sqlite::Connection& db, std::string_view requested) {
    if (database.currentActorTenantId()) return memberOrganization(database, db, requested);
    const std::string given = trim(requested);
    auto hasMembers = [&](const std::string& tenant) {
        return db.queryOneUntilWrite("SELECT 1 FROM members WHERE tenant_id = ? LIMIT 1", {tenant}).has_value();
    };
    if (!given.empty() && hasMembers(given)) return given;
    if (hasMembers(std::string(kLocalOrganizationId))) return std::string(kLocalOrganizationId);
    if (const auto most = db.queryOne(
            "SELECT tenant_id FROM members WHERE tenant_id IS NOT NULL AND TRIM(tenant_id) <> '' GROUP BY tenant_id "
            "ORDER BY COUNT(*) DESC, MIN(created_at) ASC LIMIT 1")) {
        return textAt(*most, "tenant_id").value_or("");
    }
    return resolveMemberTenantId(db, requested);
}

std::string memberSearchNeedle(std::string_view search) {
    std::string collapsed;
    for (const char c : trim(boundedSearchText(trimView(search)))) {
        if (isAsciiSpace(c)) {
            if (!collapsed.empty() && collapsed.back() != ' ') collapsed.push_back(' ');
        } else {
            collapsed.push_back(c);
        }
    }
    return toLowerUnicode(collapsed);
}

std::string normalizedMemberSearchMatch(std::string_view match) {
    const std::string value = trim(match);
    if (value == "starts_with" || value == "ends_with" || value == "exact") return value;
    return "contains";
}

std::string normalizedMemberSearchField(std::string_view field) {
    const std::string value = trim(field);
    if (value == kNoSearchValue || !isSafeMemberFieldSortKey(value)) return {};
    return value;
}

std::optional<std::string> memberSearchFtsQuery(std::string_view needle) { return memberSearchFtsQuery(needle, nullptr); }

namespace {

// The needle's words the full-text index can narrow by: each of at least three characters (the
// index holds trigrams), and while renames wait none that a renamed type's or plan's current
// names hold.
std::vector<std::string> memberSearchFtsWords(std::string_view needle, const MemberSearchNameSwaps* swaps) {
    constexpr std::size_t kShortestIndexedWord = 3;
    std::vector<std::string> words;
    std::string word;
    std::size_t characters = 0;
    auto flush = [&] {
        if (characters >= kShortestIndexedWord && (swaps == nullptr || !swaps->inRenamedNames(word))) {
            words.push_back(word);
        }
        word.clear();
        characters = 0;
    };
    for (const char c : needle) {
        if (c == ' ') {
            flush();
            continue;
        }
        word.push_back(c);
        // Counts characters, not bytes: a continuation byte of UTF-8 starts none.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    }
    flush();
    return words;
}

}  // namespace

std::optional<std::string> memberSearchFtsQuery(std::string_view needle, const MemberSearchNameSwaps* swaps) {
    const auto words = memberSearchFtsWords(needle, swaps);
    if (words.empty()) return std::nullopt;
    return trigramPhrasesQuery(words);
}

std::optional<std::string> memberSearchFtsMatch(sqlite::Connection& db, std::string_view needle,
                                                const MemberSearchNameSwaps* swaps) {
    const auto words = memberSearchFtsWords(needle, swaps);
    if (words.empty()) return std::nullopt;
    return narrowedTrigramQuery(db, MemberTrigramIndex::AllFields, words);
}

std::optional<std::string> memberFieldSearchMatch(sqlite::Connection& db, std::string_view needle,
                                                  MemberTrigramIndex index) {
    if (!trigramPhraseQuery(needle)) return std::nullopt;
    return narrowedTrigramQuery(db, index, {std::string(needle)});
}

bool memberSearchFtsNarrows(const MemberScope& scope, const MemberListFilters& filters) {
    return memberSearchFtsQuery(memberSearchNeedle(filters.search), scope.nameSwaps).has_value();
}

// Every mode finds its needle inside the search text, so the substring index narrows each of them;
// the mode's own test then runs on those rows only.
bool memberSearchMatchUsesFts(std::string_view) { return true; }

bool memberSearchWantsFts(const MemberListFilters& filters) {
    const std::string needle = memberSearchNeedle(filters.search);
    return !needle.empty() && normalizedMemberSearchField(filters.searchField).empty() &&
           memberSearchFtsQuery(needle).has_value() &&
           memberSearchMatchUsesFts(normalizedMemberSearchMatch(filters.searchMatch));
}

namespace {

// A needle is common when its full-text matches reach this share of the organization's members.
constexpr long long kCommonNeedleShare = 32;
// Below this many members every route answers at once, and the full-text route stays.
constexpr long long kCommonNeedleMinimumMembers = 2048;
// Counting a needle's matches reads its doclist; past this many the needle is common in any
// organization this store could hold.
constexpr long long kCommonNeedleMatchesCounted = 65536;

long long wholeCount(sqlite::Connection& db, std::string_view sql, const sqlite::Params& args) {
    const auto value = db.queryValue(sql, args);
    if (!value || !std::holds_alternative<std::int64_t>(value->storage())) return 0;
    return std::get<std::int64_t>(value->storage());
}

}  // namespace

std::optional<long long> MemberSearchSizes::matchesUpTo() {
    if (!_matches) {
        _matches.emplace();
        const auto query = _db.tableExists("member_search_fts")
                               ? memberSearchFtsMatch(_db, memberSearchNeedle(_filters.search), _swaps)
                               : std::nullopt;
        if (query) {
            *_matches = wholeCount(
                _db, "SELECT COUNT(*) FROM (SELECT rowid FROM member_search_fts WHERE member_search_fts MATCH ? LIMIT ?)",
                {*query, kCommonNeedleMatchesCounted});
        }
    }
    return *_matches;
}

long long MemberSearchSizes::highestMemberRowid() {
    // Rowids are distinct and start at 1, so the highest bounds the table's rows, read in one step.
    if (!_highestRowid) _highestRowid = wholeCount(_db, "SELECT COALESCE(MAX(rowid), 0) FROM members", {});
    return *_highestRowid;
}

namespace {

// Whether `matches` members reach the common share of a large organization's members.
bool commonAmongMembers(sqlite::Connection& db, const std::string& organization, long long matches,
                        MemberSearchSizes& sizes) {
    const long long reach = matches * kCommonNeedleShare;
    if (reach < kCommonNeedleMinimumMembers) return false;
    const std::string membersUpTo = "SELECT COUNT(*) FROM (SELECT 1 FROM members WHERE tenant_id = ? LIMIT ?)";
    if (wholeCount(db, membersUpTo, {organization, kCommonNeedleMinimumMembers}) < kCommonNeedleMinimumMembers) {
        return false;
    }
    // Otherwise the organization's members are counted no further than the share decides.
    if (sizes.highestMemberRowid() <= reach) return true;
    return wholeCount(db, membersUpTo, {organization, reach + 1}) <= reach;
}

// The columns whose sort index holds the column itself (tenant_id, column, created_at, id).
bool memberColumnHasCoveringSortIndex(std::string_view field) { return field == "full_name" || field == "email"; }

}  // namespace

bool memberSearchNeedleIsCommon(sqlite::Connection& db, const std::string& organization, MemberSearchSizes& sizes) {
    // A needle taken for common reads only this organization's members, at most once.
    const auto counted = sizes.matchesUpTo();
    return counted && commonAmongMembers(db, organization, *counted, sizes);
}

bool memberFieldNeedleIsCommon(sqlite::Connection& db, const std::string& organization,
                               const MemberListFilters& filters) {
    const std::string field = normalizedMemberSearchField(filters.searchField);
    // The phone is tested on the member's row: a needle in many members' phones is met within a
    // few rows of the creation order, where the column index would name every one of them.
    if (!memberColumnHasCoveringSortIndex(field) && field != "phone") return false;
    const auto key = memberFieldSearchKey(field);
    if (!key || !memberFieldSearchReady(db)) return false;
    const auto phrase = memberFieldSearchMatch(db, memberSearchNeedle(filters.search), MemberTrigramIndex::OneField);
    if (!phrase) return false;
    MemberSearchSizes sizes(db, filters);
    // The column's matches are counted only as far as the share of every member goes.
    const long long enough =
        std::max(kCommonNeedleMinimumMembers, sizes.highestMemberRowid()) / kCommonNeedleShare + 1;
    const long long matches = wholeCount(db,
                                         std::string("SELECT COUNT(*) FROM (SELECT 1") + kMemberFieldSearchFrom +
                                             " WHERE member_field_search_fts MATCH ? AND mfs.field = ? LIMIT ?)",
                                         {*phrase, *key, enough});
    return commonAmongMembers(db, organization, matches, sizes);
}

bool memberSearchNeedleIsCommon(sqlite::Connection& db, const std::string& organization,
                                const MemberListFilters& filters) {
    MemberSearchSizes sizes(db, filters);
    return memberSearchNeedleIsCommon(db, organization, sizes);
}

MemberSql memberSearchIndexClause(std::string_view needle, std::string_view match, const MemberSearchNameSwaps* swaps) {
    const bool swapped = swaps != nullptr && !swaps->empty();
    // The text with the renamed rows' names swapped, from the text alone: the search text's
    // covering indexes still answer the walks.
    const MemberSql text = swapped ? MemberSql{"member_search_text_now(?, m.search_index)", {swaps->encoded()}}
                                   : MemberSql{"m.search_index", {}};
    const std::string escaped = sqlite::escapeLike(needle);
    // Each test names the text once, its values before the test's own.
    const auto tests = [&](std::initializer_list<std::pair<const char*, std::string>> parts) {
        MemberSql clause{parts.size() > 1 ? "(" : "", {}};
        bool first = true;
        for (const auto& [form, value] : parts) {
            if (!first) clause.text += " OR ";
            first = false;
            appendMemberSql(clause, text);
            clause.text += form;
            clause.args.emplace_back(value);
        }
        if (parts.size() > 1) clause.text += ")";
        return clause;
    };
    constexpr const char* kLike = " LIKE ? ESCAPE '\\'";
    if (match == "starts_with") return tests({{kLike, escaped + "%"}, {kLike, "% " + escaped + "%"}});
    if (match == "ends_with") return tests({{kLike, "%" + escaped}, {kLike, "%" + escaped + " %"}});
    if (match == "exact") {
        return tests({{" = ?", std::string(needle)},
                      {kLike, escaped + " %"},
                      {kLike, "% " + escaped},
                      {kLike, "% " + escaped + " %"}});
    }
    // INSTR's answer, found with memchr rather than a compare at every position (the page and
    // count of a common needle test every member's text).
    if (swapped) return {"member_search_text_has(?, m.search_index, ?)", {swaps->encoded(), std::string(needle)}};
    return {"text_contains(m.search_index, ?)", {std::string(needle)}};
}

MemberSql memberListWhere(MemberScope& scope, const MemberListFilters& filters, bool withSearch,
                          MemberLinksPlan plan, bool searchBesideSortIndex, bool membersFoundById) {
    std::vector<MemberSql> conditions;
    // Read from few links or from the full-text matches, each member is found by its id; the
    // organization is only checked, or the planner (without figures) takes an index by
    // organization and tests every member there, once per match.
    conditions.push_back(
        {plan == MemberLinksPlan::FromFewLinks || membersFoundById ? "+m.tenant_id = ?" : "m.tenant_id = ?",
         {scope.organization}});

    const std::string needle = memberSearchNeedle(filters.search);
    if (withSearch && !needle.empty()) {
        const std::string match = normalizedMemberSearchMatch(filters.searchMatch);
        const std::string field = normalizedMemberSearchField(filters.searchField);
        // A needle in many members' name or e-mail is tested along that column's covering index;
        // the column index would lead to every match's member row.
        bool byCandidates = false;
        conditions.push_back(field.empty()
                                 ? memberSearchIndexClause(needle, match, scope.nameSwaps)
                                 : memberFieldSearchClause(scope.db, scope.organization, field, needle, match,
                                                           memberFieldSearchReady(scope.db) &&
                                                               !memberFieldNeedleIsCommon(scope.db, scope.organization,
                                                                                          filters),
                                                           searchBesideSortIndex, byCandidates));
        // The index's candidates lead, each member found by its id; the organization is only
        // checked. Without figures the planner would walk an index of the organization (its
        // creation order, or a status filter's) for the page's order, testing every member there.
        if (byCandidates && !searchBesideSortIndex) conditions.front().text = "+m.tenant_id = ?";
        // Every match mode finds the needle inside the number, so the card index names the
        // candidates; the clause above then decides.
        if (field == "library_card_number") {
            if (const auto cards = memberCardSearchReady(scope.db)
                                       ? memberFieldSearchMatch(scope.db, needle, MemberTrigramIndex::Card)
                                       : std::nullopt) {
                conditions.push_back({"m.id IN (SELECT mcs.member_id FROM member_card_search_fts JOIN "
                                      "member_card_search mcs ON mcs.id = member_card_search_fts.rowid WHERE "
                                      "member_card_search_fts MATCH ?)",
                                      {*cards}});
            }
        }
    }
    if (memberListIsActive(filters.status)) {
        const std::string status = trim(filters.status);
        if (status == "expired") {
            conditions.push_back({"m.membership_expiry_date IS NOT NULL AND m.membership_expiry_date < ?",
                                  {formatCalendarDate(scope.today)}});
        } else {
            conditions.push_back({"m.status = ?", {status}});
        }
    }
    if (memberListIsActive(filters.memberTypeId)) {
        conditions.push_back({"m.member_type_id = ?", {trim(filters.memberTypeId)}});
    }
    if (memberListIsActive(filters.membershipPlanId)) {
        conditions.push_back({"m.membership_plan_id = ?", {trim(filters.membershipPlanId)}});
    }
    const auto libraries = memberListLinkLibraries(scope, filters);
    if (libraries && libraries->empty()) {
        conditions.push_back({"1 = 0", {}});
    } else if (libraries && plan != MemberLinksPlan::InSortOrder && plan != MemberLinksPlan::EveryMemberLinked &&
               plan != MemberLinksPlan::FromFewLinks) {
        // Named, since the planner would probe a member's links through the (member, library)
        // index and read each link's row for its organization.
        const std::string linked = "FROM member_libraries scoped_ml INDEXED BY idx_member_libraries_tenant_library_member "
                                   "WHERE scoped_ml.tenant_id = ? AND scoped_ml.library_id IN (" +
                                   placeholders(libraries->size()) + ")";
        // A page probes each member's link and stops with its rows. A whole-list read takes the
        // libraries' links once (tenant, library, member index) as a list; the unary "+" keeps a
        // sorted page reading the members' covering sort index and checking each against that
        // list, rather than finding each listed member's row.
        MemberSql limited{plan == MemberLinksPlan::ProbePerMember
                              ? "EXISTS (SELECT 1 " + linked + " AND scoped_ml.member_id = m.id)"
                              : std::string(plan == MemberLinksPlan::ListBesideSortIndex ? "+" : "") +
                                    "m.id IN (SELECT scoped_ml.member_id " + linked + ")",
                          {scope.organization}};
        for (const auto& id : *libraries) limited.args.emplace_back(id);
        conditions.push_back(std::move(limited));
    }
    if (memberListIsActive(filters.smartList)) {
        if (auto smart = memberSmartListClause(scope, trim(filters.smartList))) conditions.push_back(std::move(*smart));
    }
    for (const auto& [fieldKey, value] : filters.fieldValues) {
        const std::string test = "fv_filter.tenant_id = ? AND fv_filter.field_key = ? AND "
                                 "LOWER(TRIM(fv_filter.display_value)) = ?";
        sqlite::Params args{scope.organization, fieldKey, toLowerUnicode(trim(value))};
        // Served by the field values' (tenant, key, value) index; the values it leaves out are
        // looked up member by member.
        if (memberValueHeldByMemberColumn(fieldKey)) {
            conditions.push_back({"EXISTS (SELECT 1 FROM member_field_values fv_filter WHERE fv_filter.member_id = m.id "
                                  "AND " + test + ")", std::move(args)});
        } else {
            conditions.push_back({"m.id IN (SELECT fv_filter.member_id FROM member_field_values fv_filter WHERE " +
                                  test + " AND " + memberValueIndexTerm("fv_filter") + ")", std::move(args)});
        }
    }

    MemberSql where{"WHERE ", {}};
    for (std::size_t index = 0; index < conditions.size(); ++index) {
        if (index > 0) where.text += " AND ";
        appendMemberSql(where, conditions[index]);
    }
    return where;
}

std::string memberListOrderBy(std::string_view sortKey, bool sortAsc) {
    const std::string direction = sortAsc ? "ASC" : "DESC";
    const std::string key = trim(sortKey);
    if (key.empty() || key == "created_at") {
        return "ORDER BY m.created_at " + direction + ", m.id " + direction;
    }
    static const std::map<std::string, std::string> kColumns = {
        {"library_card_number", "m.library_card_number"},
        {"full_name", "m.full_name"},
        {"email", "m.email"},
        {"phone", "m.phone"},
        {"member_type", "mt.name"},
        {"membership_plan", "mp.name"},
        {"status", "m.status"},
        {"membership_expiry_date", "m.membership_expiry_date"}};
    if (const auto column = kColumns.find(key); column != kColumns.end()) {
        const std::string& c = column->second;
        return "ORDER BY " + c + " IS NULL ASC, " + c + " = '' ASC, " + c + " COLLATE NOCASE " + direction +
               ", m.created_at ASC, m.id ASC";
    }
    std::string e;
    if (key == "libraries") {
        e = memberLibrariesSortText();
    } else if (isSafeMemberFieldSortKey(key)) {
        // The key is letters, digits and "_" only, so the literal cannot close its quotes.
        e = "TRIM(COALESCE((SELECT mfv.display_value FROM member_field_values mfv WHERE mfv.member_id = m.id AND "
            "mfv.field_key = '" + key + "' LIMIT 1), ''))";
    } else {
        e = "TRIM(COALESCE(m.created_at, ''))";
    }
    return "ORDER BY CASE WHEN " + e + " = '' OR " + e + " = '-' THEN 1 ELSE 0 END ASC, LOWER(" + e + ") " +
           direction + ", m.created_at ASC, m.id ASC";
}

namespace {

// A one-column search's indexed candidates counted this far are enough for a page in the creation
// order to walk that order checking each member against them: the walk meets its rows within
// about (offset + limit) x members / candidates entries, where reading the candidates first reads
// every candidate's row to sort them.
constexpr long long kManyFieldCandidates = 1024;
constexpr long long kLongestCandidateWalk = 65536;

bool memberPageWalksBesideFieldCandidates(MemberScope& scope, const MemberListFilters& filters,
                                          const MemberListPage& page) {
    if (!memberSortServedByMembersIndex(page.sortKey) || !trim(page.memberId).empty()) return false;
    const auto key = memberFieldSearchKey(normalizedMemberSearchField(filters.searchField));
    // Only the member's own columns are narrowed by a list of member ids.
    if (!key || key->front() == '.') return false;
    if (!memberFieldSearchReady(scope.db)) return false;
    const auto phrase =
        memberFieldSearchMatch(scope.db, memberSearchNeedle(filters.search), MemberTrigramIndex::OneField);
    if (!phrase) return false;
    const long long candidates = wholeCount(scope.db,
                                            std::string("SELECT COUNT(*) FROM (SELECT 1") + kMemberFieldSearchFrom +
                                                " WHERE member_field_search_fts MATCH ? AND mfs.field = ? LIMIT ?)",
                                            {*phrase, *key, kManyFieldCandidates});
    if (candidates < kManyFieldCandidates) return false;
    const long long reach = std::max(0LL, page.offset) + std::max(0LL, page.limit);
    MemberSearchSizes sizes(scope.db, filters);
    return reach * sizes.highestMemberRowid() <= kLongestCandidateWalk * candidates;
}

// Whether a page of the libraries' members is read from their links: a walk of a sort order
// meets a page of `reach` rows after about reach x members / linked entries, each probing its
// links, where the links' own members cost one row each and a sort of that many. So a library
// with fewer links than about the square root of reach x members / 2 is read from its links (1,581
// for a first page at 200,000 members); the links are counted no further than that. A search
// tested on each row only makes the walk longer (a needle none of the library's members holds
// walked the whole order), so it is read from the links too.
bool memberPageReadsFewLinks(MemberScope& scope, const std::optional<std::vector<std::string>>& libraries,
                             const MemberListFilters& filters, const MemberListPage& page, bool useFts) {
    if (!libraries || libraries->empty() || useFts || !trim(page.memberId).empty()) {
        return false;
    }
    const long long reach = std::max(0LL, page.offset) + std::max(1LL, page.limit);
    MemberSearchSizes sizes(scope.db, filters);
    const double walk = static_cast<double>(reach) * static_cast<double>(sizes.highestMemberRowid()) / 2.0;
    const long long enough = static_cast<long long>(std::sqrt(walk)) + 1;
    sqlite::Params args{scope.organization};
    args.insert(args.end(), libraries->begin(), libraries->end());
    args.emplace_back(enough);
    return wholeCount(scope.db,
                      "SELECT COUNT(*) FROM (SELECT 1 FROM member_libraries INDEXED BY "
                      "idx_member_libraries_tenant_library_member WHERE tenant_id = ? AND library_id IN (" +
                          placeholders(libraries->size()) + ") LIMIT ?)",
                      args) < enough;
}

bool libraryHoldsEveryMember(MemberScope& scope, const MemberListFilters& filters, MemberSearchSizes& sizes);

// How a page read along a sort's own indexes (groups, or a LOWER index) meets the libraries: an
// unlimited list has no condition, nor has a library holding every member. For any other library
// nothing: a walk of one group or of the index toward members the library lacks could go far, so
// the list is sorted as a whole.
std::optional<MemberLinksPlan> memberPageOwnIndexLinks(MemberScope& scope, const MemberListFilters& filters) {
    if (!memberListLinkLibraries(scope, filters)) return MemberLinksPlan::ProbePerMember;
    MemberSearchSizes sizes(scope.db, filters);
    if (libraryHoldsEveryMember(scope, filters, sizes)) return MemberLinksPlan::EveryMemberLinked;
    return std::nullopt;
}

// The ids of a page sorted by type or plan name or by status, group by group (see member_sort_groups.h): each
// group's members of the list in the creation order, no more than the page reaches, then the
// page cut from those. Only a list narrowed by nothing but its organization, a library holding
// every member and that same type or plan: another filter would leave the walk of a group to go
// far for its rows.
std::optional<MemberSql> memberPageIdsByGroup(MemberScope& scope, const MemberListFilters& filters,
                                              const MemberListPage& page) {
    const std::string key = trim(page.sortKey);
    const std::string column(memberSortGroupColumn(key));
    if (column.empty() || !memberSearchNeedle(filters.search).empty() || memberListIsActive(filters.status) ||
        memberListIsActive(filters.smartList) || !filters.fieldValues.empty() ||
        (column != "member_type_id" && memberListIsActive(filters.memberTypeId)) ||
        (column != "membership_plan_id" && memberListIsActive(filters.membershipPlanId))) {
        return std::nullopt;
    }
    const auto links = memberPageOwnIndexLinks(scope, filters);
    if (!links) return std::nullopt;
    const auto groups = memberSortGroups(scope.db, scope.organization, key, page.sortAsc);
    if (!groups) return std::nullopt;
    const long long reach = std::max(0LL, page.offset) + page.limit;
    const MemberSql where = memberListWhere(scope, filters, false, *links);
    MemberSql ids{"SELECT sort_id FROM (", {}};
    if (groups->empty()) ids.text += "SELECT NULL AS sort_group, NULL AS sort_created, NULL AS sort_id WHERE 0";
    for (std::size_t i = 0; i < groups->size(); ++i) {
        const auto& group = (*groups)[i];
        if (i > 0) ids.text += " UNION ALL ";
        ids.text += "SELECT * FROM (SELECT " + std::to_string(group.rank) +
                    " AS sort_group, m.created_at AS sort_created, m.id AS sort_id FROM members m ";
        appendMemberSql(ids, where);
        ids.text += " AND m." + column + " IS ? ORDER BY m.created_at ASC, m.id ASC LIMIT ?)";
        ids.args.push_back(group.id);
        ids.args.emplace_back(reach);
    }
    ids.text += ") ORDER BY sort_group, sort_created, sort_id LIMIT ? OFFSET ?";
    ids.args.emplace_back(page.limit);
    ids.args.emplace_back(std::max(0LL, page.offset));
    return ids;
}

// Whether the list has no search and no filter on the members' own columns (a library aside).
bool memberListNarrowedByNoMemberTerm(const MemberListFilters& filters) {
    return memberSearchNeedle(filters.search).empty() && !memberListIsActive(filters.status) &&
           !memberListIsActive(filters.smartList) && filters.fieldValues.empty() &&
           !memberListIsActive(filters.memberTypeId) && !memberListIsActive(filters.membershipPlanId);
}

// The ids of a page sorted by name, phone, Member ID, e-mail or expiry: the members with a value
// along the column's caseless index, or the expiry's binary one where the page meets no letter
// (ties sorted by creation among the few the page reaches), then the blank and the missing ones in
// the creation order, no more than the page reaches of each. As for groups, only a list narrowed
// by its organization or a library holding every member.
std::optional<MemberSql> memberPageIdsByCaselessIndex(MemberScope& scope, const MemberListFilters& filters,
                                                      const MemberListPage& page) {
    if (!memberListNarrowedByNoMemberTerm(filters)) return std::nullopt;
    const auto sorted = memberCaselessSortColumn(scope.db, page.sortKey);
    if (!sorted) return std::nullopt;
    const auto links = memberPageOwnIndexLinks(scope, filters);
    if (!links) return std::nullopt;
    const std::string& e = sorted->expression;
    const std::string direction = page.sortAsc ? " ASC" : " DESC";
    const long long reach = std::max(0LL, page.offset) + page.limit;
    const MemberSql where = memberListWhere(scope, filters, false, *links);
    // Downward, a binary index's values are read one by one, each one's members in the creation
    // order; upward the index's own order is the list's.
    std::optional<std::vector<std::string>> downward;
    if (sorted->lettersChecked) {
        if (!page.sortAsc) {
            downward = memberPageValuesDownward(scope.db, *sorted, where, reach);
            if (!downward) return std::nullopt;
        } else if (memberPageReachesLetters(scope.db, *sorted, where, direction, reach)) {
            return std::nullopt;
        }
    }
    const std::string block = "SELECT * FROM (SELECT 0 AS sort_group, " + e + " AS sort_value";
    std::vector<std::pair<std::string, std::string>> parts;
    if (downward) {
        for (std::size_t i = 0; i < downward->size(); ++i) parts.emplace_back(block, " AND " + e + " = ? ORDER BY ");
    } else {
        parts.emplace_back(block, " AND " + e + " > '' ORDER BY " + e + direction + ", ");
    }
    parts.emplace_back("SELECT * FROM (SELECT 1, ''", " AND " + sorted->blank + " ORDER BY ");
    if (!sorted->missing.empty()) parts.emplace_back("SELECT * FROM (SELECT 2, NULL", " AND " + sorted->missing + " ORDER BY ");
    MemberSql ids{"SELECT sort_id FROM (", {}};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) ids.text += " UNION ALL ";
        ids.text += parts[i].first + ", m.created_at AS sort_created, m.id AS sort_id FROM members m ";
        appendMemberSql(ids, where);
        ids.text += parts[i].second + "m.created_at ASC, m.id ASC LIMIT ?)";
        if (downward && i < downward->size()) ids.args.emplace_back((*downward)[i]);
        ids.args.emplace_back(reach);
    }
    // Lower-cased values hold no capital letters, so NOCASE orders them as they are.
    ids.text += ") ORDER BY sort_group, sort_value COLLATE NOCASE" + direction + ", sort_created, sort_id LIMIT ? OFFSET ?";
    ids.args.emplace_back(page.limit);
    ids.args.emplace_back(std::max(0LL, page.offset));
    return ids;
}

// The ids of a page sorted by the libraries' names, set by set (see member_library_sort.h), for the
// same lists as the caseless sorts.
std::optional<MemberSql> memberPageIdsByLibrarySets(MemberScope& scope, const MemberListFilters& filters,
                                                    const MemberListPage& page) {
    if (trim(page.sortKey) != "libraries" || !memberListNarrowedByNoMemberTerm(filters) ||
        !memberPageOwnIndexLinks(scope, filters)) {
        return std::nullopt;
    }
    const auto ids = memberPageIdsByLibraries(scope.db, scope.organization, page.sortAsc, page.offset, page.limit);
    if (!ids) return std::nullopt;
    MemberSql list{ids->empty() ? std::string("NULL") : placeholders(ids->size()), {}};
    for (const auto& id : *ids) list.args.emplace_back(id);
    return list;
}

}  // namespace

MemberSql memberRowsStatement(MemberScope& scope, const MemberListFilters& filters, const MemberListPage& page,
                              bool useFts, bool commonNeedle) {
    const std::string orderBy = " " + memberListOrderBy(page.sortKey, page.sortAsc);
    MemberSql statement{kMemberRowSelect, {}};
    if (page.limit < 1) {
        appendMemberSql(statement, memberListBody(scope, filters, trim(page.memberId), useFts, kMemberRowJoins));
        statement.text += orderBy;
        return statement;
    }
    // A page picks its ids first, from the members alone (the sort indexes cover them), and joins
    // the login and the rest for those rows only.
    const auto libraries = memberListLinkLibraries(scope, filters);
    const auto plan = memberPageReadsFewLinks(scope, libraries, filters, page, useFts)
                          ? MemberLinksPlan::FromFewLinks
                          : memberPageLinksPlan(libraries, filters, page, useFts);
    if (plan != MemberLinksPlan::FromFewLinks && trim(page.memberId).empty()) {
        auto grouped = memberPageIdsByGroup(scope, filters, page);
        if (!grouped) grouped = memberPageIdsByCaselessIndex(scope, filters, page);
        if (!grouped) grouped = memberPageIdsByLibrarySets(scope, filters, page);
        if (grouped) {
            statement.text += std::string(" FROM members m") + kMemberRowJoins + " WHERE m.id IN (";
            appendMemberSql(statement, *grouped);
            statement.text += ")" + orderBy;
            return statement;
        }
    }
    MemberSql pageIds{"SELECT m.id", {}};
    // The type and plan are joined for their sorts and for a pattern search, where they lead the
    // planner to read the table once rather than the sort index and a row per member. A common
    // needle is met within a few rows of the sort index, so its page walks that index.
    // A one-column needle in many members is met the same way, its candidates checked as a list.
    const bool besideCandidates = !useFts && !commonNeedle && memberPageWalksBesideFieldCandidates(scope, filters, page);
    const bool withSortJoins =
        memberSortNamesTypeOrPlan(page.sortKey) ||
        (!useFts && !commonNeedle && !besideCandidates && !memberSearchNeedle(filters.search).empty());
    appendMemberSql(pageIds, memberListBody(scope, filters, trim(page.memberId), useFts,
                                            withSortJoins ? kMemberSortJoins : "", plan, besideCandidates));
    pageIds.text += orderBy + " LIMIT ? OFFSET ?";
    pageIds.args.emplace_back(page.limit);
    pageIds.args.emplace_back(page.offset > 0 ? page.offset : 0);
    statement.text += std::string(" FROM members m") + kMemberRowJoins + " WHERE m.id IN (";
    appendMemberSql(statement, pageIds);
    statement.text += ")" + orderBy;
    return statement;
}

MemberSql memberRowsOfIds(const std::vector<std::string>& ids, const MemberListPage& page) {
    MemberSql statement{std::string(kMemberRowSelect) + " FROM members m" + kMemberRowJoins + " WHERE m.id IN (" +
                            (ids.empty() ? std::string("NULL") : placeholders(ids.size())) + ") " +
                            memberListOrderBy(page.sortKey, page.sortAsc),
                        {}};
    for (const auto& id : ids) statement.args.emplace_back(id);
    return statement;
}

namespace {

// Costs measured at 200k members, in tenths of a microsecond: counting from the links looks up a
// member row per link; the walk reads an entry of the covering creation index per member of the
// organization and probes the links of each match.
constexpr long long kCostPerLinkFollowed = 20;
constexpr long long kCostPerMemberWalked = 2;
constexpr long long kCostPerMatchProbed = 16;

}  // namespace

bool memberCountWalksSearchTexts(MemberScope& scope, const MemberListFilters& filters, MemberSearchSizes& sizes) {
    if (memberSearchNeedle(filters.search).empty() || !normalizedMemberSearchField(filters.searchField).empty()) {
        return false;
    }
    const auto libraries = memberListLinkLibraries(scope, filters);
    if (!libraries || libraries->empty()) return false;
    // Both sizes are bounded from above in a step or two: the members by the highest rowid, the
    // matches by the doclist (all of them when the index cannot tell), so that a doubt leaves the
    // count on the links.
    const long long members = sizes.highestMemberRowid();
    const long long matches = std::min(members, sizes.matchesUpTo().value_or(members));
    const long long walk = members * kCostPerMemberWalked + matches * kCostPerMatchProbed;
    // The links are counted no further than the walk's cost decides.
    sqlite::Params args{scope.organization};
    args.insert(args.end(), libraries->begin(), libraries->end());
    const long long enough = walk / kCostPerLinkFollowed + 1;
    args.emplace_back(enough);
    return wholeCount(scope.db,
                      "SELECT COUNT(*) FROM (SELECT 1 FROM member_libraries WHERE tenant_id = ? AND library_id IN (" +
                          placeholders(libraries->size()) + ") LIMIT ?)",
                      args) >= enough;
}

namespace {

// Whether the one library of the list holds every member of the organization. The member tally
// counts the library's links to members of the organization, each member once (links are unique
// per member and library), without links to members that are gone or of another organization;
// it proves the library holds them all when it reaches the span of the members' rowids, or else
// the members counted up to one more.
bool libraryHoldsEveryMember(MemberScope& scope, const MemberListFilters& filters, MemberSearchSizes& sizes) {
    const auto libraries = memberListLinkLibraries(scope, filters);
    if (!libraries || libraries->size() != 1 || !dashboard::memberTallyKept(scope.db) ||
        !scope.db.schemaObjectExists("index", "idx_member_libraries_unique")) {
        return false;
    }
    const long long linked = wholeCount(scope.db,
                                        "SELECT COALESCE(SUM(members), 0) FROM dashboard_member_tally WHERE tenant_id = "
                                        "? AND library_id = ?",
                                        {scope.organization, libraries->front()});
    if (linked <= 0) return false;
    const long long span =
        sizes.highestMemberRowid() - wholeCount(scope.db, "SELECT COALESCE(MIN(rowid), 1) FROM members", {}) + 1;
    if (linked >= span) return true;
    // Counting the members costs a read of their index; worth it only where most could be linked.
    if (linked * 8 < span * 7) return false;
    return wholeCount(scope.db, "SELECT COUNT(*) FROM (SELECT 1 FROM members WHERE tenant_id = ? LIMIT ?)",
                      {scope.organization, linked + 1}) == linked;
}

}  // namespace

MemberSql memberCountStatement(MemberScope& scope, const MemberListFilters& filters, bool useFts,
                               MemberSearchSizes* sizes, bool* walksSearchTexts) {
    if (walksSearchTexts) *walksSearchTexts = false;
    // One library's members by plan, status or expiry are counted by the tally its triggers keep.
    if (!useFts) {
        if (const auto libraries = memberListLinkLibraries(scope, filters); libraries && libraries->size() == 1) {
            if (auto tallied = memberCountFromTally(scope, filters, libraries->front())) return std::move(*tallied);
        }
    }
    MemberSql statement{"SELECT COUNT(*) AS count", {}};
    // A search counted over most of the organization tests each member's search text in the
    // covering creation index and probes the links of its matches only (none when the library
    // holds every member); otherwise the libraries' links are read as a list and each linked
    // member is looked up.
    std::optional<MemberSearchSizes> own;
    if (!sizes) sizes = &own.emplace(scope.db, filters, scope.nameSwaps);
    auto plan = MemberLinksPlan::IdList;
    if (!useFts && memberCountWalksSearchTexts(scope, filters, *sizes)) {
        plan = libraryHoldsEveryMember(scope, filters, *sizes) ? MemberLinksPlan::EveryMemberLinked
                                                               : MemberLinksPlan::ProbePerMember;
    }
    if (walksSearchTexts) {
        *walksSearchTexts = !useFts && !memberSearchNeedle(filters.search).empty() &&
                            normalizedMemberSearchField(filters.searchField).empty() &&
                            (plan != MemberLinksPlan::IdList || !memberListLinkLibraries(scope, filters));
    }
    appendMemberSql(statement, memberListBody(scope, filters, {}, useFts, "", plan));
    return statement;
}

MemberSql memberIdsStatement(MemberScope& scope, const MemberListFilters& filters, bool useFts) {
    MemberSql statement{"SELECT m.id AS id", {}};
    appendMemberSql(statement, memberListBody(scope, filters, {}, useFts, "", MemberLinksPlan::IdList));
    statement.text += " ORDER BY m.created_at ASC, m.id ASC";
    return statement;
}

}  // namespace shelvora::members
