#include <gtest/gtest.h>

#include "core/database/sqlite/modules/library_cards/card_store_fixture.h"
#include "core/services/diagnostic_id.h"
#include "core/services/implementations/sqlite/sqlite_library_card_service.h"
#include "core/utils/atomic_file.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CardStoreTest;

class SqliteLibraryCardServiceTest : public CardStoreTest {
protected:
    SqliteLibraryCardServiceTest() {
        SupportLogger::toggleLogging();
        EXPECT_TRUE(SupportLogger::isEnabled());
    }
    ~SqliteLibraryCardServiceTest() override {
        if (SupportLogger::isEnabled()) SupportLogger::toggleLogging();
    }
    std::string logText() {
        const auto path = SupportLogger::logFilePath();
        return path ? readWholeFile(*path).value_or("") : "";
    }
    SqliteLibraryCardService service{store()};
};

TEST(CardDiagnosticId, LongIdsAreShortenedAndBlankOnesAreMissing) {
    for (const auto& [id, shown] : std::vector<std::pair<std::string, std::string>>{
             {"", "missing"}, {"   ", "missing"}, {"abc", "abc(len=3)"}, {"abcdef", "abcdef(len=6)"},
             {" abcdefg ", "abc...efg(len=7)"},
             {"0193b6a2-7c1e-7d2a-9f00-1234567890ab", "019...0ab(len=36)"}}) {
        EXPECT_EQ(diagnosticId(id), shown) << id;
    }
}

TEST_F(SqliteLibraryCardServiceTest, ListReadsLogTheirActionAndOutcomeWithTheUserMasked) {
    service.getCardLists(kOrg, false, "staff-member-42");
    EXPECT_EQ(failure([&] { service.getCardListDetail("no-such-list", true, "staff-member-42"); }),
              "Library card list not found.");
    EXPECT_EQ(failure([&] { service.createCardList(kOrg, "Empty", "", {}, "ignored"); }), "Select at least one member.");
    const std::string log = logText();
    EXPECT_NE(log.find("SqliteLibraryCardService: ACTION getCardLists | tenant=org-1 user=sta...-42(len=15) "
                       "canManageAll=false"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("SqliteLibraryCardService: getCardLists SUCCESS | count=0"), std::string::npos);
    const std::string detail = "list=no-such-list user=sta...-42(len=15) canManageAll=true";
    EXPECT_NE(log.find("SqliteLibraryCardService: ACTION getCardListDetail | " + detail), std::string::npos);
    EXPECT_NE(log.find("SqliteLibraryCardService: ERROR getCardListDetail | " + detail + " | Library card list not found."),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("staff-member-42"), std::string::npos);
}

TEST_F(SqliteLibraryCardServiceTest, AProfileSaveNeedsAUserKeyBeforeAnythingIsLogged) {
    EXPECT_EQ(failure([&] { service.savePrinterCalibrationProfile(Json{{"name", "P"}}, kOrg, "  "); }),
              "Unable to save printer calibration without a user.");
    EXPECT_EQ(logText().find("savePrinterCalibrationProfile"), std::string::npos);
}

// A librarian limited to one library cannot put another library's member on a card list; the
// administrator makes the list, opens it and keeps a printer profile through the service.
TEST_F(SqliteLibraryCardServiceTest, LocalCardListsAndPrinterProfilesEndToEnd) {
    addMember({.id = "near", .name = "Near Reader", .cardNumber = "N-1", .libraries = {"lib-1"}});
    addMember({.id = "far", .name = "Far Reader", .cardNumber = "F-1", .libraries = {"lib-2"}});
    signInStaffMember("desk-staff", {"library_cards.view", "library_cards.create"}, {"lib-1"});
    EXPECT_EQ(failure([&] { service.createCardList(kOrg, "Class 5", "Both", {"near", "far"}, "desk-staff"); }),
              "One or more selected members are outside your permitted libraries.");
    EXPECT_TRUE(service.getCardLists(kOrg, true, "desk-staff").empty());

    signInAdmin();
    const Json list = service.createCardList(kOrg, "Class 5", "Both", {"near", "far"}, "someone-else");
    EXPECT_EQ(list["created_by"], "admin-uuid");
    const Json detail = service.getCardListDetail(list["id"], true, "admin-uuid");
    ASSERT_EQ(detail["members"].size(), 2u);
    EXPECT_EQ(detail["members"][0]["name"], "Far Reader");
    EXPECT_EQ(detail["list"]["members_count"], 2);
    // A staff member asking to manage all still sees only their own lists.
    signInStaffMember("desk-staff", {"library_cards.view"}, {"lib-1"});
    EXPECT_TRUE(service.getCardLists(kOrg, true, "admin-uuid").empty());

    signInAdmin();
    const Json profile = service.savePrinterCalibrationProfile(
        Json{{"name", "Card printer"},
             {"calibration_data", {{"measured_horizontal_mm", 100.4}, {"measured_vertical_mm", 99.6}}}},
        kOrg, "admin-uuid");
    EXPECT_EQ(profile["calibration_data"]["validation_status"], "validated");
    const auto profiles = service.getPrinterCalibrationProfiles(kOrg, "admin-uuid");
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0]["id"], profile["id"]);
    service.deletePrinterCalibrationProfile(profile["id"]);
    EXPECT_TRUE(service.getPrinterCalibrationProfiles(kOrg, "admin-uuid").empty());

    const std::string id = profile["id"];
    const std::string log = logText();
    EXPECT_NE(log.find("SqliteLibraryCardService: ACTION savePrinterCalibrationProfile | tenant=org-1 "
                       "user=adm...uid(len=10) profile=missing"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("SqliteLibraryCardService: savePrinterCalibrationProfile SUCCESS | profile=" + id), std::string::npos);
    EXPECT_NE(log.find("SqliteLibraryCardService: getPrinterCalibrationProfiles SUCCESS | count=1"), std::string::npos);
    EXPECT_NE(log.find("SqliteLibraryCardService: ACTION deletePrinterCalibrationProfile | profile=" + diagnosticId(id)),
              std::string::npos);
    EXPECT_NE(log.find("SqliteLibraryCardService: deletePrinterCalibrationProfile SUCCESS | profile=" + id),
              std::string::npos);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
