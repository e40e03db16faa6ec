#include <gtest/gtest.h>

#include "core/database/sqlite/modules/visitors/visitor_guest_search.h"
#include "core/database/sqlite/modules/visitors/visitor_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::VisitorStoreTest;
using Json = nlohmann::ordered_json;

class VisitorGuestSearchTest : public VisitorStoreTest {
protected:
    VisitorGuestSearchTest() {
        addAttachedMember("m-1");
        exec("UPDATE members SET full_name = 'Rahim', library_card_number = 'CARD-1' WHERE id = 'm-1'");
    }

    std::string guest(const std::string& name, const std::optional<std::string>& phone = std::nullopt) {
        clock().advance(std::chrono::seconds(1));
        return visitors().createGuestVisitorRow(kTenant, kLibrary, name, phone, "study", std::nullopt)["id"];
    }
    // The ids a register search lists and its total, newest first.
    std::pair<std::vector<std::string>, long long> search(const std::string& text,
                                                          const std::optional<std::string>& visitorType = {}) {
        const Json result =
            visitors().getVisitorRows(kTenant, kLibrary, {.search = text, .visitorType = visitorType, .limit = 50});
        std::vector<std::string> ids;
        for (const auto& item : result["items"]) ids.push_back(item["id"]);
        return {ids, result["total"].get<long long>()};
    }
    // The visit ids the index holds for a text, as the register asks it.
    long long indexed(const std::string& text) {
        return countWhere(std::string("SELECT COUNT(*) FROM (") + visitors::kVisitorGuestSearchIds + ")",
                          {*visitors::visitorGuestSearchQuery(text)});
    }
};

}  // namespace

TEST_F(VisitorGuestSearchTest, WritesOfVisitsKeepTheIndexWhoeverMakesThem) {
    const std::string ada = guest("Ada Lovelace", std::string("01711-222"));
    const std::string nur = guest("Nur Jahan");
    const std::string member = toggle("m-1")["visit"]["id"];
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM visitor_guest_search"), 2) << "a member's visit has no guest text";
    EXPECT_EQ(indexed("lovelace"), 1);
    EXPECT_EQ(indexed("711-2"), 1);

    VisitorCorrectionRequest correction;
    correction.visitId = ada;
    correction.reason = "Spelling";
    correction.guestName = "Ada Byron";
    visitors().correctVisitorRow(correction);
    EXPECT_EQ(indexed("lovelace"), 0);
    EXPECT_EQ(indexed("byron"), 1);

    // Written around the store's own calls: a replaced row, a member visit given a guest text, a
    // text cleared, a row removed.
    exec("INSERT OR REPLACE INTO visitor_visits SELECT * FROM visitor_visits WHERE id = ?", {nur});
    EXPECT_EQ(indexed("jahan"), 1);
    exec("UPDATE visitor_visits SET guest_name = 'Karim' WHERE id = ?", {member});
    EXPECT_EQ(indexed("karim"), 1);
    exec("UPDATE visitor_visits SET guest_name = NULL, guest_phone = NULL WHERE id = ?", {ada});
    EXPECT_EQ(indexed("byron"), 0);
    exec("DELETE FROM visitor_visits WHERE id = ?", {nur});
    EXPECT_EQ(indexed("jahan"), 0);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM visitor_guest_search"), 1);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM visitor_guest_search_fts WHERE visitor_guest_search_fts MATCH '\"ari\"'"), 1);
}

TEST_F(VisitorGuestSearchTest, SearchesThroughTheIndexListWhatTheTextTestLists) {
    const std::string ada = guest("Ada 50% club", std::string("01711"));
    const std::string karima = guest("KARIMA");
    const std::string bengali = guest("রহিম উদ্দিন");
    const std::string accent = guest("Émile");
    const std::string quote = guest("O\"Neil");
    const std::string deleted = guest("Karim Deleted");
    visitors().deleteVisitorRow(deleted, "mistake");
    const std::string rahim = toggle("m-1")["visit"]["id"];

    struct Case {
        const char* text;
        std::vector<std::string> ids;
    };
    const std::vector<Case> cases = {
        {"karim", {karima}},            // letter case of ASCII does not matter
        {"ka", {karima}},               // too short for trigrams: the text test alone
        {"50%", {ada}},                 // a % is a letter
        {"0%_", {}},                    // and so is _
        {"1711", {ada}},                // the phone
        {"উদ্দিন", {bengali}},
        {"émile", {}},                  // the text test compares other letters' case exactly
        {"Émile", {accent}},
        {"o\"ne", {quote}},             // a quote stays text, never query syntax
        {"rahim", {rahim}},             // a member, by name
        {"club 01711", {}},             // name and phone are two texts
        {"deleted", {}},
    };
    // Through the index and, with one of its triggers gone, by the text test alone: the same.
    for (const bool index : {true, false}) {
        if (!index) exec("DROP TRIGGER visitor_visits_guest_search_update");
        ASSERT_EQ(store().withConnection(visitors::visitorGuestSearchReady), index);
        for (const auto& [text, ids] : cases) {
            const auto [found, total] = search(text);
            EXPECT_EQ(found, ids) << text << (index ? " (index)" : " (text test)");
            EXPECT_EQ(total, static_cast<long long>(ids.size())) << text << (index ? " (index)" : " (text test)");
        }
        EXPECT_EQ(search("karim", std::string("member")).second, 0);
    }
}

TEST_F(VisitorGuestSearchTest, TheIndexIsFilledOnceFromVisitsMadeBeforeIt) {
    const std::string ada = guest("Ada", std::string("01711"));
    const std::string phoneOnly = guest("Unnamed", std::string("01911"));
    exec("UPDATE visitor_visits SET guest_name = NULL WHERE id = ?", {phoneOnly});
    for (const char* drop : {"DROP TRIGGER visitor_visits_guest_search_insert", "DROP TABLE visitor_guest_search_fts",
                             "DROP TABLE visitor_guest_search"}) {
        exec(drop);
    }
    guest("Nur Jahan");
    store().withConnection([](sqlite::Connection& db) {
        visitors::ensureVisitorGuestSearch(db);
        visitors::ensureVisitorGuestSearch(db);
    });
    EXPECT_TRUE(store().withConnection(visitors::visitorGuestSearchReady));
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM visitor_guest_search"), 3);
    EXPECT_EQ(indexed("jahan"), 1);
    EXPECT_EQ(search("1911").first, std::vector<std::string>{phoneOnly});
    EXPECT_EQ(search("ada").first, std::vector<std::string>{ada});
}

TEST_F(VisitorGuestSearchTest, AGuestSearchReadsTheIndexNotEveryGuestVisit) {
    std::string text;
    for (const auto& r : rows(std::string("EXPLAIN QUERY PLAN SELECT COUNT(*) FROM visitor_visits v WHERE +v.tenant_id = "
                                          "'o' AND +v.library_id = 'l' AND v.deleted_at IS NULL AND (v.guest_name IS "
                                          "NOT NULL OR v.guest_phone IS NOT NULL) AND (v.id IN (") +
                              visitors::kVisitorGuestSearchIds +
                              ") AND (v.guest_name LIKE '%ada%' OR v.guest_phone LIKE '%ada%'))",
                          {std::string("\"ada\"")})) {
        text += r["detail"].get<std::string>() + "\n";
    }
    EXPECT_NE(text.find("VIRTUAL TABLE INDEX"), std::string::npos) << text;
    EXPECT_EQ(text.find("SCAN v "), std::string::npos) << text;
    EXPECT_EQ(text.find("SCAN v\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SEARCH v USING INDEX sqlite_autoindex_visitor_visits_1 (id=?)"), std::string::npos) << text;
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
