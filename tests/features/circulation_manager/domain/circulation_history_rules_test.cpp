#include "features/circulation_manager/domain/circulation_history_rules.h"

#include "core/localization/circulation_records_texts.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using namespace circulation_history;

}  // namespace

TEST(CirculationHistoryRulesTest, EventLabelsAndPillTonesFollowTheVocabulary) {
    EXPECT_EQ(historyEventLabel("reservation_ready").text, "reservation ready");
    EXPECT_FALSE(historyEventLabel("reservation_ready").named);
    EXPECT_EQ(historyEventLabel("lost_item_waived").text, "Lost item cost waived");
    EXPECT_TRUE(historyEventLabel("lost_item_waived").named);
    EXPECT_EQ(historyEventLabel("").text, "-");
    EXPECT_EQ(historyEventLabel("Lost_Item_Waived").text, "Lost Item Waived");
    EXPECT_EQ(historyPillTone("expire"), PillTone::neutral);
    EXPECT_EQ(historyPillTone("EXPIRED"), PillTone::red);
    EXPECT_EQ(historyPillTone(""), PillTone::neutral);
    EXPECT_EQ(historyPillTone("ready_for_pickup"), PillTone::amber);
    EXPECT_EQ(historyPillColours(PillTone::green).background, 0xD1FAE5u);
    EXPECT_EQ(historyEventTypes().size(), 22u);
    EXPECT_EQ(historyEventTypes().front(), "all");
    EXPECT_EQ(historyTiles().size(), 9u);
    EXPECT_TRUE(historyTiles()[6].money);
}

TEST(CirculationHistoryRulesTest, CellsFallBackAndTimesAreShownInTheOrganizationsZone) {
    const Json row = Json::parse(R"({"memberName": " ", "visibleMemberId": "V-9", "barcode": "B-1",
                                     "occurredAt": "2026-03-16T22:30:00.000Z"})");
    EXPECT_EQ(historyFirstText(row, {"accessionNumber", "barcode", "copyId"}), "B-1");
    EXPECT_EQ(historyFirstText(row, {"title"}), "-");
    const TwoLines member = historyTwoLines(historyFirstText(row, {"memberName"}), "V-9");
    EXPECT_EQ(member.primary, "-");
    EXPECT_EQ(member.secondary, "V-9");
    EXPECT_EQ(historyTwoLines("", "-").secondary, "");

    EXPECT_EQ(historyDateTime(row["occurredAt"], "Asia/Dhaka"), "2026-03-17 04:30");
    EXPECT_EQ(historyDateTime(row["occurredAt"], "UTC"), "2026-03-16 22:30");
    EXPECT_EQ(historyDateTime(Json("yesterday"), "UTC"), "yesterday");
    EXPECT_EQ(historyDateTime(Json(), "UTC"), "-");
    EXPECT_EQ(historyDateOnly(Json("2026-03-16T22:30:00Z")), "2026-03-16");
    // The organization's own patterns when given.
    EXPECT_EQ(historyDateTime(row["occurredAt"], "Asia/Dhaka", "d/m/Y", "h:i A"), "17/03/2026 04:30 AM");
    EXPECT_EQ(historyDateOnly(Json("2026-03-16T22:30:00Z"), "d/m/Y"), "16/03/2026");
}

// Types and statuses are words of the interface language; a type no filter offers keeps its
// blanks-for-underscores form.
TEST(CirculationHistoryRulesTest, EventTypesAndStatusesReadInTheInterfaceLanguage) {
    struct Case {
        const char* value;
        const char* english;
        const char* bengali;
        const char* arabic;
    };
    const auto& en = circulationRecordsTextsEnglish();
    const auto& bn = circulationRecordsTextsBengali();
    const auto& ar = circulationRecordsTextsArabic();
    for (const Case& c : std::vector<Case>{{"issue", en.eventIssue.data(), bn.eventIssue.data(), ar.eventIssue.data()},
                                           {"renew", en.eventRenew.data(), bn.eventRenew.data(), ar.eventRenew.data()},
                                           {"return", en.eventReturn.data(), bn.eventReturn.data(), ar.eventReturn.data()},
                                           {"lost_item_waived", "Lost item cost waived", bn.eventLostWaived.data(),
                                            ar.eventLostWaived.data()},
                                           {"relation_created", "relation created", "relation created", "relation created"},
                                           {"", "-", "-", "-"}}) {
        EXPECT_EQ(historyEventText(c.value, en), c.english) << c.value;
        EXPECT_EQ(historyEventText(c.value, bn), c.bengali) << c.value;
        EXPECT_EQ(historyEventText(c.value, ar), c.arabic) << c.value;
    }
    EXPECT_EQ(historyStatusText("renewed", en), "Renewed");
    EXPECT_EQ(historyStatusText("Returned", bn), std::string(bn.statusReturned));
    EXPECT_EQ(historyStatusText("issued", ar), std::string(ar.statusIssued));
    EXPECT_EQ(historyStatusText("in_transit", bn), "in transit");
}

TEST(CirculationHistoryRulesTest, KeysScrollByAStepThatTurnsRightToLeft) {
    using K = ScrollKey;
    EXPECT_EQ(historyScrollTarget(K::right, 0, 1000, 1000, false), 420);
    EXPECT_EQ(historyScrollTarget(K::right, 0, 1000, 100, false), 160);
    EXPECT_EQ(historyScrollTarget(K::right, 900, 1000, 1000, false), 1000);
    EXPECT_EQ(historyScrollTarget(K::left, 100, 1000, 1000, false), 0);
    EXPECT_EQ(historyScrollTarget(K::right, 500, 1000, 1000, true), 80);
    EXPECT_EQ(historyScrollTarget(K::left, 500, 1000, 1000, true), 920);
    EXPECT_EQ(historyScrollTarget(K::end, 5, 1000, 1000, false), 1000);
    EXPECT_EQ(historyScrollTarget(K::home, 500, 1000, 1000, true), 0);
    EXPECT_EQ(historyTilesPerLine(1200), 7);
    EXPECT_EQ(historyTilesPerLine(800), 4);
    EXPECT_EQ(historyTilesPerLine(479), 1);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
