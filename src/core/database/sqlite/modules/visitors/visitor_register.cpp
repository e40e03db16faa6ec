// The register's reads and its two supervisory writes, correction and deletion.
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "core/database/sqlite/modules/visitor_module.h"
#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/modules/members/member_card_search.h"
#include "core/database/sqlite/modules/members/member_list_query.h"
#include "core/database/sqlite/modules/visitors/visitor_guest_search.h"
#include "core/database/sqlite/modules/visitors/visitor_rows.h"
#include "core/database/sqlite/modules/visitors/visitor_visit_tally.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/utils/clock.h"
#include "core/utils/search_text.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using visitors::Json;

constexpr const char* kVisitorCorrectionReasonRequired = "A correction reason is required.";
constexpr const char* kVisitorDeletionReasonRequired = "A deletion reason is required.";
constexpr const char* kVisitorGuestNameRequired = "Guest name is required.";
constexpr auto kVisitorLongStay = std::chrono::hours(8);
// The visits not deleted in entry order, newest first.
constexpr const char* kVisitorEntryIndex = "visitor_visit_scope_entry_live";

// The members' name and card number, both of which a register search matches, in one index.
constexpr const char* kVisitorMemberNameIndex = "idx_members_tenant_name_card";

std::string visitorContainsPattern(const std::string& value) { return "%" + sqlite::escapeLike(value) + "%"; }

// The register search's test of a member (`alias`, or the bare columns), taking the pattern twice.
std::string visitorMemberMatch(const std::string& alias) {
    const std::string at = alias.empty() ? "" : alias + ".";
    return "(" + at + "full_name LIKE ? ESCAPE '\\' OR " + at + "library_card_number LIKE ? ESCAPE '\\')";
}

// A given instant in the stored form; text that is not a date-time is refused.
std::string visitorStoredInstant(const std::string& value) {
    const auto instant = visitors::readVisitorInstant(trim(value));
    if (!instant) throw std::invalid_argument("\"" + value + "\" is not a date-time.");
    return visitors::visitorTimeText(*instant);
}

long long visitorFigure(const Json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_number() ? it->get<long long>() : 0;
}

// The open loans of in-house items under the given visits, directly or through a reading-room
// session of the visit: one query for the whole page.
std::map<std::string, Json> visitorAssignedItems(sqlite::Connection& db, const std::string& tenantId,
                                          const std::string& libraryId, const std::vector<std::string>& visitIds) {
    std::map<std::string, Json> items;
    if (visitIds.empty() || !db.tableExists("reading_room_in_house_loans")) return items;
    std::string marks;
    sqlite::Params params{tenantId, libraryId};
    for (const auto& id : visitIds) {
        marks += marks.empty() ? "?" : ", ?";
        params.emplace_back(id);
    }
    for (const auto& id : visitIds) params.emplace_back(id);
    const auto rows = db.query(
        "SELECT v.id AS visit_id, l.copy_id, l.accession_number, c.primary_title AS title, c.cover_url "
        "FROM reading_room_in_house_loans l "
        "LEFT JOIN reading_room_sessions s ON s.id = l.session_id AND s.tenant_id = l.tenant_id "
        "AND s.library_id = l.library_id AND s.member_id = l.member_id "
        "JOIN visitor_visits v ON v.id = COALESCE(s.visitor_visit_id, l.session_id) AND v.tenant_id = l.tenant_id "
        "AND v.library_id = l.library_id AND v.member_id = l.member_id "
        "LEFT JOIN copies cp ON cp.id = l.copy_id "
        "LEFT JOIN library_catalogs lc ON lc.id = cp.library_catalog_id "
        "LEFT JOIN catalogs c ON c.id = lc.catalog_id "
        "WHERE l.tenant_id = ? AND l.library_id = ? AND l.returned_at IS NULL "
        "AND (s.visitor_visit_id IN (" + marks + ") OR (s.id IS NULL AND l.session_id IN (" + marks + "))) "
        "ORDER BY l.assigned_at, l.id",
        params);
    for (const auto& row : rows) {
        items[visitors::textOf(row, "visit_id")].push_back({{"copy_id", row["copy_id"]},
                                                {"title", row["title"]},
                                                {"accession_number", row["accession_number"]},
                                                {"cover_url", row["cover_url"]}});
    }
    return items;
}

// Whether the member full-text index serves this organization's searches; the first call of a
// session makes it ready.
bool visitorMemberFullTextReady(SqliteDatabase& database, const std::string& tenantId) {
    const auto session = database.currentActorTenantId();
    return trim(tenantId) == tenantId && (!session || *session == tenantId) &&
           database.members().prepareMemberSearch(tenantId);
}

// The full-text query of the name words and the card index query of the whole text, when both
// indexes can narrow a register search; nothing when either cannot (too short, not ready).
std::optional<std::pair<std::string, std::string>> visitorMemberTextReady(SqliteDatabase& database,
                                                                         const std::string& tenantId,
                                                                         const std::string& search) {
    const auto words = members::memberSearchFtsQuery(members::memberSearchNeedle(search));
    const auto cards = members::memberCardSearchQuery(search);
    if (!words || !cards || !visitorMemberFullTextReady(database, tenantId)) return std::nullopt;
    if (!database.withConnection([](sqlite::Connection& db) { return members::memberCardSearchReady(db); })) {
        return std::nullopt;
    }
    return std::make_pair(*words, *cards);
}

// A piece of SQL with its bound values, in order.
struct VisitorSql {
    std::string text;
    sqlite::Params params;

    VisitorSql& add(const std::string& more, const sqlite::Params& values) {
        text += more;
        params.insert(params.end(), values.begin(), values.end());
        return *this;
    }
    VisitorSql& add(const VisitorSql& more) { return add(more.text, more.params); }
};

// The organization's members whose name or card number holds the text (a LIKE "contains"). With
// `indexed`, the member full-text and card indexes name the candidates and the same condition
// decides, so both forms select the same members.
VisitorSql visitorSearchMembers(const std::string& tenantId, const std::string& search,
                                const std::optional<std::pair<std::string, std::string>>& indexed) {
    const std::string pattern = visitorContainsPattern(search);
    VisitorSql members{"SELECT id FROM members WHERE tenant_id = ? AND ", {tenantId}};
    if (indexed) {
        members.add("id IN (SELECT member_id FROM member_search_fts WHERE member_search_fts MATCH ? AND tenant_id = ? "
                    "UNION SELECT mcs.member_id FROM member_card_search_fts JOIN member_card_search mcs ON mcs.id = "
                    "member_card_search_fts.rowid WHERE member_card_search_fts MATCH ?) AND ",
                    {indexed->first, tenantId, indexed->second});
    }
    return members.add(visitorMemberMatch(""), {pattern, pattern});
}

// Whether the member indexes name so few candidates that the set of found members is cheaper to
// build than a scan of every member's name (a rare name, not a common family name).
bool visitorFewCandidates(sqlite::Connection& db, const std::optional<std::pair<std::string, std::string>>& indexed) {
    constexpr int kFewCandidates = 2000;
    if (!indexed) return false;
    const auto candidates = db.queryValue(
        "SELECT (SELECT COUNT(*) FROM (SELECT 1 FROM member_search_fts WHERE member_search_fts MATCH ? LIMIT ?)) + "
        "(SELECT COUNT(*) FROM (SELECT 1 FROM member_card_search_fts WHERE member_card_search_fts MATCH ? LIMIT ?))",
        {indexed->first, kFewCandidates, indexed->second, kFewCandidates});
    return candidates && candidates->toJson().get<long long>() < kFewCandidates;
}

// Whether the guest index names so few candidates that reading each one's visit by key is cheaper
// than testing the text of every guest visit of the library (a rare name, not a common one).
bool visitorFewGuestCandidates(sqlite::Connection& db, const std::string& guestQuery) {
    constexpr int kFewGuestCandidates = 2000;
    const auto candidates = db.queryValue(
        "SELECT COUNT(*) FROM (SELECT 1 FROM visitor_guest_search_fts WHERE visitor_guest_search_fts MATCH ? LIMIT ?)",
        {guestQuery, kFewGuestCandidates});
    return candidates && candidates->toJson().get<long long>() < kFewGuestCandidates;
}

// Whether a search's total can sum kept member tallies: the tally and the member index it scans
// are there (a store opened before they were made counts the visits instead).
bool visitorTalliedSearchReady(sqlite::Connection& db) {
    return visitors::visitorMemberVisitTallyReady(db) &&
           db.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?",
                       {std::string(kVisitorMemberNameIndex)});
}

}  // namespace

Json VisitorModule::getVisitorRows(const std::string& tenantId, const std::string& libraryId,
                                   const VisitorRowsQuery& query) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    const VisitorSql scope{"v.tenant_id = ? AND v.library_id = ? AND v.deleted_at IS NULL", {tenantId, libraryId}};
    // The filters other than the search and the status. Among the visits inside, the type and the
    // purpose are tested on each visit of the open range: a store without statistics would read
    // every visit of that type or purpose (most of the library) to find the few still inside.
    const auto narrowed = [&](bool inside) {
        const std::string test = inside ? " AND +v." : " AND v.";
        VisitorSql narrowing;
        if (query.visitorType) narrowing.add(test + "visitor_type = ?", {*query.visitorType});
        if (query.purpose) narrowing.add(test + "purpose = ?", {*query.purpose});
        if (query.from) narrowing.add(" AND v.entered_at >= ?", {visitorStoredInstant(*query.from)});
        if (query.to) narrowing.add(" AND v.entered_at <= ?", {visitorStoredInstant(*query.to)});
        return narrowing;
    };
    // Then the status.
    VisitorSql filters = narrowed(query.status == "inside");
    const VisitorSql stillInside = narrowed(true).add(" AND v.exited_at IS NULL", {});
    if (query.status == "inside") filters.add(" AND v.exited_at IS NULL", {});
    if (query.status == "completed") filters.add(" AND v.exited_at IS NOT NULL", {});

    const std::string search = trim(boundedSearchText(query.search));
    std::optional<VisitorSql> members;
    std::optional<std::pair<std::string, std::string>> indexed;
    if (!search.empty()) {
        indexed = visitorMemberTextReady(_database, tenantId, search);
        members = visitorSearchMembers(tenantId, search, indexed);
    }
    const std::string pattern = visitorContainsPattern(search);
    VisitorSql guests{"(v.guest_name LIKE ? ESCAPE '\\' OR v.guest_phone LIKE ? ESCAPE '\\')", {pattern, pattern}};
    // The scope of the statements that count guest visits.
    VisitorSql guestScope = scope;
    if (const auto guestQuery = visitors::visitorGuestSearchQuery(search);
        guestQuery && _database.withConnection([&](sqlite::Connection& db) {
            return visitors::visitorGuestSearchReady(db) && visitorFewGuestCandidates(db, *guestQuery);
        })) {
        // The guest index names the candidates once per statement and the text test still decides;
        // the counts read the candidates' visits by key, not every guest visit of the library in turn.
        guests = VisitorSql{"(v.id IN (" + std::string(visitors::kVisitorGuestSearchIds) + ") AND ", {*guestQuery}}
                     .add(guests)
                     .add(")", {});
        guestScope = VisitorSql{"+v.tenant_id = ? AND +v.library_id = ? AND v.deleted_at IS NULL", {tenantId, libraryId}};
    }

    // The found members are read once per statement, as the named set below.
    VisitorSql found;
    if (members) found.add("WITH visitor_search_members(id) AS MATERIALIZED (", {}).add(*members).add(") ", {});
    const std::string inFound = "v.member_id IN (SELECT id FROM visitor_search_members)";
    VisitorSql where = scope;
    if (members) {
        // Walked in entry order, each visit's member is looked at by its key: a page of a search that
        // finds many visits reads a few dozen members, not every one the search finds.
        where.add(" AND (EXISTS (SELECT 1 FROM members m WHERE m.id = v.member_id AND m.tenant_id = ? AND " +
                      visitorMemberMatch("m") + ") OR ",
                  {tenantId, pattern, pattern})
            .add(guests)
            .add(")", {});
    }
    where.add(filters);
    const int limit = std::max(query.limit, 0);
    const int offset = std::max(query.offset, 0);
    return _database.withConnection([&](sqlite::Connection& db) {
        const auto count = [&](const VisitorSql& condition) {
            return db.queryValue("SELECT COUNT(*) FROM visitor_visits v WHERE " + condition.text, condition.params)
                ->toJson()
                .get<long long>();
        };
        std::optional<long long> total;
        // Where the page's visits are chosen from: by default the condition walked in entry order.
        VisitorSql chosen = where;
        std::string walked = "visitor_visits v";
        if (members) {
            // The member visits and the guest texts are counted apart, each from its own index;
            // a visit that is both is counted with the members.
            VisitorSql memberVisits = scope;
            memberVisits.add(" AND " + inFound, {}).add(filters);
            VisitorSql guestVisits = guestScope;
            guestVisits.add(" AND (v.guest_name IS NOT NULL OR v.guest_phone IS NOT NULL) AND ", {})
                .add(guests)
                .add(" AND NOT COALESCE(" + inFound + ", 0)", {})
                .add(filters);
            VisitorSql both;
            if (filters.text.empty() && !visitorFewCandidates(db, indexed) && visitorTalliedSearchReady(db)) {
                // Without other filters every visit of a found member counts: their kept tallies are
                // summed over one scan of the member name index (no set of found members is built),
                // and the guest texts of visits no found member made are counted as before.
                both.add("SELECT (SELECT COALESCE(SUM(t.visits), 0) FROM members m INDEXED BY " +
                             std::string(kVisitorMemberNameIndex) +
                             " CROSS JOIN visitor_member_visit_tally t ON t.tenant_id = ? AND t.library_id = ? "
                             "AND t.member_id = m.id WHERE m.tenant_id = ? AND " + visitorMemberMatch("m") +
                             ") + (SELECT COUNT(*) FROM visitor_visits v WHERE ",
                         {tenantId, libraryId, tenantId, pattern, pattern})
                    .add(guestScope)
                    .add(" AND (v.guest_name IS NOT NULL OR v.guest_phone IS NOT NULL) AND ", {})
                    .add(guests)
                    .add(" AND NOT EXISTS (SELECT 1 FROM members m WHERE m.id = v.member_id AND m.tenant_id = ? AND " +
                             visitorMemberMatch("m") + "))",
                         {tenantId, pattern, pattern});
            } else {
                both.add(found).add("SELECT (SELECT COUNT(*) FROM visitor_visits v WHERE ", {})
                    .add(memberVisits)
                    .add(") + (SELECT COUNT(*) FROM visitor_visits v WHERE ", {})
                    .add(guestVisits)
                    .add(")", {});
            }
            total = db.queryValue(both.text, both.params)->toJson().get<long long>();
            // A search that finds few visits gathers them from the two indexes and sorts them; one
            // that finds many (one in 64 or more) meets its page within a few steps of the entry order.
            const auto all = visitors::talliedVisitorVisits(db, tenantId, libraryId, std::nullopt, std::nullopt);
            if (all && *total * 64 < *all) {
                chosen = VisitorSql{"v.id IN (SELECT v.id FROM visitor_visits v WHERE ", {}};
                chosen.add(memberVisits).add(" UNION ALL SELECT v.id FROM visitor_visits v WHERE ", {}).add(guestVisits).add(")", {});
            } else if (db.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?",
                                   {std::string(kVisitorEntryIndex)})) {
                // The planner would read and sort every visit of the library for the condition it
                // cannot estimate.
                walked += " INDEXED BY " + std::string(kVisitorEntryIndex);
            }
        } else if (!query.from && !query.to && query.status != "inside") {
            // Without a search or dates the total comes from the kept tally: all visits, or the
            // difference of all and the few inside (an index range).
            total = visitors::talliedVisitorVisits(db, tenantId, libraryId, query.visitorType, query.purpose);
            if (total && query.status == "completed") {
                VisitorSql inside = scope;
                inside.add(stillInside);
                *total -= count(inside);
            }
        }
        if (!total) total = count(where);
        VisitorSql page = found;
        page.add(
            "SELECT v.*, m.full_name AS member_name, m.library_card_number AS member_visible_id, "
            "COALESCE(NULLIF(u.profile_image, ''), m.profile_image) AS member_image, "
            "COALESCE(NULLIF(u.profile_image, ''), m.profile_image) AS profile_image_url, m.status AS member_status "
            "FROM visitor_visits v LEFT JOIN members m ON m.id = v.member_id LEFT JOIN users u ON u.id = m.user_id "
            "WHERE v.id IN (SELECT v.id FROM " + walked + " WHERE ",
            {});
        // The page's visits are chosen from the index alone where it can (the skipped ones need no
        // row, member or user read), then read with their joined fields.
        page.add(chosen)
            .add(" ORDER BY v.entered_at DESC, v.id DESC LIMIT ? OFFSET ?) ORDER BY v.entered_at DESC, v.id DESC",
                 {limit, offset});
        const auto rows = *total == 0 ? std::vector<sqlite::Row>{} : db.query(page.text, page.params);
        std::vector<std::string> ids;
        for (const auto& row : rows) ids.push_back(visitors::textOf(row, "id"));
        const auto items = visitorAssignedItems(db, tenantId, libraryId, ids);
        Json list = Json::array();
        for (const auto& row : rows) {
            Json visit = visitors::serializeVisitor(row);
            const auto found = items.find(visitors::textOf(row, "id"));
            visit["assigned_items"] = found == items.end() ? Json::array() : found->second;
            list.push_back(std::move(visit));
        }
        return Json{{"items", std::move(list)},
                    {"total", *total},
                    {"limit", query.limit},
                    {"offset", query.offset}};
    });
}

Json VisitorModule::getVisitorSummaryRows(const std::string& tenantId, const std::string& libraryId,
                                          const std::string& start, const std::string& end) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    const std::string longStayBefore = visitors::visitorTimeText(_database.clock().now() - kVisitorLongStay);
    return _database.withConnection([&](sqlite::Connection& db) {
        const auto day = db.queryOne(
            "SELECT COUNT(*) AS today, SUM(visitor_type = 'member') AS members, SUM(visitor_type = 'guest') AS guests, "
            "AVG(CASE WHEN exited_at IS NOT NULL THEN CAST(strftime('%s', exited_at) AS INTEGER) - "
            "CAST(strftime('%s', entered_at) AS INTEGER) END) AS average "
            "FROM visitor_visits WHERE tenant_id = ? AND library_id = ? AND entered_at >= ? AND entered_at <= ? "
            "AND deleted_at IS NULL",
            {tenantId, libraryId, start, end});
        const auto inside = db.queryOne(
            "SELECT COUNT(*) AS inside, SUM(entered_at <= ?) AS long_stay FROM visitor_visits "
            "WHERE tenant_id = ? AND library_id = ? AND exited_at IS NULL AND deleted_at IS NULL",
            {longStayBefore, tenantId, libraryId});
        const Json average = (*day)["average"];
        return Json{{"todayVisits", visitorFigure(*day, "today")},
                    {"memberVisits", visitorFigure(*day, "members")},
                    {"guestVisits", visitorFigure(*day, "guests")},
                    {"averageDurationSeconds",
                     average.is_number() ? Json(static_cast<long long>(std::round(average.get<double>())))
                                         : Json(nullptr)},
                    {"currentlyInside", visitorFigure(*inside, "inside")},
                    {"longStayCount", visitorFigure(*inside, "long_stay")}};
    });
}

Json VisitorModule::getVisitorDetailsRow(const std::string& tenantId, const std::string& libraryId,
                                         const std::string& visitId) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    return _database.withConnection([&](sqlite::Connection& db) {
        const auto visit = db.queryOne(
            "SELECT v.*, m.full_name AS member_name, m.library_card_number AS member_visible_id, "
            "m.profile_image AS member_image, m.status AS member_status "
            "FROM visitor_visits v LEFT JOIN members m ON m.id = v.member_id "
            "WHERE v.id = ? AND v.tenant_id = ? AND v.library_id = ? AND v.deleted_at IS NULL",
            {visitId, tenantId, libraryId});
        if (!visit) throw refusalError(RefusalCode::visitor_record_not_found);
        Json activities = Json::array();
        for (auto& row : db.query("SELECT * FROM visitor_visit_activities WHERE visit_id = ? AND tenant_id = ? "
                                  "AND library_id = ? ORDER BY occurred_at DESC, id DESC",
                                  {visitId, tenantId, libraryId})) {
            activities.push_back(std::move(row));
        }
        return Json{{"visit", visitors::serializeVisitor(*visit)}, {"activities", std::move(activities)}};
    });
}

std::vector<Json> VisitorModule::lookupVisitorMemberRows(const std::string& tenantId, const std::string& libraryId,
                                                         const std::string& query, int limit) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    const std::string term = trim(boundedSearchText(query));
    const std::string pattern = visitorContainsPattern(term);
    // The name and phone "contains" parts are served by the member full-text index when it holds
    // this organization; otherwise (or for words too short for its trigrams) every member is read.
    const auto words = members::memberSearchFtsQuery(members::memberSearchNeedle(term));
    const bool fullText = words && visitorMemberFullTextReady(_database, tenantId);
    return _database.withConnection([&](sqlite::Connection& db) {
        sqlite::Params params;
        std::string found;
        if (fullText) {
            // Candidates from index probes and the full-text index; the condition below decides.
            found = "WITH lookup_found(id) AS (SELECT id FROM members WHERE tenant_id = ? AND id = ? "
                    "UNION SELECT id FROM members WHERE tenant_id = ? AND library_card_number = ? "
                    "UNION SELECT id FROM members WHERE tenant_id = ? AND email = ? "
                    "UNION SELECT member_id FROM member_search_fts WHERE member_search_fts MATCH ? AND tenant_id = ?) ";
            params = {tenantId, term, tenantId, term, tenantId, term, *words, tenantId};
        }
        const sqlite::Params conditionParams{libraryId, visitors::openMemberKey(tenantId, libraryId, ""), tenantId,
                                             term, term, pattern, term, pattern, term, term, std::max(limit, 0)};
        params.insert(params.end(), conditionParams.begin(), conditionParams.end());
        return db.query(
            found +
                "SELECT m.id, m.full_name, m.library_card_number AS member_visible_id, "
                "COALESCE(NULLIF(u.profile_image, ''), m.profile_image) AS profile_image, "
                "COALESCE(NULLIF(u.profile_image, ''), m.profile_image) AS profile_image_url, m.status, "
                "v.id AS open_visit_id, v.entered_at "
                "FROM members m JOIN member_libraries ml ON ml.member_id = m.id AND ml.tenant_id = m.tenant_id "
                "AND ml.library_id = ? "
                "LEFT JOIN users u ON u.id = m.user_id "
                "LEFT JOIN visitor_visits v ON v.open_member_key = ? || m.id AND v.exited_at IS NULL "
                "AND v.deleted_at IS NULL "
                "WHERE m.tenant_id = ? " +
                std::string(fullText ? "AND m.id IN (SELECT id FROM lookup_found) " : "") +
                "AND (m.id = ? OR m.library_card_number = ? OR m.full_name LIKE ? ESCAPE '\\' "
                "OR m.email = ? OR m.phone LIKE ? ESCAPE '\\') "
                // Members of one name come in a fixed order, whichever index found them.
                "ORDER BY CASE WHEN m.library_card_number = ? OR m.id = ? THEN 0 ELSE 1 END, m.full_name, m.id "
                "LIMIT ?",
            params);
    });
}

bool VisitorModule::memberIsInside(const std::string& tenantId, const std::string& libraryId,
                                   const std::string& memberId) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    return _database.withConnection([&](sqlite::Connection& db) {
        return db.queryOne("SELECT 1 FROM visitor_visits WHERE open_member_key = ? AND deleted_at IS NULL",
                           {visitors::openMemberKey(tenantId, libraryId, memberId)})
            .has_value();
    });
}

Json VisitorModule::correctVisitorRow(const VisitorCorrectionRequest& request) {
    visitors::requireVisitorTexts(request.guestName, request.guestPhone, request.purpose, request.notes, request.reason);
    const std::string reason = trim(request.reason);
    if (reason.empty()) throw std::invalid_argument(kVisitorCorrectionReasonRequired);
    Json visit;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto before =
            db.queryOne("SELECT * FROM visitor_visits WHERE id = ? AND deleted_at IS NULL", {request.visitId});
        if (!before) throw refusalError(RefusalCode::visitor_record_not_found);
        _database.requireCurrentActorLibraryAccess({visitors::textOf(*before, "library_id")});
        const sqlite::Value actor = visitors::visitorActor(_database);
        const std::string stamp = now();
        const bool guest = visitors::textOf(*before, "visitor_type") == "guest";
        const bool exitGiven = request.exitedAt.has_value() || request.clearExit;

        Json changed = *before;
        if (request.enteredAt) changed["entered_at"] = visitorStoredInstant(*request.enteredAt);
        if (request.exitedAt) {
            changed["exited_at"] = visitorStoredInstant(*request.exitedAt);
        } else if (request.clearExit) {
            changed["exited_at"] = nullptr;
        }
        changed["updated_by"] = actor.toJson();
        changed["updated_at"] = stamp;
        if (request.purpose) changed["purpose"] = *request.purpose;
        if (request.notes) changed["notes"] = trim(*request.notes);
        if (guest && request.guestName) changed["guest_name"] = trim(*request.guestName);
        if (guest && request.guestPhone) changed["guest_phone"] = trim(*request.guestPhone);

        const bool closes = (*before)["exited_at"].is_null() && !changed["exited_at"].is_null();
        if (closes) visitors::assertVisitorHasNoActiveInHouseLoans(db, *before);
        if (exitGiven) {
            const bool exited = !changed["exited_at"].is_null();
            changed["exit_method"] = exited ? Json("manual") : Json(nullptr);
            changed["exited_by"] = exited ? actor.toJson() : Json(nullptr);
        }
        if (guest && trim(visitors::textOf(changed, "guest_name")).empty()) throw std::invalid_argument(kVisitorGuestNameRequired);
        if (!guest) {
            changed["open_member_key"] = changed["exited_at"].is_null()
                                             ? Json(visitors::openMemberKey(visitors::textOf(*before, "tenant_id"),
                                                                            visitors::textOf(*before, "library_id"),
                                                                            visitors::textOf(*before, "member_id")))
                                             : Json(nullptr);
        }
        // Only the columns a correction may change are written, each a bound value.
        const auto value = [&](const char* key) {
            const Json& field = changed[key];
            return field.is_string() ? sqlite::Value(field.get<std::string>()) : sqlite::Value();
        };
        db.execute(
            "UPDATE visitor_visits SET entered_at = ?, exited_at = ?, exit_method = ?, exited_by = ?, updated_by = ?, "
            "updated_at = ?, purpose = ?, notes = ?, guest_name = ?, guest_phone = ?, open_member_key = ? WHERE id = ?",
            {value("entered_at"), value("exited_at"), value("exit_method"), value("exited_by"), value("updated_by"),
             value("updated_at"), value("purpose"), value("notes"), value("guest_name"), value("guest_phone"),
             value("open_member_key"), request.visitId});
        visit = visitors::serializeVisitor(*visitors::visitorById(db, request.visitId));
        if (!visit["exited_at"].is_null() && visitors::textOf(visit, "exited_at") < visitors::textOf(visit, "entered_at")) {
            throw refusalError(RefusalCode::visitor_exit_before_entry);
        }
        visitors::appendVisitorAudit(db, visit, "correct", *before, visit, reason, actor, stamp);
    });
    _database.markAsDirty();
    return visit;
}

void VisitorModule::deleteVisitorRow(const std::string& visitId, const std::string& reason) {
    const std::string trimmed = trim(reason);
    if (trimmed.empty()) throw std::invalid_argument(kVisitorDeletionReasonRequired);
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto before = db.queryOne("SELECT * FROM visitor_visits WHERE id = ? AND deleted_at IS NULL", {visitId});
        if (!before) throw refusalError(RefusalCode::visitor_record_not_found);
        _database.requireCurrentActorLibraryAccess({visitors::textOf(*before, "library_id")});
        const sqlite::Value actor = visitors::visitorActor(_database);
        const std::string stamp = now();
        db.execute(
            "UPDATE visitor_visits SET deleted_at = ?, updated_at = ?, deleted_by = ?, updated_by = ?, "
            "open_member_key = NULL WHERE id = ?",
            {stamp, stamp, actor, actor, visitId});
        const Json visit = visitors::serializeVisitor(*visitors::visitorById(db, visitId));
        visitors::appendVisitorAudit(db, visit, "delete", *before, visit, trimmed, actor, stamp);
    });
    _database.markAsDirty();
}

}  // namespace shelvora
