#include "features/circulation_manager/domain/circulation_lookup_matcher.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "features/circulation_manager/domain/circulation_item_state.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Matcher = CirculationLookupMatcher;

}  // namespace

TEST(CirculationLookupMatcherTest, ItemsMatchOnlyOnEnabledFields) {
    const Json row = Json::parse(R"({"barcode": "B-0306-77", "title": "Dune", "isbn13": "9780306406157",
                                     "accessionNumber": "ACC-9"})");
    const Json barcodeOnly = Json::parse(R"({"searchItemByBarcode": true})");
    struct Case {
        Json settings;
        const char* query;
        bool exact;
        bool matches;
    };
    const Case cases[] = {
        {barcodeOnly, "0306", false, true},
        {barcodeOnly, "0306", true, false},
        {barcodeOnly, " b-0306-77 ", true, true},
        {barcodeOnly, "dune", false, false},
        {Json::parse(R"({"searchItemByTitle": true})"), "DUN", false, true},
        {Json::parse(R"({"searchItemByTitle": "yes"})"), "dune", false, false},
        {Json::object(), "   ", true, true},
        {Json::parse(R"({"searchItemByIdentifier": true})"), "ISBN 978-0-306-40615-7", false, true},
        {Json::parse(R"({"searchItemByIdentifier": true})"), "ISBN 978-0-306-40615-7", true, true},
        {Json::parse(R"({"searchItemByIdentifier": true})"), "978-0-306", false, true},
        {Json::parse(R"({"searchItemByIdentifier": false})"), "9780306406157", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Matcher::itemMatchesEnabledIdentifier(row, c.settings, c.query, c.exact), c.matches)
            << c.settings.dump() << " " << c.query << " exact=" << c.exact;
    }
}

TEST(CirculationLookupMatcherTest, IdentifierListWinsOverTheSingleFieldsAndKeepsTheCheckCharacter) {
    const Json settings = Json::parse(R"({"searchItemByIdentifier": true})");
    const Json listed = Json::parse(R"({"identifiers": ["0-8044-2957-X", null], "isbn13": "9780306406157"})");
    EXPECT_TRUE(Matcher::itemMatchesEnabledIdentifier(listed, settings, "080442957x", true));
    EXPECT_FALSE(Matcher::itemMatchesEnabledIdentifier(listed, settings, "9780306406157", false));
    const Json issn = Json::parse(R"({"issn": "0317-8471"})");
    EXPECT_TRUE(Matcher::itemMatchesEnabledIdentifier(issn, settings, "03178471", true));
    EXPECT_FALSE(Matcher::itemMatchesEnabledIdentifier(issn, settings, "ISSN", false));
}

TEST(CirculationLookupMatcherTest, MembersMatchOnEnabledFieldsWithoutIdentifierForms) {
    const Json member = Json::parse(R"({"name": "Asha Rao", "email": "asha@example.org", "visibleMemberId": "M-12",
                                        "phone": "+91 98450 12345"})");
    const Json noEmail = Json::parse(R"({"searchMemberById": true, "searchMemberByEmail": false})");
    EXPECT_FALSE(Matcher::memberMatchesEnabledIdentifier(member, noEmail, "asha@example.org", true));
    EXPECT_TRUE(Matcher::memberMatchesEnabledIdentifier(member, noEmail, "m-12", true));
    EXPECT_TRUE(Matcher::memberMatchesEnabledIdentifier(
        member, Json::parse(R"({"searchMemberByCard": true})"), "M-1", false));
    EXPECT_FALSE(Matcher::memberMatchesEnabledIdentifier(
        member, Json::parse(R"({"searchMemberByMobile": true})"), "9845012345", false));
    EXPECT_TRUE(Matcher::memberMatchesEnabledIdentifier(member, Json::object(), "  ", false));
}

TEST(CirculationItemStateTest, RemovingAQueuedCopyAndTellingAnActiveLoan) {
    const std::vector<Json> rows{Json::parse(R"({"copyId": " abc "})"), Json::parse(R"({"copyId": "ABC"})"),
                                 Json::parse(R"({"copyId": "D"})"), Json::parse(R"({"title": "no copy"})")};
    EXPECT_EQ(removeCirculationQueueItem(rows, "").size(), 4u);
    EXPECT_EQ(removeCirculationQueueItem(rows, "  NuLL ").size(), 4u);
    const auto kept = removeCirculationQueueItem(rows, "ABC");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]["copyId"], "D");

    EXPECT_FALSE(circulationItemHasActiveLoan(
        Json::parse(R"({"activeTransactionType": " Reservation ", "activeTransactionId": "T1"})")));
    EXPECT_TRUE(circulationItemHasActiveLoan(Json::parse(R"({"activeTransactionType": "issue"})")));
    EXPECT_TRUE(circulationItemHasActiveLoan(Json::parse(R"({"activeTransactionId": "T1"})")));
    EXPECT_FALSE(circulationItemHasActiveLoan(Json::parse(R"({"activeTransactionType": "", "activeTransactionId": " "})")));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
