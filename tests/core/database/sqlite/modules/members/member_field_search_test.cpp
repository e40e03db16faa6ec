#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "core/database/sqlite/modules/members/member_count_steps.h"
#include "core/database/sqlite/modules/members/member_field_search.h"
#include "core/database/sqlite/modules/members/member_page_in_ranges.h"
#include "core/database/sqlite/modules/members/member_search_merge_pause.h"
#include "core/database/sqlite/modules/members/member_search_upkeep.h"
#include "core/database/sqlite/modules/members/member_list_query.h"
#include "core/database/sqlite/modules/members/member_text_indexes.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;
using members::MemberListFilters;
using members::MemberListPage;

// Members with Latin, Bengali and Arabic names, numbers stored with and without their dialing
// code, e-mails in mixed case and a blood group of the member type's own; one member of another
// organization shares their texts.
class MemberFieldSearchTest : public MemberStoreTest {
protected:
    MemberFieldSearchTest() {
        sara = add("Sara Barakat", "Sara.B@Example.ORG", "+880", "01711000199", "+8801711000199");
        farah = add("Farah 50%", "farah_1@example.org", "+880", "1711000200", "+8801711000200");
        rahim = add("রহিম উদ্দিন", "rahim@mail.test", "+91", "9000012345", "+919000012345");
        arabic = add("سارة الأحمد", "sara@mail.test", "", "", "");
        value(sara, "blood_group", "AB+", "ab+");
        value(farah, "blood_group", "O_neg 50%", "");
        value(arabic, "blood_group", "B+ positive", "");
        exec("INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, email, phone, "
             "created_at) VALUES ('far-1', 'org-2', 'far-user', 'type-far', 'plan-far', 'Sara Barakat', "
             "'sara.b@example.org', '01711000199', '2026-01-01T00:00:00.000Z')");
        value("far-1", "blood_group", "AB+", "ab+", "org-2");
    }

    std::string add(const std::string& name, const std::string& email, const std::string& dialing,
                    const std::string& phone, const std::string& identity) {
        ++_made;
        const std::string id =
            create(memberPayload(name, "x" + std::to_string(_made) + "@seed.test", "S-" + std::to_string(_made)))["id"];
        exec("UPDATE members SET email = ?, dialing_code = ?, phone = ?, phone_identity = ? WHERE id = ?",
             {email, dialing, phone, identity, id});
        return id;
    }
    void value(const std::string& member, const std::string& key, const std::string& display,
               const std::string& unique, const std::string& tenant = kOrg) {
        exec("INSERT INTO member_field_values (id, tenant_id, member_id, field_key, display_value, unique_value) "
             "VALUES (?, ?, ?, ?, ?, ?)",
             {"v-" + member + "-" + key, tenant, member, key, display, unique.empty() ? sqlite::Value() : unique});
    }

    // Every field × mode × needle of the table: the names listed and the count, as one text.
    std::map<std::string, std::string> searchAll() {
        static const std::vector<std::string> kFields = {"full_name", "email", "phone", "blood_group"};
        static const std::vector<std::string> kModes = {"contains", "starts_with", "ends_with", "exact"};
        static const std::vector<std::string> kNeedles = {
            "ara",  "SARA", "sara barakat", "রহি", "উদ্দিন", "سار", "سارة الأحمد", "+880", "0171", "1711000",
            "+8801711000199", "example.org", "SARA.B@", "farah_1", "50%", "%", "_", "ab+", "ab", "b+", "positive",
            "zzz", "a", "9000012345", "mail.test"};
        std::map<std::string, std::string> found;
        for (const auto& field : kFields) {
            for (const auto& mode : kModes) {
                for (const auto& needle : kNeedles) {
                    MemberListFilters filters;
                    filters.search = needle;
                    filters.searchField = field;
                    filters.searchMatch = mode;
                    std::set<std::string> names;
                    MemberListPage page;
                    page.limit = 25;
                    for (const auto& row : members().getMemberRows(std::nullopt, filters, page)) {
                        names.insert(row["full_name"].get<std::string>());
                    }
                    std::string text = std::to_string(members().countMemberRows(std::nullopt, filters)) + ":";
                    for (const auto& name : names) text += name + "|";
                    found[field + " / " + mode + " / " + needle] = text;
                }
            }
        }
        return found;
    }
    bool ready() {
        return store().withConnection([](sqlite::Connection& db) { return members::memberFieldSearchReady(db); });
    }
    // The indexed answers, then (one trigger gone, so the index is not used) plain LIKE's, then the
    // index built again.
    void expectIndexedEqualsPlain(const std::string& when) {
        ASSERT_TRUE(ready()) << when;
        const auto indexed = searchAll();
        exec("DROP TRIGGER members_field_search_delete");
        ASSERT_FALSE(ready());
        const auto plain = searchAll();
        for (const auto& [search, answer] : plain) {
            EXPECT_EQ(indexed.at(search), answer) << when << ": " << search;
        }
        store().executeTransaction([](sqlite::Connection& db) { members::ensureMemberFieldSearch(db); });
    }
    std::string plan(const MemberListFilters& filters, bool count) { return memberListPlan(filters, count, false); }

    std::string sara, farah, rahim, arabic;

private:
    int _made = 0;
};

TEST_F(MemberFieldSearchTest, EveryColumnSearchFindsWhatPlainLikeFindsThroughWrites) {
    expectIndexedEqualsPlain("as created");
    // A rename, a new number, a value moved to another member and changed, a member replaced in
    // place, a deleted value and a deleted member: the triggers follow each.
    exec("UPDATE members SET full_name = 'Zara Barakat', email = 'ZARA@example.org' WHERE id = ?", {sara});
    exec("UPDATE members SET phone = '01711000300', phone_identity = '+8801711000300' WHERE id = ?", {rahim});
    exec("UPDATE member_field_values SET member_id = ?, display_value = 'A+ positive' WHERE id = ?",
         {rahim, "v-" + sara + "-blood_group"});
    exec("CREATE TEMP TABLE replaced AS SELECT * FROM members WHERE id = ?", {arabic});
    exec("UPDATE replaced SET full_name = 'سارة المنصور'");
    exec("INSERT OR REPLACE INTO members SELECT * FROM replaced");
    exec("DELETE FROM member_field_values WHERE id = ?", {"v-" + farah + "-blood_group"});
    exec("DELETE FROM member_field_values WHERE member_id = ?", {arabic});
    members().deleteMemberRow(farah);
    expectIndexedEqualsPlain("after writes");
    // Each row of the index is a text the search could test, and only those.
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_field_search WHERE owner = ?", {farah}), 0);
    EXPECT_EQ(textOf("SELECT text FROM member_field_search WHERE owner = ? AND field = 'full_name'", {arabic}),
              "سارة المنصور");
}

TEST_F(MemberFieldSearchTest, AColumnSearchReadsTheIndexNotEveryMemberOrValue) {
    for (const std::string field : {"full_name", "email", "phone", "blood_group"}) {
        for (const std::string mode : {"contains", "exact"}) {
            for (const bool count : {false, true}) {
                MemberListFilters filters;
                filters.search = "ara";
                filters.searchField = field;
                filters.searchMatch = mode;
                const std::string steps = plan(filters, count);
                const std::string what = field + " / " + mode + (count ? " count" : " page") + "\n" + steps;
                EXPECT_NE(steps.find("member_field_search_fts VIRTUAL TABLE"), std::string::npos) << what;
                EXPECT_EQ(steps.find("SCAN m\n"), std::string::npos) << what;
                EXPECT_EQ(steps.find("SCAN m USING"), std::string::npos) << what;
                EXPECT_EQ(steps.find("SCAN mfv"), std::string::npos) << what;
                EXPECT_EQ(steps.find("SCAN member_field_values"), std::string::npos) << what;
                EXPECT_EQ(steps.find("SCAN mfs"), std::string::npos) << what;
            }
        }
    }
    // Two characters cannot narrow trigrams: the plain test stays.
    MemberListFilters shortNeedle;
    shortNeedle.search = "ar";
    shortNeedle.searchField = "full_name";
    EXPECT_EQ(plan(shortNeedle, true).find("member_field_search_fts"), std::string::npos);
}

TEST_F(MemberFieldSearchTest, ValuesNoSearchReadsGetNoIndexRowsAndOlderStoresStopAddingThem) {
    const auto indexedValues = [&](const std::string& member) {
        return countOf("SELECT COUNT(*) FROM member_field_search WHERE member_id = ? AND field IN ('.full_name', "
                       "'.email', '.phone', '.library_card_number')",
                       {member});
    };
    // Members made through the store have such values; their own rows hold those texts.
    EXPECT_GT(countOf("SELECT COUNT(*) FROM member_field_values WHERE member_id = ? AND field_key IN ('full_name', "
                      "'email', 'library_card_number')",
                      {sara}),
              0);
    EXPECT_EQ(indexedValues(sara), 0);

    // A store whose trigger indexes every value, as stores did.
    exec("DROP TRIGGER member_values_field_search_insert");
    exec("CREATE TRIGGER member_values_field_search_insert AFTER INSERT ON member_field_values BEGIN INSERT INTO "
         "member_field_search (member_id, owner, field, text) SELECT NEW.member_id, NEW.id, '.' || NEW.field_key, "
         "NEW.display_value; END");
    value("older", "email", "older@example.org", "");
    EXPECT_EQ(indexedValues("older"), 1);

    store().executeTransaction([](sqlite::Connection& db) { members::refreshMemberValueSearchTriggers(db); });
    for (const std::string key : {"full_name", "email", "phone", "library_card_number"}) {
        value("newer", key, "Newer " + key, "");
    }
    value("newer", "allergy", "Pollen", "");
    EXPECT_EQ(indexedValues("newer"), 0);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_field_search WHERE member_id = 'newer' AND field = '.allergy'"), 1);
    store().withConnection([](sqlite::Connection& db) { EXPECT_TRUE(members::memberFieldSearchReady(db)); });
    expectIndexedEqualsPlain("after the values");
}

// Each text trigger runs at every member or value written: a key list tested with IN would make a
// temporary table at each run. The programs of the writes that fire them open none for a key list,
// a store whose triggers still test IN lists gets the current ones, and the texts follow every
// write as before.
TEST_F(MemberFieldSearchTest, TheTextTriggersTestTheirKeysWithoutATemporaryTablePerRow) {
    // Key tables the triggers' programs open, by trigger (the plan lists each trigger's program
    // after the statement's own, each from its "-- TRIGGER <name>" start). A list's table is made
    // once a run: a one-column table opened just after its "Once".
    const auto keyTables = [&](const std::string& write, const sqlite::Params& params) {
        std::map<std::string, int> tables;
        store().withConnection([&](sqlite::Connection& db) {
            std::string program;
            std::string previous;
            for (const auto& row : db.query("EXPLAIN " + write, params)) {
                const std::string opcode = row.value("opcode", "");
                const std::string p4 = row["p4"].is_string() ? row["p4"].get<std::string>() : "";
                if (opcode == "Init") program = p4.rfind("-- TRIGGER ", 0) == 0 ? p4.substr(11) : "";
                if (opcode == "OpenEphemeral" && previous == "Once" && row.value("p2", 0) == 1) ++tables[program];
                previous = opcode;
            }
        });
        return tables;
    };
    const auto expectNoKeyTables = [&](const std::string& when) {
        const std::pair<std::string, sqlite::Params> writes[] = {
            {"INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, email, "
             "created_at) VALUES ('m-x', ?, 'u-x', 'type-x', 'plan-x', 'Nadia', 'nadia@example.org', "
             "'2026-01-01T00:00:00.000Z')",
             {kOrg}},
            {"UPDATE members SET full_name = 'Nadia K', phone = '0171' WHERE id = ?", {sara}},
            {"DELETE FROM members WHERE id = ?", {sara}},
            {"INSERT INTO member_field_values (id, tenant_id, member_id, field_key, display_value) VALUES ('v-x', ?, ?, "
             "'allergy', 'Pollen')",
             {kOrg, sara}},
            {"UPDATE member_field_values SET display_value = 'Dust' WHERE id = ?", {"v-" + sara + "-blood_group"}},
        };
        for (const auto& [write, params] : writes) {
            for (const auto& [program, tables] : keyTables(write, params)) {
                const bool textTrigger = program.rfind("members_field_search_", 0) == 0 ||
                                         program.rfind("member_values_field_search_", 0) == 0;
                EXPECT_FALSE(textTrigger) << when << ": " << program << " opens " << tables << " in\n" << write;
            }
        }
    };
    expectNoKeyTables("as made");

    // An older store's triggers, their keys in IN lists.
    exec("DROP TRIGGER members_field_search_insert");
    exec("CREATE TRIGGER members_field_search_insert AFTER INSERT ON members BEGIN DELETE FROM member_field_search "
         "WHERE owner = NEW.id AND field IN ('full_name', 'email', 'phone'); INSERT INTO member_field_search "
         "(member_id, owner, field, text) SELECT NEW.id, NEW.id, 'full_name', NEW.full_name WHERE NEW.full_name <> ''; "
         "END");
    EXPECT_EQ(keyTables("INSERT INTO members (id, tenant_id, full_name) VALUES ('m-y', ?, 'Y')", {kOrg})
                  .count("members_field_search_insert"),
              1u);
    store().executeTransaction([](sqlite::Connection& db) { members::refreshMemberSearchTextTriggers(db); });
    ASSERT_TRUE(ready());
    expectNoKeyTables("refreshed");

    // A value of a key no search reads, one that is searched, and a member replaced in place.
    value(rahim, "status", "Retired", "");
    value(rahim, "allergy", "Pollen", "");
    exec("UPDATE members SET full_name = 'Rahim Uddin', email = NULL WHERE id = ?", {rahim});
    exec("INSERT OR REPLACE INTO members SELECT * FROM members WHERE id = ?", {farah});
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_field_search WHERE member_id = ? AND field = '.status'", {rahim}), 0);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_field_search WHERE member_id = ? AND field = '.allergy'", {rahim}), 1);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_field_search WHERE owner = ? AND field = 'email'", {rahim}), 0);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_field_search WHERE owner = ? AND field = 'full_name'", {farah}), 1);
    expectIndexedEqualsPlain("after writes");
}

// The member search indexes keep no token counts (no search ranks by them). An index of an older
// store that keeps them is rebuilt once into that shape: every search answers as before, through
// the writes that follow too, and a second run finds nothing to do.
TEST_F(MemberFieldSearchTest, IndexesRebuiltWithoutTokenCountsAnswerEverySearchAsBefore) {
    const auto tokenCountTables = [&] {
        return countOf("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('member_search_fts_docsize', "
                       "'member_card_search_fts_docsize', 'member_field_search_fts_docsize')");
    };
    // The column searches, the card's and the search over all of a member's text.
    const auto answers = [&] {
        auto found = searchAll();
        for (const std::string needle : {"s-2", "S-", "-3", "sara", "রহিম", "example", "ab+", "01711000199", "zzz"}) {
            for (const std::string field : {"", "library_card_number"}) {
                MemberListFilters filters;
                filters.search = needle;
                filters.searchField = field;
                std::string text = std::to_string(members().countMemberRows(std::nullopt, filters)) + ":";
                MemberListPage page;
                page.limit = 25;
                for (const auto& row : members().getMemberRows(std::nullopt, filters, page)) {
                    text += row["id"].get<std::string>() + "|";
                }
                found["all / " + field + " / " + needle] = text;
            }
        }
        return found;
    };
    EXPECT_EQ(tokenCountTables(), 0);
    const auto asMade = answers();
    // The shape an older build made: the same indexes with their token counts.
    store().executeTransaction([](sqlite::Connection& db) {
        const auto older = [](std::string_view definition) {
            std::string text(definition);
            text.erase(text.find("columnsize=0, "), std::string_view("columnsize=0, ").size());
            return text;
        };
        for (const auto& [table, definition] : {std::pair{"member_card_search_fts", members::kMemberCardSearchFtsDefinition},
                                                {"member_field_search_fts", members::kMemberFieldSearchFtsDefinition}}) {
            db.execute(std::string("DROP TABLE ") + table);
            db.execute("CREATE VIRTUAL TABLE " + older(definition));
            db.execute(std::string("INSERT INTO ") + table + " (" + table + ") VALUES ('rebuild')");
        }
        std::string held = older(members::kMemberSearchFtsDefinition);
        held.replace(0, std::string_view("member_search_fts").size(), "member_search_fts_held");
        db.execute("CREATE VIRTUAL TABLE " + held);
        db.execute("INSERT INTO member_search_fts_held (rowid, member_id, tenant_id, content) SELECT rowid, member_id, "
                   "tenant_id, content FROM member_search_fts");
        db.execute("DROP TABLE member_search_fts");
        db.execute("ALTER TABLE member_search_fts_held RENAME TO member_search_fts");
    });
    ASSERT_EQ(tokenCountTables(), 3);
    const auto older = answers();
    EXPECT_EQ(older, asMade);
    for (int run = 1; run <= 2; ++run) {
        store().executeTransaction([](sqlite::Connection& db) { members::dropMemberSearchTokenCounts(db); });
        EXPECT_EQ(tokenCountTables(), 0) << run;
        const auto rebuilt = answers();
        for (const auto& [search, answer] : older) EXPECT_EQ(rebuilt.at(search), answer) << run << ": " << search;
    }
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'member_search_fts_reshaped%'"), 0);
    // Each index's rows are still deleted by their old texts and found by their new ones.
    exec("UPDATE members SET full_name = 'Zara Barakat', library_card_number = 'Z-77' WHERE id = ?", {sara});
    members().updateMemberRow(rahim, memberPayload("Rahim Uddin", "rahim@mail.test", "R-88"));
    members().deleteMemberRow(farah);
    create(memberPayload("Nadia Sara", "nadia@example.org", "N-99"));
    expectIndexedEqualsPlain("after the rebuild and writes");
    for (const auto& [needle, field, count] : std::vector<std::tuple<std::string, std::string, long long>>{
             {"zara", "full_name", 1}, {"z-77", "library_card_number", 1}, {"r-88", "library_card_number", 1},
             {"rahim uddin", "", 1}, {"রহিম", "", 0}, {"farah", "", 0}, {"nadia", "", 1},
             {"n-99", "library_card_number", 1}}) {
        MemberListFilters filters;
        filters.search = needle;
        filters.searchField = field;
        EXPECT_EQ(members().countMemberRows(std::nullopt, filters), count) << needle;
    }
    store().executeTransaction([](sqlite::Connection& db) {
        for (const char* table : {"member_search_fts", "member_card_search_fts", "member_field_search_fts"}) {
            EXPECT_NO_THROW(db.execute(std::string("INSERT INTO ") + table + " (" + table + ") VALUES ('integrity-check')"))
                << table;
        }
    });
}

// The search's key table as an older build made it (a rowid table, each key kept again in its
// primary key's index) moves into one tree keyed by the member: every key stays as it was, each
// search over all of a member's text answers as before, and later writes keep the keys right. A
// new store makes it in that shape.
TEST_F(MemberFieldSearchTest, SearchKeysOfAnOlderBuildMoveIntoOneTreeAndEverySearchAnswersAsBefore) {
    const auto shape = [&] {
        return textOf("SELECT REPLACE(sql, '\"', '') FROM sqlite_master WHERE name = 'member_search_fts_keys'") + " / " +
               textOf("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'index' AND "
                      "tbl_name = 'member_search_fts_keys' ORDER BY name)");
    };
    const auto keys = [&] {
        return textOf("SELECT group_concat(member_id || ':' || tenant_id || ':' || fts_rowid, ' ') FROM (SELECT * FROM "
                      "member_search_fts_keys ORDER BY member_id)");
    };
    const auto answers = [&] {
        std::map<std::string, std::string> found;
        for (const std::string needle : {"sara", "রহিম", "example", "01711000199", "s-2", "zzz"}) {
            MemberListFilters filters;
            filters.search = needle;
            std::string text = std::to_string(members().countMemberRows(std::nullopt, filters)) + ":";
            for (const auto& row : members().getMemberRows(std::nullopt, filters, {.limit = 25})) {
                text += row["id"].get<std::string>() + "|";
            }
            found[needle] = text;
        }
        return found;
    };
    const auto asMade = answers();
    const long long saras = std::stoll(asMade.at("sara"));
    const std::string oneTree = shape();
    EXPECT_NE(oneTree.find("WITHOUT ROWID"), std::string::npos) << oneTree;
    EXPECT_EQ(oneTree.find("sqlite_autoindex"), std::string::npos) << oneTree;
    const std::string stored = keys();
    ASSERT_EQ(countOf("SELECT COUNT(*) FROM member_search_fts_keys"), 4);
    exec("CREATE TABLE older_keys (member_id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, fts_rowid INTEGER NOT NULL)");
    exec("INSERT INTO older_keys SELECT member_id, tenant_id, fts_rowid FROM member_search_fts_keys");
    exec("DROP TABLE member_search_fts_keys");
    exec("ALTER TABLE older_keys RENAME TO member_search_fts_keys");
    exec("CREATE INDEX idx_member_search_fts_keys_tenant ON member_search_fts_keys (tenant_id)");
    ASSERT_NE(shape().find("sqlite_autoindex_member_search_fts_keys_1"), std::string::npos);
    for (int run = 1; run <= 2; ++run) {
        store().executeTransaction([](sqlite::Connection& db) { members::keepMemberSearchFtsKeysInOneTree(db); });
        EXPECT_EQ(shape(), oneTree) << run;
        EXPECT_EQ(keys(), stored) << run;
        EXPECT_EQ(answers(), asMade) << run;
    }
    create(memberPayload("Nadia Sara", "nadia@example.org", "N-99"));
    members().deleteMemberRow(farah);
    members().updateMemberRow(rahim, memberPayload("Rahim Uddin", "rahim@mail.test", "R-88"));
    for (const auto& [needle, count] : std::vector<std::pair<std::string, long long>>{
             {"nadia", 1}, {"farah", 0}, {"rahim uddin", 1}, {"রহিম", 0}, {"sara", saras + 1}}) {
        MemberListFilters filters;
        filters.search = needle;
        EXPECT_EQ(members().countMemberRows(std::nullopt, filters), count) << needle;
    }
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_search_fts_keys WHERE tenant_id = ?", {kOrg}),
              countOf("SELECT COUNT(*) FROM members WHERE tenant_id = ?", {kOrg}));
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_search_fts"), countOf("SELECT COUNT(*) FROM member_search_fts_keys"));
}

// A needle in a quarter of 2,400 members' names or e-mails: the count and the page test the column
// along its sort index (no member row read per match), and find what the column index finds. A
// phone in half of them is tested on the members' rows along the creation order, the count range
// by range, rather than naming every match from the column index.
TEST_F(MemberFieldSearchTest, ANeedleInManyNamesOrEmailsIsTestedAlongTheColumnsSortIndex) {
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2400) INSERT INTO members (id, "
         "tenant_id, user_id, member_type_id, membership_plan_id, full_name, email, phone, created_at) SELECT 'bulk-' "
         "|| i, ?, 'bulk-user-' || i, 'type-1', 'plan-1', CASE WHEN i % 4 = 0 THEN 'Ahmad Member ' || i ELSE 'Member ' "
         "|| i END, CASE WHEN i % 4 = 1 THEN 'AHMAD' || i || '@bulk.test' ELSE 'm' || i || '@bulk.test' END, "
         "CASE WHEN i % 2 = 0 THEN 'Tel-' || i END, printf('2025-01-01T00:00:%02d.%03dZ', i % 60, i % 1000) FROM n",
         {kOrg});
    struct Case {
        const char* field;
        const char* needle;
        const char* mode;
        bool common;
        long long count;
        // The page walks the creation order checking each member against the indexed candidates.
        bool pageBesideCandidates = false;
    };
    for (const Case& search : {Case{"full_name", "ahma", "contains", true, 600}, Case{"email", "ahma", "starts_with", true, 600},
                               Case{"full_name", "member 123", "contains", false, 11},
                               Case{"phone", "0171", "contains", false, 2},
                               Case{"phone", "tel-", "contains", true, 1200},
                               Case{"phone", "TEL-2", "starts_with", true, 257}}) {
        SCOPED_TRACE(std::string(search.field) + " " + search.needle);
        MemberListFilters filters;
        filters.search = search.needle;
        filters.searchField = search.field;
        filters.searchMatch = search.mode;
        EXPECT_EQ(store().withConnection([&](sqlite::Connection& db) {
                      return members::memberFieldNeedleIsCommon(db, kOrg, filters);
                  }),
                  search.common);
        MemberListPage page;
        page.limit = 25;
        page.sortAsc = false;
        const auto rows = members().getMemberRows(std::nullopt, filters, page);
        const long long count = members().countMemberRows(std::nullopt, filters);
        EXPECT_EQ(count, search.count);
        const std::string counted = plan(filters, true);
        const std::string paged = plan(filters, false);
        for (const std::string& steps : {counted, paged}) {
            EXPECT_EQ(steps.find("SCAN m\n"), std::string::npos) << steps;
            EXPECT_EQ(steps.find("SCAN m USING"), std::string::npos) << steps;
        }
        if (search.common && std::string(search.field) != "phone") {
            EXPECT_NE(counted.find("COVERING INDEX idx_members_tenant_"), std::string::npos) << counted;
        }
        if (search.common) EXPECT_EQ(counted.find("member_field_search_fts"), std::string::npos) << counted;
        // A common phone's count is read in ranges of the creation order, each a range of its index.
        EXPECT_EQ(store().withConnection([&](sqlite::Connection& db) {
                      members::MemberScope scope{store(), db, kOrg, "2026-01-01T00:00:00.000Z", {2026, 1, 1}};
                      return members::memberCountInRangesApplies(scope, filters, false);
                  }),
                  search.common && std::string(search.field) == "phone");
        if (search.common && std::string(search.field) == "phone") {
            const std::string ranged = store().withConnection([&](sqlite::Connection& db) {
                members::MemberScope scope{store(), db, kOrg, "2026-01-01T00:00:00.000Z", {2026, 1, 1}};
                auto statement = members::memberCountStatement(scope, filters, false);
                for (const char* bound : {"2025", "a", "2026", "z"}) statement.args.emplace_back(std::string(bound));
                std::string text;
                for (const auto& step : db.query("EXPLAIN QUERY PLAN " + statement.text +
                                                     " AND (m.created_at, m.id) > (?, ?) AND (m.created_at, m.id) <= (?, ?)",
                                                 statement.args)) {
                    text += step.value("detail", std::string()) + "\n";
                }
                return text;
            });
            EXPECT_NE(ranged.find("INDEX idx_members_tenant_created_search (tenant_id=? AND (created_at,id)>(?,?) AND "
                                  "(created_at,id)<(?,?))"),
                      std::string::npos)
                << ranged;
        }
        // The page's route: the candidates as a list beside the creation order, or read first.
        EXPECT_EQ(store().withConnection([&](sqlite::Connection& db) {
                      members::MemberScope scope{store(), db, kOrg, "2026-01-01T00:00:00.000Z", {2026, 1, 1}};
                      return members::memberRowsStatement(scope, filters, page, false)
                          .text.find("+m.id IN (SELECT mfs.member_id");
                  }) != std::string::npos,
                  search.pageBesideCandidates);
        // The column index's answer: the same page and count.
        exec("DROP TRIGGER members_field_search_delete");
        EXPECT_EQ(members().getMemberRows(std::nullopt, filters, page), rows);
        EXPECT_EQ(members().countMemberRows(std::nullopt, filters), count);
        store().executeTransaction([](sqlite::Connection& db) { members::ensureMemberFieldSearch(db); });
    }
}

// A phone in many members counted in one library (a library filter, or a librarian of one
// library) is added up over ranges of the library's links, each range of the links' index: the
// same count as one read of every link, whatever the range's size.
TEST_F(MemberFieldSearchTest, ACommonPhoneInOneLibraryIsCountedInRangesOfItsLinks) {
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2400) INSERT INTO members (id, "
         "tenant_id, user_id, member_type_id, membership_plan_id, full_name, email, phone, created_at) SELECT 'bulk-' "
         "|| i, ?, 'bulk-user-' || i, 'type-1', 'plan-1', 'Member ' || i, 'm' || i || '@bulk.test', CASE WHEN i % 2 = "
         "0 THEN 'Tel-' || i END, printf('2025-01-01T00:00:%02d.%03dZ', i % 60, i % 1000) FROM n",
         {kOrg});
    exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT 'ml1-' || id, tenant_id, id, "
         "'lib-1' FROM members WHERE id LIKE 'bulk-%'");
    exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT 'ml2-' || id, tenant_id, id, "
         "'lib-2' FROM members WHERE id LIKE 'bulk-%' AND CAST(substr(id, 6) AS INTEGER) % 3 = 0");
    const auto inOneRead = [&](const MemberListFilters& filters) {
        return store().withConnection([&](sqlite::Connection& db) {
            members::MemberScope scope{store(), db, kOrg, "2026-01-01T00:00:00.000Z", {2026, 1, 1}};
            const auto statement = members::memberCountStatement(scope, filters, false);
            return db.queryValue(statement.text, statement.args)->toJson().get<long long>();
        });
    };
    struct Case {
        const char* needle;
        const char* mode;
        const char* library;
        long long count;
    };
    for (const Case& c : {Case{"tel-", "contains", "lib-1", 1200}, Case{"tel-", "contains", "lib-2", 400},
                          Case{"TEL-2", "starts_with", "lib-1", 257}, Case{"el-1", "contains", "lib-2", 0}}) {
        SCOPED_TRACE(std::string(c.needle) + " in " + c.library);
        MemberListFilters filters;
        filters.search = c.needle;
        filters.searchField = "phone";
        filters.searchMatch = c.mode;
        filters.libraryId = c.library;
        const long long once = inOneRead(filters);
        if (c.count > 0) EXPECT_EQ(once, c.count);
        EXPECT_EQ(members().countMemberRows(std::nullopt, filters), once);
        const auto [library, besideLinks, plan] = store().withConnection([&](sqlite::Connection& db) {
            members::MemberScope scope{store(), db, kOrg, "2026-01-01T00:00:00.000Z", {2026, 1, 1}};
            auto statement = members::memberCountBesideLinksStatement(scope, filters);
            auto args = statement.args;
            for (const char* value : {kOrg, c.library, "a", "z"}) args.emplace_back(std::string(value));
            std::string steps;
            for (const auto& step : db.query("EXPLAIN QUERY PLAN " + statement.text +
                                                 " AND m.id IN (SELECT scoped_ml.member_id FROM member_libraries scoped_ml "
                                                 "INDEXED BY idx_member_libraries_tenant_library_member WHERE "
                                                 "scoped_ml.tenant_id = ? AND scoped_ml.library_id = ? AND "
                                                 "scoped_ml.member_id > ? AND scoped_ml.member_id <= ?)",
                                             args)) {
                steps += step.value("detail", std::string()) + "\n";
            }
            return std::tuple{members::memberCountInLinkRangesLibrary(scope, filters, false), statement, steps};
        });
        ASSERT_EQ(library, std::optional<std::string>(c.library));
        for (const long long entries : {1LL, 7LL, 1000LL, 100000LL}) {
            EXPECT_EQ(members::memberCountInLinkRanges(store(), besideLinks, kOrg, c.library, entries), once) << entries;
        }
        // Each range reads its links from the index and each linked member by key.
        EXPECT_EQ(plan.find("SCAN"), std::string::npos) << plan;
        EXPECT_NE(plan.find("(tenant_id=? AND library_id=? AND member_id>? AND member_id<?)"), std::string::npos) << plan;
        EXPECT_NE(plan.find("(tenant_id=? AND id=?)"), std::string::npos) << plan;
    }
    // A librarian of one library, no library filter: her library's links; a rare number is read
    // from the phone index as before.
    signInRestricted({"members.view"}, {"lib-2"});
    MemberListFilters filters;
    filters.search = "tel-";
    filters.searchField = "phone";
    EXPECT_EQ(members().countMemberRows(std::nullopt, filters), 400);
    filters.search = "Tel-2400";
    EXPECT_EQ(members().countMemberRows(std::nullopt, filters), 1);
    EXPECT_FALSE(store().withConnection([&](sqlite::Connection& db) {
        members::MemberScope scope{store(), db, kOrg, "2026-01-01T00:00:00.000Z", {2026, 1, 1}};
        return members::memberCountInLinkRangesLibrary(scope, filters, false).has_value();
    }));
}

// A page of a phone search in a library of few members is read from its links, whether the needle
// is common or not and even when none of them holds it (a walk of the creation order went to the
// end), and is the slice of the whole list the plain query gives.
TEST_F(MemberFieldSearchTest, APhonePageOfASmallLibraryIsReadFromItsLinks) {
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2400) INSERT INTO members (id, "
         "tenant_id, user_id, member_type_id, membership_plan_id, full_name, email, phone, created_at) SELECT 'bulk-' "
         "|| i, ?, 'bulk-user-' || i, 'type-1', 'plan-1', 'Member ' || i, 'm' || i || '@bulk.test', CASE WHEN i % 2 = "
         "0 THEN 'Tel-' || i END, printf('2025-01-01T00:00:%02d.%03dZ', i % 60, i % 1000) FROM n",
         {kOrg});
    addLibrary("lib-3", kOrg, "Annex", "2025-01-04T00:00:00.000Z");
    exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT 'ml3-' || id, tenant_id, id, "
         "'lib-3' FROM members WHERE id IN ('bulk-1', 'bulk-3', 'bulk-5') OR (id LIKE 'bulk-%' AND CAST(substr(id, 6) AS "
         "INTEGER) BETWEEN 20 AND 60)");
    for (const auto& [needle, mode] : {std::pair{"tel-", "contains"}, std::pair{"TEL-3", "starts_with"},
                                       std::pair{"el-99", "contains"}, std::pair{"Tel-2400", "contains"}}) {
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(std::string(needle) + (ascending ? " up" : " down"));
            MemberListFilters filters;
            filters.search = needle;
            filters.searchField = "phone";
            filters.searchMatch = mode;
            filters.libraryId = "lib-3";
            MemberListPage whole;
            whole.sortAsc = ascending;
            const auto all = members().getMemberRows(std::nullopt, filters, whole);
            for (const long long offset : {0LL, 5LL}) {
                MemberListPage page = whole;
                page.limit = 7;
                page.offset = offset;
                const auto rows = members().getMemberRows(std::nullopt, filters, page);
                const auto from = std::min<std::size_t>(all.size(), static_cast<std::size_t>(offset));
                EXPECT_EQ(rows, std::vector<Json>(all.begin() + from, all.begin() + std::min(all.size(), from + 7)));
                const std::string statement = store().withConnection([&](sqlite::Connection& db) {
                    members::MemberScope scope{store(), db, kOrg, "2026-01-01T00:00:00.000Z", {2026, 1, 1}};
                    return members::memberRowsStatement(scope, filters, page, false).text;
                });
                EXPECT_NE(statement.find("FROM (SELECT DISTINCT scoped_ml.member_id"), std::string::npos) << statement;
            }
        }
    }
}

// A count walked range by range of the name's sort index: the same as one read, whatever the
// range's size, with runs of one name across a cut, empty and missing names, and letter case.
TEST_F(MemberFieldSearchTest, ACountWalkedInRangesOfTheColumnEqualsOneRead) {
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) INSERT INTO members (id, "
         "tenant_id, user_id, member_type_id, membership_plan_id, full_name, email, created_at) SELECT 'run-' || i, ?, "
         "'run-user-' || i, 'type-1', 'plan-1', CASE WHEN i % 3 = 0 THEN 'Same Name' WHEN i % 7 = 0 THEN '' WHEN i % 5 "
         "= 0 THEN 'SAME name ' || i ELSE 'Other ' || (i % 40) END, CASE WHEN i % 2 = 0 THEN 'run' || i || "
         "'@same.test' END, '2025-02-01T00:00:00.000Z' FROM n",
         {kOrg});
    // The search texts, a few missing.
    exec("UPDATE members SET search_index = LOWER(COALESCE(full_name, '') || ' ' || COALESCE(email, '')) WHERE id LIKE "
         "'run-%' AND id NOT LIKE '%0'");
    for (const std::string column : {"full_name", "email", "search_index"}) {
        for (const std::string needle : {"%same%", "%e%", "%", "%zzz%", "%ara%"}) {
            const members::MemberSql statement{"SELECT COUNT(*) AS count FROM members m WHERE m.tenant_id = ? AND m." +
                                                   column + " LIKE ? ESCAPE '\\'",
                                               {kOrg, needle}};
            const long long whole = countOf(statement.text, statement.args);
            for (const long long perStep : {1LL, 2LL, 7LL, 100LL, 100000LL}) {
                EXPECT_EQ(members::countMemberRowsInSteps(store(), statement, column, kOrg, perStep), whole)
                    << column << " " << needle << " by " << perStep;
            }
        }
    }
    // A name too short for trigrams, counted through the module in ranges, as one read finds it.
    MemberListFilters shortNeedle;
    shortNeedle.search = "me";
    shortNeedle.searchField = "full_name";
    EXPECT_EQ(members().countMemberRows(std::nullopt, shortNeedle),
              countOf("SELECT COUNT(*) FROM members WHERE tenant_id = ? AND full_name LIKE '%me%'", {kOrg}));
}

// A pause an earlier version of the program left behind (its note a table of its own) is put back
// by the member search's preparation, and before a new pause notes the settings it finds: else the
// new pause would note the paused ones and keep them once it ends.
TEST(MemberSearchMergePauseNotes, AnEarlierVersionsPauseIsPutBackFirst) {
    for (const bool throughANewPause : {false, true}) {
        SCOPED_TRACE(throughANewPause ? "a new pause" : "the preparation");
        auto db = sqlite::Connection::openInMemory();
        db.execute("CREATE TABLE sys_metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at INTEGER NOT NULL)");
        db.execute("CREATE VIRTUAL TABLE member_search_fts USING fts5(member_id UNINDEXED, body)");
        db.execute("CREATE TABLE member_search_merge_pause (id INTEGER PRIMARY KEY CHECK (id = 1), token TEXT NOT NULL, "
                   "automerge INTEGER, usermerge INTEGER, crisismerge INTEGER)");
        db.execute("INSERT INTO member_search_merge_pause VALUES (1, 'gone', 8, 6, 16)");
        for (const auto& [name, paused] : {std::pair{"automerge", 0}, {"usermerge", 16}, {"crisismerge", 64}}) {
            db.execute("INSERT INTO member_search_fts (member_search_fts, rank) VALUES (?, ?)",
                       {std::string(name), sqlite::Value(static_cast<long long>(paused))});
        }
        if (throughANewPause) {
            members::MemberSearchMergePause pause([&db](const std::function<void(sqlite::Connection&)>& work) {
                work(db);
            });
            pause.finish();
        } else {
            members::endStoppedMemberSearchMergePause(db);
        }
        std::map<std::string, long long> settings;
        for (const auto& row : db.query("SELECT k, v FROM member_search_fts_config WHERE k LIKE '%merge'")) {
            settings[row.at("k").get<std::string>()] = row.at("v").get<long long>();
        }
        EXPECT_EQ(settings, (std::map<std::string, long long>{{"automerge", 8}, {"crisismerge", 16}, {"usermerge", 6}}));
        EXPECT_FALSE(db.queryOne("SELECT 1 FROM member_search_merge_pause"));
        EXPECT_FALSE(db.queryOne("SELECT 1 FROM sys_metadata"));
    }
}

TEST(MemberFieldSearchKeys, OwnColumnsValuesAndQuotedPhrases) {
    EXPECT_EQ(members::memberFieldSearchKey("full_name"), std::optional<std::string>("full_name"));
    EXPECT_EQ(members::memberFieldSearchKey("blood_group"), std::optional<std::string>(".blood_group"));
    EXPECT_EQ(members::memberFieldSearchKey("status"), std::nullopt);
    EXPECT_EQ(members::memberFieldSearchKey("libraries"), std::nullopt);
    EXPECT_EQ(members::trigramPhraseQuery("a\"b"), std::optional<std::string>("\"a\"\"b\""));
    EXPECT_EQ(members::trigramPhraseQuery("রহ"), std::nullopt);
    EXPECT_EQ(members::trigramPhraseQuery("সার"), std::optional<std::string>("\"সার\""));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
