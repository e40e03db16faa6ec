#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "features/visitor_manager/domain/visitor_register_rules.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using namespace visitor_register;

std::chrono::system_clock::time_point at(const std::string& iso) { return *readIso(iso); }

TEST(VisitorRegisterRules, PageCountStaysWithinOneAndTheCap) {
    EXPECT_EQ(pageCount(0, 25), 1);
    EXPECT_EQ(pageCount(25, 25), 1);
    EXPECT_EQ(pageCount(26, 25), 2);
    EXPECT_EQ(pageCount(-3, 25), 1);
    EXPECT_EQ(pageCount(10'000'000'000LL, 10), 999'999);
}

TEST(VisitorRegisterRules, PresetsCountFromTheOrganizationsToday) {
    // 20:00 UTC on 1 March is already 2 March in Dhaka.
    EXPECT_EQ(dateText(todayIn("Asia/Dhaka", at("2026-03-01T20:00:00Z"))), "2026-03-02");
    EXPECT_EQ(dateText(todayIn(" Nowhere/City ", at("2026-03-01T20:00:00Z"))), "2026-03-01");
    EXPECT_EQ(dateText(todayIn("", at("2026-03-01T23:59:59Z"))), "2026-03-01");
    EXPECT_EQ(visitorLocation(" Asia/Dhaka "), "Asia/Dhaka");
    EXPECT_EQ(visitorLocation("IST"), "UTC");

    const struct {
        const char* key;
        CalendarDate today;
        const char* from;
        const char* to;
    } cases[] = {
        {"today", {2026, 3, 2}, "2026-03-02", "2026-03-02"},
        {"yesterday", {2026, 3, 1}, "2026-02-28", "2026-02-28"},
        {"week", {2026, 3, 8}, "2026-03-02", "2026-03-08"},  // a Sunday
        {"week", {2026, 3, 9}, "2026-03-09", "2026-03-09"},  // a Monday
        {"month", {2026, 5, 17}, "2026-05-01", "2026-05-17"},
        {"last_month", {2026, 1, 14}, "2025-12-01", "2025-12-31"},
        {"last_month", {2024, 3, 5}, "2024-02-01", "2024-02-29"},
        {"year", {2026, 5, 17}, "2026-01-01", "2026-05-17"},
        {"unknown", {2026, 5, 17}, "2026-05-17", "2026-05-17"},
    };
    for (const auto& c : cases) {
        const DateRange range = presetRange(c.key, c.today);
        EXPECT_EQ(dateText(range.from), c.from) << c.key << " " << dateText(c.today);
        EXPECT_EQ(dateText(range.to), c.to) << c.key << " " << dateText(c.today);
    }
    EXPECT_FALSE(readDate("2026-02-30"));
    EXPECT_FALSE(readDate("2026-2-3"));
    EXPECT_EQ(dateText(*readDate("2000-01-01")), "2000-01-01");
}

TEST(VisitorRegisterRules, CellTextsFallBackToDashes) {
    EXPECT_EQ(methodKey("card_scan"), "card_scan");
    EXPECT_EQ(methodKey("walk_in_gate"), "");
    EXPECT_EQ(methodShown("walk_in_gate"), "walk in gate");
    EXPECT_EQ(identityDetail(Json{{"member_visible_id", "  "}, {"guest_phone", " 017 "}}), "017");
    EXPECT_EQ(identityDetail(Json{{"member_visible_id", " LIB-1 "}, {"guest_phone", "017"}}), "LIB-1");
    EXPECT_EQ(identityDetail(Json{{"member_visible_id", ""}}), "");
    EXPECT_EQ(assignedItemText(Json{{"assigned_items", Json::array({7, "x"})}}), "—");
    EXPECT_EQ(assignedItemText(Json::object()), "—");
    EXPECT_EQ(assignedItemText(Json{{"assigned_items", Json::array({Json{{"title", "Gitanjali"}, {"accession_number", "A-1"}},
                                                                    Json{{"accession_number", "A-2"}}})}}),
              "Gitanjali (A-1), — (A-2)");
    EXPECT_EQ(itemCover(Json{{"coverUrl", " https://x/c.png "}, {"imageUrl", "https://y"}}), "https://x/c.png");
    EXPECT_FALSE(isOpen(Json{{"status", "completed"}}));
    EXPECT_FALSE(isOpen(Json::object()));
}

TEST(VisitorRegisterRules, TheExitAllCodeIsFourDigitsAndMustBeTypedExactly) {
    for (long long micros : {0LL, 8'999LL, 9'000LL, 1'766'000'000'123'456LL}) {
        const std::string code = exitAllCode(std::chrono::system_clock::time_point(std::chrono::microseconds(micros)));
        ASSERT_EQ(code.size(), 4u) << micros;
        EXPECT_GE(std::stoi(code), 1000);
        EXPECT_LE(std::stoi(code), 9999);
    }
    EXPECT_EQ(exitAllCode(std::chrono::system_clock::time_point(std::chrono::microseconds(9'001))), "1001");
    EXPECT_TRUE(exitAllCodeMatches("  4821 ", "4821"));
    for (const char* typed : {"482", "48210", "4821a", "", "4 821"}) EXPECT_FALSE(exitAllCodeMatches(typed, "4821")) << typed;
    EXPECT_FALSE(deleteReason(" ab "));
    EXPECT_EQ(deleteReason(" abc "), "abc");
}

TEST(VisitorRegisterRules, IsoTextsReadWithTheirZoneOnly) {
    EXPECT_EQ(isoText(at("2026-03-01T08:15:30.250Z")), "2026-03-01T08:15:30.250Z");
    EXPECT_EQ(isoText(at("2026-03-01T14:15:30+06:00")), "2026-03-01T08:15:30.000Z");
    for (const char* bad : {"2026-03-01T08:15:30", "2026-02-30T08:15:30Z", "yesterday", "2026-03-01T08:15:30Zx"}) {
        EXPECT_FALSE(readIso(bad)) << bad;
    }
    // Years the clock cannot hold are refused, not wrapped into another century.
    for (const char* outside : {"0000-01-01T00:00:00Z", "1677-06-01T00:00:00Z", "1699-12-31T23:59:59Z",
                                "2200-01-01T00:00:00Z", "2263-01-01T00:00:00Z", "9999-12-31T00:00:00Z"}) {
        EXPECT_FALSE(readIso(outside)) << outside;
    }
    EXPECT_EQ(isoText(at("1700-01-01T06:00:00+06:00")), "1700-01-01T00:00:00.000Z");
    EXPECT_EQ(isoText(at("2199-12-31T18:59:59-05:00")), "2199-12-31T23:59:59.000Z");
}

TEST(VisitorRegisterRules, AnExitInTheEntrysMinuteBecomesTheEntry) {
    const auto entered = at("2026-03-01T08:15:42.500Z");
    EXPECT_EQ(normalizeVisitorCorrectionExit(entered, at("2026-03-01T08:15:00Z")), entered);
    EXPECT_EQ(normalizeVisitorCorrectionExit(entered, at("2026-03-01T08:14:00Z")), at("2026-03-01T08:14:00Z"));
    EXPECT_EQ(normalizeVisitorCorrectionExit(entered, at("2026-03-01T09:00:00Z")), at("2026-03-01T09:00:00Z"));
}

const Json kGuestVisit{{"id", "v-9"},           {"visitor_type", "guest"},    {"guest_name", "Nadia"},
                       {"guest_phone", nullptr}, {"purpose", "reading"},       {"notes", "first time"},
                       {"entered_at", "2026-03-01T08:15:42.500Z"},            {"exited_at", "2026-03-01T10:00:00.000Z"}};
const Json kMemberVisit{{"id", "v-3"},     {"visitor_type", "member"}, {"member_id", "m-1"}, {"member_name", "Rahim"},
                        {"purpose", nullptr}, {"entered_at", "2026-03-01T08:00:00.000Z"}, {"exited_at", nullptr}};

TEST(VisitorRegisterRules, SaveNeedsAChangeAReasonAGuestNameAndAnExitAfterTheEntry) {
    CorrectionDraft draft = correctionDraft(kGuestVisit);
    EXPECT_EQ(draft.purpose, "reading");
    EXPECT_FALSE(canSaveCorrection(kGuestVisit, draft));
    draft.reason = "  typo  ";
    EXPECT_FALSE(correctionChanged(kGuestVisit, draft));
    EXPECT_FALSE(canSaveCorrection(kGuestVisit, draft));
    draft.notes += "  ";  // blanks alone are a change; the notes sent are trimmed
    EXPECT_FALSE(canSaveCorrection(kGuestVisit, draft)) << "a five-letter reason";
    draft.reason = " mistyped ";
    EXPECT_TRUE(canSaveCorrection(kGuestVisit, draft));
    CorrectionDraft unnamed = draft;
    unnamed.guestName = "   ";
    EXPECT_FALSE(canSaveCorrection(kGuestVisit, unnamed));
    CorrectionDraft early = draft;
    early.exitedAt = normalizeVisitorCorrectionExit(*draft.enteredAt, at("2026-03-01T08:14:00Z"));
    EXPECT_FALSE(canSaveCorrection(kGuestVisit, early));
    early.exitedAt = normalizeVisitorCorrectionExit(*draft.enteredAt, at("2026-03-01T08:15:00Z"));
    EXPECT_TRUE(canSaveCorrection(kGuestVisit, early));

    const auto result = correctionResult(kGuestVisit, draft);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"purpose", "reading"},  {"notes", "first time"},  {"enteredAt", "2026-03-01T08:15:42.500Z"},
        {"exitedAt", "2026-03-01T10:00:00.000Z"}, {"guestName", "Nadia"}, {"guestPhone", ""}, {"reason", "mistyped"}};
    EXPECT_EQ(result, expected);
}

TEST(VisitorRegisterRules, ClearingAnExitAndMemberVisitsSendOnlyTheirKeys) {
    CorrectionDraft cleared = correctionDraft(kGuestVisit);
    cleared.exitedAt.reset();
    cleared.reason = "left open by mistake";
    ASSERT_TRUE(canSaveCorrection(kGuestVisit, cleared));
    const auto result = correctionResult(kGuestVisit, cleared);
    EXPECT_NE(std::find(result.begin(), result.end(), std::pair<std::string, std::string>{"clearExit", "true"}), result.end());
    for (const auto& [key, value] : result) EXPECT_NE(key, "exitedAt");

    CorrectionDraft member = correctionDraft(kMemberVisit);
    EXPECT_EQ(member.purpose, "other");
    member.reason = "wrong purpose";
    EXPECT_TRUE(canSaveCorrection(kMemberVisit, member)) << "\"other\" differs from a visit without a purpose";
    for (const auto& [key, value] : correctionResult(kMemberVisit, member)) {
        EXPECT_NE(key, "guestName");
        EXPECT_NE(key, "guestPhone");
        EXPECT_NE(key, "clearExit");
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
