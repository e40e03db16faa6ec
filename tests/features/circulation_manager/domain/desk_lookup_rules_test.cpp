#include "features/circulation_manager/domain/desk_lookup_rules.h"

#include <gtest/gtest.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "core/domain/circulation/circulation_overdue_policy.h"
#include "features/circulation_manager/domain/desk_lookup_status.h"
#include "features/circulation_manager/domain/desk_preferences.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono;

Json lookupMember(const char* name, const char* card, const char* type = "General") {
    return Json{{"memberId", std::string("M-") + card}, {"name", name}, {"libraryCardNumber", card},
                {"memberTypeName", type}, {"status", "active"}};
}

}  // namespace

TEST(DeskLookupRulesTest, MemberLookupsKeepAndPickAsTheDeskSettingsSay) {
    DeskPreferences preferences;
    const std::vector<Json> three = {lookupMember("Ayesha", "10011"), lookupMember("Babar", "1001"),
                                     lookupMember("Chandra", "21001")};
    // A name alone is not an identifier by default.
    EXPECT_TRUE(desk_lookup::keepMembers({lookupMember("Ayesha Rahman", "77")}, "issue", preferences, "ayesha").empty());
    // The exact card number is taken among three containing it.
    auto kept = desk_lookup::keepMembers(three, "issue", preferences, "1001");
    ASSERT_EQ(kept.size(), 3U);
    EXPECT_EQ(desk_lookup::pick(kept, true, preferences, "1001"), 1U);
    // Two rows that only contain the text: the librarian chooses.
    kept = desk_lookup::keepMembers({three[0], three[2]}, "issue", preferences, "1001");
    EXPECT_EQ(kept.size(), 2U);
    EXPECT_FALSE(desk_lookup::pick(kept, true, preferences, "1001"));
    // One contained match is taken unless exact scanning asks for a choice.
    EXPECT_EQ(desk_lookup::pick({three[0]}, true, preferences, "1001"), 0U);
    preferences.set("exactScan", true);
    EXPECT_FALSE(desk_lookup::pick({three[0]}, true, preferences, "1001"));
    EXPECT_TRUE(desk_lookup::keepMembers({three[0]}, "issue", preferences, "1001").empty());
}

TEST(DeskLookupRulesTest, MemberStatusAndKindSwitchesFilterOutsideReturnMode) {
    DeskPreferences preferences;
    const Json visiting = lookupMember("Dina", "55", "Visiting Student");
    Json blocked = lookupMember("Emon", "56");
    blocked["status"] = "Suspended";
    preferences.set("includeStudentMembers", false);
    EXPECT_FALSE(desk_lookup::memberAllowed(visiting, preferences));
    preferences.set("includeStudentMembers", true);
    preferences.set("includeVisitorMembers", false);
    EXPECT_TRUE(desk_lookup::memberAllowed(visiting, preferences));
    preferences.set("showBlockedMembers", false);
    EXPECT_FALSE(desk_lookup::memberAllowed(blocked, preferences));
    EXPECT_TRUE(desk_lookup::keepMembers({blocked}, "renew", preferences, "56").empty());
    // Return mode does not consult the filters, nor the identifiers without exact scanning.
    EXPECT_EQ(desk_lookup::keepMembers({blocked}, "return", preferences, "zzz").size(), 1U);
}

TEST(DeskLookupRulesTest, ItemLookupsMatchIdentifiersAndFilterByModeAndMaterial) {
    DeskPreferences preferences;
    const Json book{{"copyId", "c1"}, {"title", "Dune"}, {"isbn13", "9780306406157"}, {"status", "available"}};
    auto kept = desk_lookup::keepItems({book}, "issue", preferences, "978-0-306-40615-7");
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_EQ(desk_lookup::pick(kept, false, preferences, "978-0-306-40615-7"), 0U);

    Json journal = book;
    journal["materialType"] = "Periodical";
    preferences.set("includeJournals", false);
    EXPECT_TRUE(desk_lookup::keepItems({journal}, "issue", preferences, "dune").empty());

    Json lost = book;
    lost["status"] = "Lost";
    preferences.set("includeLostItems", false);
    EXPECT_FALSE(desk_lookup::itemAllowed(lost, preferences));

    Json onLoan = book;
    onLoan["activeLoanTransactionType"] = "Renewal";
    EXPECT_TRUE(desk_lookup::keepItems({book}, "return", preferences, "dune").empty());
    EXPECT_EQ(desk_lookup::keepItems({onLoan}, "renew", preferences, "dune").size(), 1U);
}

TEST(DeskLookupRulesTest, SelectionWrapsAtBothEnds) {
    EXPECT_EQ(desk_lookup::wrapSelection(0, -1, 3), 2);
    EXPECT_EQ(desk_lookup::wrapSelection(2, 1, 3), 0);
    EXPECT_EQ(desk_lookup::wrapSelection(1, 1, 3), 2);
    EXPECT_EQ(desk_lookup::wrapSelection(0, 1, 0), 0);
}

TEST(DeskLookupStatusTest, StatusWordsGroupsLabelsAndColoursFollowOneTable) {
    const CirculationOverduePolicy policy;
    const auto now = sys_days{2026y / 3 / 16} + 10h;
    struct Case {
        Json row;
        bool member;
        const char* group;
        desk_status::Tone tone;
        const char* label;
    };
    const Case cases[] = {
        {Json{{"status", " Under-Repair "}}, false, "other", desk_status::Tone::Damage, " Under-Repair "},
        {Json{{"status", "available"}, {"activeTransactionId", "t1"}}, false, "issued", desk_status::Tone::Issued, "OK"},
        {Json{{"status", "unavailable"}, {"activeDueAt", "2026-03-15T10:00:00Z"}, {"fineAmountDue", -3}}, false,
         "issued", desk_status::Tone::IssuedOverdue, "Fine : $0.00"},
        {Json{{"status", "unavailable"}, {"overdueDays", 0}, {"activeDueAt", "2026-03-17T10:00:00Z"}}, false, "issued",
         desk_status::Tone::Issued, "OK"},
        {Json{{"status", "issued"}, {"dueStatus", "Over-due"}, {"fineAmountDue", "12.5"}, {"currencySymbol", "Tk"}},
         false, "issued", desk_status::Tone::Issued, "OK"},
        {Json{{"status", "issued"}, {"dueStatus", "OVERDUE"}, {"fineAmountDue", "12.5"}, {"currencySymbol", "Tk"}},
         false, "issued", desk_status::Tone::IssuedOverdue, "Fine : Tk12.50"},
        {Json{{"status", "Reference Only"}}, false, "reference", desk_status::Tone::Restricted, "Reference Only"},
        {Json::object(), true, "available", desk_status::Tone::Normal, "active"},
        {Json{{"status", "Membership Expired"}}, true, "other", desk_status::Tone::Pending, "Membership Expired"},
        {Json{{"status", "reference"}}, true, "reference", desk_status::Tone::Restricted, "reference"},
        {Json{{"activeStatus", "On Hold"}, {"status", "available"}}, false, "other", desk_status::Tone::Held, "On Hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.dump());
        const bool overdue = desk_status::isOverdue(c.row, policy, now);
        EXPECT_EQ(desk_status::itemStatusGroup(c.row), c.group);
        EXPECT_EQ(desk_status::tone(c.row, c.member, overdue), c.tone);
        EXPECT_EQ(desk_status::statusLabel(c.row, c.member, overdue, "$"), c.label);
    }
    EXPECT_EQ(desk_status::normalizeStatus(" Under-Repair  now"), "under_repair_now");
    EXPECT_EQ(desk_status::toneColours(desk_status::Tone::Danger).chip, 0xD32F2FU);
    EXPECT_EQ(desk_status::toneColours(desk_status::Tone::Normal).tintPercent, 0);
}

TEST(DeskLookupStatusTest, TextsDatesAndImageSources) {
    const Json row{{"a", nullptr}, {"b", "   "}, {"c", "null"}, {"d", " x "}};
    EXPECT_EQ(desk_status::firstText(row, {"missing", "a", "b", "c", "d"}), "x");
    EXPECT_EQ(desk_status::dateTimeText(Json("")), "-");
    EXPECT_EQ(desk_status::dateTimeText(Json("soon")), "soon");
    EXPECT_EQ(desk_status::dateTimeText(Json("2026-02-30T10:00:00Z")), "2026-02-30T10:00:00Z");
    EXPECT_EQ(desk_status::dateTimeText(Json("2026-03-16T10:05:00")), "2026-03-16 10:05");
    EXPECT_EQ(desk_status::itemCoverSource(Json{{"image", {{"src", "https://x/c.jpg"}}}, {"coverUrl", "y"}}),
              "https://x/c.jpg");
    EXPECT_EQ(desk_status::memberImageSource(Json{{"photo", "p.png"}, {"avatarUrl", "a.png"}}), "p.png");
    EXPECT_TRUE(desk_status::isDigitalItem(Json{{"materialType", "E-Book"}}));
    EXPECT_EQ(desk_status::borrowerMember(Json{{"borrowerName", "Ana"}, {"borrower_profile_image", "f.png"}}),
              Json({{"name", "Ana"}, {"profileImageUrl", "f.png"}}));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
