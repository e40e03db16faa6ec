#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/database/sqlite/modules/visitors/visitor_store_fixture.h"
#include "core/database/sqlite/query_plan_check.h"
#include "core/errors/errors.h"
#include "support/long_inputs.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::VisitorStoreTest;
using Json = nlohmann::ordered_json;

class VisitorRegisterTest : public VisitorStoreTest {
protected:
    VisitorRegisterTest() {
        for (const char* id : {"m-1", "m-2", "m-3"}) addAttachedMember(id);
        exec("UPDATE members SET full_name = 'Rahim 50%_off', library_card_number = 'CARD-1' WHERE id = 'm-1'");
        exec("UPDATE members SET full_name = 'Karim', library_card_number = 'CARD-2' WHERE id = 'm-2'");
    }

    Json page(VisitorRowsQuery query = {}) { return visitors().getVisitorRows(kTenant, kLibrary, query); }
    std::vector<std::string> idsOf(const Json& result) {
        std::vector<std::string> ids;
        for (const auto& item : result["items"]) ids.push_back(item["id"]);
        return ids;
    }
    Json guest(const std::string& name) {
        clock().advance(std::chrono::seconds(1));
        return visitors().createGuestVisitorRow(kTenant, kLibrary, name, std::string("01711"), "study", std::nullopt);
    }
    Json enter(const std::string& member) {
        clock().advance(std::chrono::seconds(1));
        return toggle(member, "manual")["visit"];
    }
    Json correct(VisitorCorrectionRequest request) { return visitors().correctVisitorRow(request); }
};

}  // namespace

TEST_F(VisitorRegisterTest, FiltersSearchStatusAndEntryWindow) {
    const Json rahim = enter("m-1");
    const Json karim = enter("m-2");
    const Json ada = guest("Ada 50% club");
    clock().advance(std::chrono::seconds(5));
    visitors().exitVisitorRow(karim["id"]);

    struct Case {
        const char* label;
        VisitorRowsQuery query;
        std::vector<std::string> ids;
    };
    const std::vector<Case> cases = {
        {"all, newest first", {}, {ada["id"], karim["id"], rahim["id"]}},
        {"blanks around a word", {.search = "  karim  "}, {karim["id"]}},
        {"card number", {.search = "CARD-1"}, {rahim["id"]}},
        {"guest phone", {.search = "1711"}, {ada["id"]}},
        {"a % is a letter", {.search = "50%_"}, {rahim["id"]}},
        {"a _ is a letter", {.search = "0_o"}, {}},
        {"inside", {.status = "inside"}, {ada["id"], rahim["id"]}},
        {"completed", {.status = "completed"}, {karim["id"]}},
        {"other status", {.status = "everyone"}, {ada["id"], karim["id"], rahim["id"]}},
        {"type", {.visitorType = "guest"}, {ada["id"]}},
        {"purpose", {.purpose = "study"}, {ada["id"]}},
        {"from", {.from = "2026-01-01T00:00:02.000Z"}, {ada["id"], karim["id"]}},
        {"to inclusive", {.to = "2026-01-01T00:00:02.000Z"}, {karim["id"], rahim["id"]}},
    };
    for (const auto& c : cases) {
        const Json result = page(c.query);
        EXPECT_EQ(idsOf(result), c.ids) << c.label;
        EXPECT_EQ(result["total"], c.ids.size()) << c.label;
    }

    const Json paged = page({.limit = 1, .offset = 1});
    EXPECT_EQ(idsOf(paged), (std::vector<std::string>{karim["id"]}));
    EXPECT_EQ(paged["total"], 3);
    EXPECT_EQ(paged["limit"], 1);
    EXPECT_EQ(paged["offset"], 1);
    EXPECT_EQ(paged["items"][0]["member_name"], "Karim");
    EXPECT_EQ(paged["items"][0]["assigned_items"], Json::array());
}

TEST_F(VisitorRegisterTest, AssignedItemsComeFromTheVisitOrItsSession) {
    addTitle("cat-1", "h-1");
    exec("UPDATE catalogs SET primary_title = 'Gitanjali', cover_url = 'c.png' WHERE id = 'cat-1'");
    addCopy("c-1", "h-1");
    addCopy("c-2", "h-1");
    const Json rahim = enter("m-1");
    const Json karim = enter("m-2");
    lendInHouse("m-1", rahim["id"], "c-1");
    exec("INSERT INTO reading_room_sessions (id, tenant_id, library_id, room_id, table_id, member_id, "
         "visitor_visit_id, started_at, created_at, updated_at) VALUES ('s-1', ?, ?, 'r', 't', 'm-2', ?, 'x', 'x', 'x')",
         {kTenant, kLibrary, karim["id"].get<std::string>()});
    lendInHouse("m-2", "s-1", "c-2");
    // An item of another member under Rahim's visit id is not his.
    lendInHouse("m-3", rahim["id"], "c-3");

    const Json result = page();
    ASSERT_EQ(result["items"].size(), 2u);
    EXPECT_EQ(result["items"][1]["assigned_items"],
              (Json::array({{{"copy_id", "c-1"}, {"title", "Gitanjali"}, {"accession_number", "A-c-1"},
                             {"cover_url", "c.png"}}})));
    EXPECT_EQ(result["items"][0]["assigned_items"][0]["copy_id"], "c-2");
    EXPECT_EQ(result["items"][0]["assigned_items"].size(), 1u);
}

TEST_F(VisitorRegisterTest, SummaryCountsTheWindowAndEveryoneInside) {
    const std::string start = "2026-01-02T00:00:00.000Z";
    const std::string end = "2026-01-02T23:59:59.999Z";
    Json empty = visitors().getVisitorSummaryRows(kTenant, kLibrary, start, end);
    EXPECT_EQ(empty, (Json{{"todayVisits", 0}, {"memberVisits", 0}, {"guestVisits", 0},
                           {"averageDurationSeconds", nullptr}, {"currentlyInside", 0}, {"longStayCount", 0}}));

    enter("m-1");  // yesterday, still inside
    clock().set(std::chrono::sys_days{std::chrono::year{2026} / 1 / 2} + std::chrono::hours(9));
    const Json a = enter("m-2");
    const Json b = guest("Ada");
    clock().advance(std::chrono::seconds(100));
    visitors().exitVisitorRow(a["id"]);
    clock().advance(std::chrono::seconds(1));
    visitors().exitVisitorRow(b["id"]);  // both stayed 101 seconds
    enter("m-3");
    exec("UPDATE visitor_visits SET entered_at = ? WHERE member_id = 'm-3'", {end});
    const Json summary = visitors().getVisitorSummaryRows(kTenant, kLibrary, start, end);
    EXPECT_EQ(summary, (Json{{"todayVisits", 3}, {"memberVisits", 2}, {"guestVisits", 1},
                             {"averageDurationSeconds", 101}, {"currentlyInside", 2}, {"longStayCount", 1}}));
}

TEST_F(VisitorRegisterTest, DetailsAndMemberSearch) {
    const Json rahim = enter("m-1");
    const Json details = visitors().getVisitorDetailsRow(kTenant, kLibrary, rahim["id"]);
    EXPECT_EQ(details["visit"]["member_visible_id"], "CARD-1");
    EXPECT_EQ(details["activities"], Json::array());
    EXPECT_EQ(errorOf([&] { visitors().getVisitorDetailsRow(kTenant, "L2", rahim["id"]); }),
              "Visitor record not found.");

    const auto found = visitors().lookupVisitorMemberRows(kTenant, kLibrary, " CARD-2 ", 5);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["id"], "m-2");
    EXPECT_TRUE(found[0]["open_visit_id"].is_null());
    const auto everyone = visitors().lookupVisitorMemberRows(kTenant, kLibrary, "", 2);
    ASSERT_EQ(everyone.size(), 2u);
    EXPECT_EQ(everyone[0]["full_name"], "Karim");
    const auto inside = visitors().lookupVisitorMemberRows(kTenant, kLibrary, "m-1", 5);
    EXPECT_EQ(inside[0]["id"], "m-1") << "an exact id comes first";
    EXPECT_EQ(inside[0]["open_visit_id"], rahim["id"]);
    const auto percent = visitors().lookupVisitorMemberRows(kTenant, kLibrary, "%", 5);
    ASSERT_EQ(percent.size(), 1u) << "a % matches only itself";
    EXPECT_EQ(percent[0]["id"], "m-1");
}

TEST_F(VisitorRegisterTest, CorrectionsKeepOrMarkTheExit) {
    const Json visit = enter("m-1");
    clock().advance(std::chrono::minutes(30));
    visitors().exitVisitorRow(visit["id"]);
    signInStaff({"visitors.records.correct"}, {kLibrary}, "corrector");

    const Json notes = correct({.visitId = visit["id"], .reason = " typo ", .notes = "  quiet  "});
    EXPECT_EQ(notes["notes"], "quiet");
    EXPECT_EQ(notes["exit_method"], "manual");
    EXPECT_EQ(notes["exited_by"], "local-admin") << "only the notes changed";
    EXPECT_EQ(notes["updated_by"], "corrector");

    const Json moved = correct({.visitId = visit["id"], .reason = "clock", .exitedAt = "2026-01-01T06:10:01+06:00"});
    EXPECT_EQ(moved["exited_at"], "2026-01-01T00:10:01.000Z");
    EXPECT_EQ(moved["exited_by"], "corrector");
    const Json name = correct({.visitId = visit["id"], .reason = "x", .guestName = "Someone"});
    EXPECT_TRUE(name["guest_name"].is_null()) << "a member visit has no guest name";

    const auto audit = row("SELECT reason, actor_id FROM visitor_visit_audits WHERE action = 'correct' LIMIT 1");
    EXPECT_EQ(audit->at("reason"), "typo");
    EXPECT_EQ(audit->at("actor_id"), "corrector");

    struct Refusal {
        VisitorCorrectionRequest request;
        const char* message;
    };
    const Json ada = guest("Ada");
    const std::vector<Refusal> refusals = {
        {{.visitId = visit["id"], .reason = "  "}, "A correction reason is required."},
        {{.visitId = "missing", .reason = "x"}, "Visitor record not found."},
        {{.visitId = visit["id"], .reason = "x", .exitedAt = "2025-12-31T23:00:00Z"},
         "Exit time cannot be before entry time."},
        {{.visitId = ada["id"], .reason = "x", .guestName = "   "}, "Guest name is required."},
        {{.visitId = visit["id"], .reason = "x", .enteredAt = "yesterday"}, "\"yesterday\" is not a date-time."},
    };
    for (const auto& refusal : refusals) {
        const auto before = snapshot({"visitor_visits", "visitor_visit_audits"});
        EXPECT_EQ(refusalOf([&] { correct(refusal.request); }), refusal.message);
        EXPECT_EQ(snapshot({"visitor_visits", "visitor_visit_audits"}), before) << refusal.message;
    }
    EXPECT_EQ(correct({.visitId = visit["id"], .reason = "x", .exitedAt = "2026-01-01T00:00:01Z"})["duration_seconds"],
              0) << "an exit equal to the entry is accepted";
}

TEST_F(VisitorRegisterTest, ClearingAnExitReopensUnlessTheMemberIsBackInside) {
    const Json first = enter("m-1");
    clock().advance(std::chrono::seconds(5));
    visitors().exitVisitorRow(first["id"]);
    const Json reopened = correct({.visitId = first["id"], .reason = "never left", .clearExit = true});
    EXPECT_EQ(reopened["status"], "inside");
    EXPECT_EQ(reopened["open_member_key"], "org-1:L1:m-1");
    EXPECT_TRUE(reopened["exit_method"].is_null());
    EXPECT_TRUE(reopened["exited_by"].is_null());

    visitors().exitVisitorRow(first["id"]);
    clock().advance(std::chrono::seconds(5));
    enter("m-1");
    const auto before = snapshot({"visitor_visits", "visitor_visit_audits"});
    EXPECT_NE(refusalOf([&] { correct({.visitId = first["id"], .reason = "x", .clearExit = true}); }), "(no error)");
    EXPECT_EQ(snapshot({"visitor_visits", "visitor_visit_audits"}), before);
}

TEST_F(VisitorRegisterTest, DeletionHidesTheVisitAndLetsTheMemberEnterAgain) {
    const Json visit = enter("m-1");
    EXPECT_EQ(refusalOf([&] { visitors().deleteVisitorRow(visit["id"], " "); }), "A deletion reason is required.");
    visitors().deleteVisitorRow(visit["id"], " duplicate ");
    EXPECT_EQ(page()["total"], 0);
    EXPECT_EQ(errorOf([&] { visitors().exitVisitorRow(visit["id"]); }), "Visitor record not found.");
    EXPECT_EQ(errorOf([&] { visitors().deleteVisitorRow(visit["id"], "again"); }), "Visitor record not found.");
    const auto audit = row("SELECT reason, after_json FROM visitor_visit_audits WHERE action = 'delete'");
    EXPECT_EQ(audit->at("reason"), "duplicate");
    EXPECT_FALSE(Json::parse(audit->at("after_json").get<std::string>())["deleted_at"].is_null());
    clock().advance(std::chrono::seconds(5));
    EXPECT_EQ(toggle("m-1")["action"], "in");
}

// The lookup and the register search read the member indexes for long enough words and every row
// for shorter ones; either way the same condition decides.
TEST_F(VisitorRegisterTest, IndexedSearchesFindWhatTheConditionSays) {
    for (const char* id : {"m-4", "m-5", "m-6"}) addAttachedMember(id);
    exec("UPDATE members SET full_name = 'Karim', library_card_number = 'CARD-4' WHERE id = 'm-4'");
    exec("UPDATE members SET full_name = 'Nur  Jahan', phone = '01911-555' WHERE id = 'm-5'");
    exec("UPDATE members SET full_name = 'রহিম উদ্দিন' WHERE id = 'm-6'");
    const auto lookup = [&](const std::string& text) {
        std::vector<std::string> ids;
        for (const auto& found : visitors().lookupVisitorMemberRows(kTenant, kLibrary, text, 20)) ids.push_back(found["id"]);
        return ids;
    };
    const std::vector<std::pair<const char*, std::vector<std::string>>> lookups = {
        {"karim", {"m-2", "m-4"}},  // one name: by id
        {"KARIM", {"m-2", "m-4"}},
        {"rim", {"m-2", "m-4"}},
        {"ka", {"m-2", "m-4"}},
        {"him 50", {"m-1"}},
        {"nur  jahan", {"m-5"}},
        {"nur jahan", {}},
        {"1911-5", {"m-5"}},
        {"রহিম", {"m-6"}},
        {"CARD-4", {"m-4"}},
        {"m-3", {"m-3"}},
        {"member m", {"m-3"}},
    };
    for (const auto& [text, ids] : lookups) EXPECT_EQ(lookup(text), ids) << text;
    EXPECT_GT(countWhere("SELECT COUNT(*) FROM member_search_fts"), 0) << "the names were read from the index";

    const std::string v1 = enter("m-1")["id"];
    const std::string v2 = enter("m-2")["id"];
    const std::string v4 = enter("m-4")["id"];
    const std::string g1 = guest("Ada 50% club")["id"];
    const std::string g2 = guest("Karima")["id"];
    const std::string v5 = enter("m-5")["id"];
    visitors().deleteVisitorRow(v5, "twice");
    // Member visits carrying a guest's name: found by it, counted once.
    exec("UPDATE visitor_visits SET guest_name = 'Karim' WHERE id IN (?, ?)", {v1, v2});
    // Earlier visits of one member, so that most searches find few of the library's visits (gathered
    // from the indexes) and one finds many (walked in entry order).
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) INSERT INTO visitor_visits "
         "(id, tenant_id, library_id, visitor_type, member_id, purpose, entered_at, exited_at, entry_method, "
         "created_at, updated_at) SELECT printf('old-%03d', i), ?, ?, 'member', 'm-3', 'other', "
         "strftime('%Y-%m-%dT%H:%M:%fZ', '2025-06-01', '+' || i || ' minutes'), "
         "strftime('%Y-%m-%dT%H:%M:%fZ', '2025-06-01', '+' || i || ' minutes', '+30 seconds'), 'manual', 'x', 'x' "
         "FROM n",
         {kTenant, kLibrary});
    const std::vector<std::pair<VisitorRowsQuery, std::vector<std::string>>> searches = {
        {{.search = "karim"}, {g2, v4, v2, v1}},
        {{.search = "ka"}, {g2, v4, v2, v1}},
        {{.search = "card-"}, {v4, v2, v1}},
        {{.search = "1711"}, {g2, g1}},
        {{.search = "50%"}, {g1, v1}},
        {{.search = "nur"}, {}},
        {{.search = "karim", .visitorType = "member"}, {v4, v2, v1}},
        {{.search = "karim", .status = "completed"}, {}},
    };
    // Plain searches sum the kept member tallies; without them (a store before the tally) the
    // visits are counted: both give the same pages and totals.
    for (const bool tallied : {true, false}) {
        if (!tallied) exec("DROP TRIGGER visitor_member_visit_tally_v1_delete");
        for (const auto& [query, ids] : searches) {
            const Json result = page(query);
            EXPECT_EQ(idsOf(result), ids) << query.search << (tallied ? " (tallied)" : " (counted)");
            EXPECT_EQ(result["total"], ids.size()) << query.search << (tallied ? " (tallied)" : " (counted)");
        }
    }
    const Json second = page({.search = "karim", .limit = 2, .offset = 1});
    EXPECT_EQ(idsOf(second), (std::vector<std::string>{v4, v2}));
    EXPECT_EQ(second["total"], 4);
    const Json many = page({.search = "m-3", .limit = 2, .offset = 1});
    EXPECT_EQ(idsOf(many), (std::vector<std::string>{"old-399", "old-398"}));
    EXPECT_EQ(many["total"], 400);
    EXPECT_EQ(page({.search = "m-3", .visitorType = "guest"})["total"], 0);
}

TEST_F(VisitorRegisterTest, VisitsOfOneInstantArePagedByIdAndTotalsFollowDeletion) {
    const std::string a = enter("m-1")["id"];
    const std::string b = enter("m-2")["id"];
    const std::string c = guest("Ada")["id"];
    exec("UPDATE visitor_visits SET entered_at = '2026-01-01T00:00:05.000Z'");
    std::vector<std::string> byId{a, b, c};
    std::sort(byId.rbegin(), byId.rend());
    std::vector<std::string> paged;
    for (int offset = 0; offset < 3; ++offset) {
        const Json one = page({.limit = 1, .offset = offset});
        ASSERT_EQ(one["items"].size(), 1u);
        paged.push_back(one["items"][0]["id"]);
    }
    EXPECT_EQ(paged, byId);

    visitors().deleteVisitorRow(b, "mistake");
    struct Case {
        VisitorRowsQuery query;
        int total;
    };
    for (const auto& [query, total] : std::vector<Case>{{{}, 2},
                                                        {{.status = "completed"}, 0},
                                                        {{.status = "inside"}, 2},
                                                        {{.visitorType = "member"}, 1},
                                                        {{.visitorType = "member", .status = "completed"}, 0},
                                                        {{.purpose = "study"}, 1}}) {
        EXPECT_EQ(page(query)["total"], total) << query.status << query.visitorType.value_or("") << query.purpose.value_or("");
    }
    visitors().exitVisitorRow(a);
    EXPECT_EQ(page({.status = "completed"})["total"], 1);
    EXPECT_EQ(page({.visitorType = "member", .status = "inside"})["total"], 0);
}

TEST_F(VisitorRegisterTest, HotLookupsUseIndexes) {
    const auto plan = [&](const std::string& sql) {
        std::string text;
        for (const auto& r : rows("EXPLAIN QUERY PLAN " + sql)) text += r["detail"].get<std::string>() + "\n";
        return text;
    };
    EXPECT_NE(plan("SELECT 1 FROM visitor_visits WHERE open_member_key = 'k' AND deleted_at IS NULL")
                  .find("visitor_visit_one_open_member"),
              std::string::npos);
    const std::string page = plan(
        "SELECT v.* FROM visitor_visits v LEFT JOIN members m ON m.id = v.member_id WHERE v.tenant_id = 'o' "
        "AND v.library_id = 'l' AND v.deleted_at IS NULL ORDER BY v.entered_at DESC, v.id DESC LIMIT 25");
    EXPECT_NE(page.find("visitor_visit_scope_entry"), std::string::npos) << page;
    // Only visits entered in the same millisecond are sorted by id; the page never sorts the library.
    EXPECT_EQ(page.find("USE TEMP B-TREE FOR ORDER BY"), std::string::npos) << page;
    const std::string inside = plan(
        "SELECT COUNT(*) FROM visitor_visits WHERE tenant_id = 'o' AND library_id = 'l' AND exited_at IS NULL "
        "AND deleted_at IS NULL");
    EXPECT_NE(inside.find("visitor_visit_scope_open"), std::string::npos) << inside;
    // A count of the whole library (dates given) reads an index of visits not deleted alone, never the rows.
    const std::string all = plan(
        "SELECT COUNT(*) FROM visitor_visits v WHERE v.tenant_id = 'o' AND v.library_id = 'l' "
        "AND v.deleted_at IS NULL");
    EXPECT_NE(all.find("COVERING INDEX"), std::string::npos) << all;
    // A search's totals: the found members' visits by member, the guests' texts from their own index.
    const std::string members = plan(
        "SELECT COUNT(*) FROM visitor_visits v WHERE v.tenant_id = 'o' AND v.library_id = 'l' AND v.deleted_at IS NULL "
        "AND v.member_id IN (SELECT id FROM members WHERE tenant_id = 'o' AND full_name LIKE '%a%')");
    EXPECT_NE(members.find("COVERING INDEX visitor_visit_scope_member_live (tenant_id=? AND library_id=? AND member_id=?"),
              std::string::npos)
        << members;
    const std::string guests = plan(
        "SELECT COUNT(*) FROM visitor_visits v WHERE v.tenant_id = 'o' AND v.library_id = 'l' AND v.deleted_at IS NULL "
        "AND (v.guest_name IS NOT NULL OR v.guest_phone IS NOT NULL) AND (v.guest_name LIKE '%a%' OR v.guest_phone "
        "LIKE '%a%') AND NOT COALESCE(v.member_id IN (SELECT id FROM members WHERE full_name LIKE '%a%'), 0)");
    EXPECT_NE(guests.find("COVERING INDEX visitor_visit_scope_guest_text"), std::string::npos) << guests;
    // A plain search's member part: one scan of the name index, each found member's tally by its key.
    const std::string summed = plan(
        "SELECT COALESCE(SUM(t.visits), 0) FROM members m INDEXED BY idx_members_tenant_name_card CROSS JOIN "
        "visitor_member_visit_tally t ON t.tenant_id = 'o' AND t.library_id = 'l' AND t.member_id = m.id "
        "WHERE m.tenant_id = 'o' AND (m.full_name LIKE '%a%' OR m.library_card_number LIKE '%a%')");
    EXPECT_NE(summed.find("COVERING INDEX idx_members_tenant_name_card"), std::string::npos) << summed;
    EXPECT_NE(summed.find("SEARCH t USING PRIMARY KEY"), std::string::npos) << summed;
    const std::string tally =
        plan("SELECT COALESCE(SUM(visits), 0) FROM visitor_visit_tally WHERE tenant_id = 'o' AND library_id = 'l'");
    EXPECT_NE(tally.find("SEARCH visitor_visit_tally USING PRIMARY KEY"), std::string::npos) << tally;
}

// The inside view narrowed by type or purpose reads the open visits' range and tests the rest on
// each, never every visit of that type or purpose; the inside count behind a completed view too.
// Each view's answer is that of the plain condition read without an index.
TEST_F(VisitorRegisterTest, NarrowedInsideViewsReadTheOpenRangeAndAnswerAsThePlainCondition) {
    const Json rahim = enter("m-1");
    const Json karim = enter("m-2");
    enter("m-3");
    const Json ada = guest("Ada");
    const Json bina = guest("Bina");
    guest("Chandra");
    const Json gone = guest("Ada Gone");
    clock().advance(std::chrono::seconds(5));
    visitors().exitVisitorRow(karim["id"]);
    visitors().exitVisitorRow(gone["id"]);
    visitors().exitVisitorRow(rahim["id"]);
    enter("m-1");
    visitors().deleteVisitorRow(bina["id"], "mistake");
    exec("UPDATE visitor_visits SET purpose = 'research' WHERE id IN (?, ?)",
         {ada["id"].get<std::string>(), karim["id"].get<std::string>()});

    struct Case {
        const char* label;
        VisitorRowsQuery query;
        std::string condition;  // the same view in plain SQL
        bool planned;           // without a search: every open-visit read is pinned
    };
    const std::vector<Case> cases = {
        {"inside guests", {.visitorType = "guest", .status = "inside"}, "visitor_type = 'guest' AND exited_at IS NULL", true},
        {"inside members", {.visitorType = "member", .status = "inside"}, "visitor_type = 'member' AND exited_at IS NULL", true},
        {"inside for research", {.purpose = "research", .status = "inside"}, "purpose = 'research' AND exited_at IS NULL", true},
        {"inside guests for study since", {.visitorType = "guest", .purpose = "study", .status = "inside",
                                          .from = "2026-01-01T00:00:05.000Z"},
         "visitor_type = 'guest' AND purpose = 'study' AND exited_at IS NULL AND entered_at >= '2026-01-01T00:00:05.000Z'",
         true},
        {"completed guests", {.visitorType = "guest", .status = "completed"}, "visitor_type = 'guest' AND exited_at IS NOT NULL",
         true},
        {"completed members", {.visitorType = "member", .status = "completed"},
         "visitor_type = 'member' AND exited_at IS NOT NULL", true},
        {"inside guests named Ada", {.search = "Ada", .visitorType = "guest", .status = "inside"},
         "visitor_type = 'guest' AND exited_at IS NULL AND guest_name LIKE '%Ada%'", false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> expected;
        for (const auto& row : rows("SELECT id FROM visitor_visits NOT INDEXED WHERE tenant_id = ? AND library_id = ? AND "
                                    "deleted_at IS NULL AND " + c.condition + " ORDER BY entered_at DESC, id DESC",
                                    {kTenant, kLibrary})) {
            expected.push_back(row["id"]);
        }
        std::vector<std::string> statements;
        Json result;
        {
            const testing::StatementTrace trace(store());
            result = page(c.query);
            statements = trace.statements();
        }
        EXPECT_EQ(idsOf(result), expected) << c.label;
        EXPECT_EQ(result["total"], expected.size()) << c.label;
        if (!c.planned) continue;
        std::vector<std::string> openReads;
        for (const auto& sql : statements) {
            if (sql.find("v.exited_at IS NULL") != std::string::npos) openReads.push_back(sql);
        }
        EXPECT_GE(openReads.size(), 1u) << c.label;
        testing::forEachPlanStep(store(), openReads, {"visitor_visits"}, "SEARCH ",
                                 [&](sqlite::Connection&, const std::string& step, const std::string& sql) {
                                     if (step.find("(id=?)") != std::string::npos) return;
                                     EXPECT_NE(step.find("USING INDEX visitor_visit_scope_open (tenant_id=? AND library_id=? "
                                                         "AND exited_at=?"),
                                               std::string::npos)
                                         << c.label << ": " << step << ": " << sql;
                                 });
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

namespace shelvora {
namespace SHELVORA_UNIT_ID {

TEST_F(VisitorRegisterTest, GuestTextsSaveAtTheirBoundAndLongerOnesChangeNothing) {
    std::string name;
    for (int i = 0; i < 255; ++i) name += "\xD8\xB9";  // Arabic, two bytes a letter
    const Json kept = guest(name);
    EXPECT_EQ(kept["guest_name"], name);

    const auto refused = [&](const std::function<void()>& save) {
        const std::string before = snapshot({"visitor_visits", "audit_logs"});
        std::string said = "(saved)";
        try {
            save();
        } catch (const StateError& refusal) {
            said = refusal.what();
        }
        EXPECT_EQ(snapshot({"visitor_visits", "audit_logs"}), before);
        return said;
    };
    const auto create = [&](const std::string& guestName, const std::optional<std::string>& phone,
                            const std::optional<std::string>& notes) {
        visitors().createGuestVisitorRow(kTenant, kLibrary, guestName, phone, "study", notes);
    };
    EXPECT_EQ(refused([&] { create(name + "x", std::nullopt, std::nullopt); }), "Guest name cannot exceed 255 characters.");
    EXPECT_EQ(refused([&] { create(std::string(100'000, 'n'), std::nullopt, std::nullopt); }),
              "Guest name cannot exceed 255 characters.");
    EXPECT_EQ(refused([&] { create("Ada", std::string(41, '1'), std::nullopt); }), "Guest phone cannot exceed 40 characters.");
    EXPECT_EQ(refused([&] { create("Ada", std::nullopt, std::string(100'000, 'n')); }), "Notes cannot exceed 20,000 characters.");

    VisitorCorrectionRequest correction;
    correction.visitId = kept["id"];
    correction.reason = "Spelling";
    correction.guestName = std::string(256, 'a');
    EXPECT_EQ(refused([&] { correct(correction); }), "Guest name cannot exceed 255 characters.");
    correction.guestName = std::nullopt;
    correction.reason = std::string(20'001, 'r');
    EXPECT_EQ(refused([&] { correct(correction); }), "Reason cannot exceed 20,000 characters.");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

namespace shelvora {
namespace SHELVORA_UNIT_ID {

// Every guest text a desk or a correction takes, through one table: at its bound in characters
// it saves (Bengali takes three bytes a letter); one Arabic letter more, the old widget limit, a
// megabyte, or a NUL past the bound is refused with the field's sentence and changes nothing.
TEST_F(VisitorRegisterTest, EveryGuestTextTakesItsBoundInCharactersAndNothingPastIt) {
    const Json visit = guest("Ada");
    using testing::repeatedText;
    const std::string bengali = "\xE0\xA6\x95";
    const std::string arabic = "\xD8\xB9";
    const struct {
        std::function<void(const std::string&)> save;
        std::string unit;
        std::size_t bound;
        const char* sentence;
    } fields[] = {
        {[&](const std::string& v) { visitors().createGuestVisitorRow(kTenant, kLibrary, v, std::nullopt, "study", std::nullopt); },
         bengali, 255, "Guest name cannot exceed 255 characters."},
        {[&](const std::string& v) { visitors().createGuestVisitorRow(kTenant, kLibrary, "Ada", v, "study", std::nullopt); },
         "1", 40, "Guest phone cannot exceed 40 characters."},
        {[&](const std::string& v) { visitors().createGuestVisitorRow(kTenant, kLibrary, "Ada", std::nullopt, "study", v); },
         bengali, 20000, "Notes cannot exceed 20,000 characters."},
        {[&](const std::string& v) { correct({.visitId = visit["id"], .reason = "Spelling", .guestName = v}); }, bengali, 255,
         "Guest name cannot exceed 255 characters."},
        {[&](const std::string& v) { correct({.visitId = visit["id"], .reason = v}); }, bengali, 20000,
         "Reason cannot exceed 20,000 characters."},
    };
    const auto outcome = [&](const std::function<void()>& save) {
        clock().advance(std::chrono::seconds(1));
        try {
            save();
            return std::string("(saved)");
        } catch (const StateError& refusal) {
            return std::string(refusal.what());
        }
    };
    for (const auto& field : fields) {
        EXPECT_EQ(outcome([&] { field.save(repeatedText(field.unit, field.bound)); }), "(saved)") << field.sentence;
        for (const std::string& over : {repeatedText(field.unit, field.bound) + arabic, std::string(32'767, '7'),
                                        std::string(1'000'000, '7'), repeatedText(field.unit, field.bound) + '\0'}) {
            const std::string before = snapshot({"visitor_visits", "audit_logs"});
            EXPECT_EQ(outcome([&] { field.save(over); }), field.sentence) << over.size();
            EXPECT_EQ(snapshot({"visitor_visits", "audit_logs"}), before) << field.sentence;
        }
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
