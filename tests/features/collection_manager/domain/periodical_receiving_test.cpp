#include "features/collection_manager/domain/periodical_receiving.h"

#include <gtest/gtest.h>

#include "core/errors/errors.h"
#include "features/collection_manager/domain/periodical_issue_archive.h"

namespace shelvora::periodicals {
namespace SHELVORA_UNIT_ID {
namespace {

Json arrivalRequest(const std::string& title, const std::string& issueDate) {
    return Json{{"libraryId", "L1"},      {"libraryName", "Main"}, {"copyCount", 3},         {"shelfLocation", "P-1"},
                {"issueDate", issueDate}, {"publicationDate", issueDate}, {"volumeNumber", "4"}, {"issueNumber", ""},
                {"remarks", nullptr},     {"accessionNumber", ""},  {"barcode", ""},          {"rfidUid", ""},
                {"receivedAt", ""},       {"title", title}};
}

const PeriodicalArrivalStamp kStamp{"2026-03-05T08:15:00.250", 1772698500250000};

TEST(PeriodicalArrivalRows, CountsIdsAndIssueKeys) {
    struct Case {
        Json count;
        std::size_t rows;
    };
    for (const auto& c : std::vector<Case>{{0, 1}, {3, 3}, {"abc", 1}, {-2, 1}, {1001, 1000}}) {
        SCOPED_TRACE(c.count.dump());
        EXPECT_EQ(periodicalArrivalCopyRows(arrivalRequest("Daily Record", "2026-03-05"), c.count, kStamp).size(), c.rows);
    }
    const Json rows = periodicalArrivalCopyRows(arrivalRequest("Daily Record", "2026-03-05"), 3, kStamp);
    for (std::size_t i = 0; i < 3; ++i) {
        const Json& row = rows[i];
        EXPECT_EQ(row["copyId"], "periodical-copy-1772698500250000-" + std::to_string(i));
        EXPECT_EQ(row["periodicalIssueKey"], "DAILY-RECORD-2026-03-05-0" + std::to_string(i + 1));
        EXPECT_EQ(row["receivedAt"], kStamp.localIso);
        EXPECT_EQ(row["status"], "available");
        EXPECT_EQ(row["periodicalStatus"], "received");
        // The dialog's count is no copy field, and a null value is never stored.
        EXPECT_FALSE(row.contains("copyCount"));
        EXPECT_FALSE(row.contains("remarks"));
        // The copies of one arrival are one issue.
        EXPECT_EQ(row["issueGroupKey"], rows[0]["issueGroupKey"]);
        EXPECT_EQ(row["accessionNumber"], "");
    }
}

TEST(PeriodicalArrivalRows, TitleCodesAndDateTokens) {
    struct Case {
        std::string title;
        std::string date;
        std::string key;
    };
    const std::vector<Case> cases = {
        {"  (Weekly)  ", "2026-03-05", "WEEKLY-2026-03-05-01"},
        {"?!... --", "2026-03-05", "PERIODICAL-2026-03-05-01"},
        {"Daily Record", "5 March", "DAILY-RECORD-UNDATED-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(periodicalArrivalCopyRows(arrivalRequest(c.title, c.date), 1, kStamp)[0]["periodicalIssueKey"], c.key);
    }
    // A given receipt time is kept as typed; a given copy id numbers the copies.
    Json request = arrivalRequest("Daily Record", "2026-03-05");
    request["receivedAt"] = "2026-03-04T23:59:59 ";
    request["copyId"] = "batch-7";
    const Json rows = periodicalArrivalCopyRows(request, 2, kStamp);
    EXPECT_EQ(rows[1]["receivedAt"], "2026-03-04T23:59:59 ");
    EXPECT_EQ(rows[1]["copyId"], "batch-7-1");
}

TEST(PeriodicalArrival, APriceIsFreeTextButNeverNegativeAndTextsAreBounded) {
    for (const char* price : {"50", "Tk 50", "free", "-", ""}) {
        Json request = arrivalRequest("Daily Record", "2026-03-05");
        request["pricePerCopy"] = price;
        EXPECT_EQ(periodicalArrivalCopyRows(request, 1, kStamp).size(), 1u) << price;
    }
    const struct {
        const char* key;
        std::string value;
        const char* sentence;
    } refused[] = {
        {"pricePerCopy", "-50", "Price per copy cannot be negative."},
        {"pricePerCopy", " -0.5 ", "Price per copy cannot be negative."},
        {"vendor", std::string(256, 'v'), "Vendor cannot exceed 255 characters."},
        {"remarks", std::string(1'000'000, 'r'), "Remarks cannot exceed 20,000 characters."},
    };
    for (const auto& c : refused) {
        Json request = arrivalRequest("Daily Record", "2026-03-05");
        request[c.key] = c.value;
        try {
            periodicalArrivalCopyRows(request, 1, kStamp);
            ADD_FAILURE() << c.key << " was taken";
        } catch (const StateError& refusal) {
            EXPECT_STREQ(refusal.what(), c.sentence);
        }
    }
}

TEST(PeriodicalNoArrival, TheRowMarksTheDayAsNotReceived) {
    const Json row = periodicalNoArrivalRow("L1", "Main", "2026-03-05", "2026-03-05T23:30:00.000");
    EXPECT_EQ(row.dump(),
              Json({{"libraryId", "L1"},
                    {"libraryName", "Main"},
                    {"shelfLocation", "Not received"},
                    {"issueDate", "2026-03-05"},
                    {"publicationDate", "2026-03-05"},
                    {"periodicalStatus", "missing"},
                    {"status", "missing"},
                    {"periodicalArrivalState", "no_arrival"},
                    {"remarks", "No arrival recorded"},
                    {"missingAt", "2026-03-05T23:30:00.000"}})
                  .dump());
}

TEST(PeriodicalIdentityFields, ShapesVisibilityAndOrder) {
    // The list shape keeps maps only; the map shape names its entries.
    const Json list = Json::array({Json{{"key", "barcode"}, {"visible", true}, {"order", "2"}}, 7,
                                   Json{{"key", "rfidUid"}, {"visible", false}},
                                   Json{{"key", "accessionNumber"}, {"visible", true}, {"order", 1}},
                                   Json{{"key", "vendor"}, {"visible", true}}});
    std::vector<std::string> keys;
    for (const auto& field : visiblePeriodicalIssueIdentityFields(Json{{"standard", list}})) keys.push_back(field["key"]);
    EXPECT_EQ(keys, (std::vector<std::string>{"accessionNumber", "barcode"}));

    const Json map = {{"rfidUid", true}, {"", true}, {"barcode", Json{{"visible", true}, {"required", true}}}, {"x", "yes"}};
    EXPECT_EQ(periodicalCopyFieldMaps(map).size(), 2u);
    keys.clear();
    for (const auto& field : visiblePeriodicalIssueIdentityFields(Json{{"standard", map}})) keys.push_back(field["key"]);
    EXPECT_EQ(keys, (std::vector<std::string>{"rfidUid", "barcode"}));
    EXPECT_TRUE(visiblePeriodicalIssueIdentityFields(Json{{"standard", "accessionNumber"}}).empty());
    EXPECT_TRUE(visiblePeriodicalIssueIdentityFields(Json::object()).empty());
}

TEST(PeriodicalDefaultLibrary, PreferredThenRowThenFirst) {
    Library a;
    a.id = " L1 ";
    a.name = "Main";
    Library b;
    b.id = "L2";
    b.name = "Branch";
    const std::vector<Library> libraries{a, b};
    EXPECT_EQ(defaultIssueLibraryId(libraries, {"L2"}, " L2 "), "L2");
    EXPECT_EQ(defaultIssueLibraryId(libraries, {"L9", "L2"}, "L7"), "L2");
    EXPECT_EQ(defaultIssueLibraryId(libraries, {}, ""), "L1");
    EXPECT_EQ(defaultIssueLibraryId({}, {"L1"}, "L1"), "");
}

TEST(PeriodicalArchive, AvailableCopiesKeysAndMarks) {
    const Json rows = Json::array({
        Json{{"id", "C1"}, {"status", "Archived"}},                    // the capitalised word counts
        Json{{"id", "C2"}, {"status", "archive pending"}},             // offered, though history calls it archived
        Json{{"copyId", "C3"}, {"shelfLocation", "P-3"}, {"status", "available"}},
        Json{{"archived", true}},
        Json{{"status", "available"}},
        Json{{"status", "available"}},
    });
    EXPECT_EQ(archivableIssueCopyIndexes(rows), (std::vector<std::size_t>{1, 2, 4, 5}));
    // Two copies without any id are told apart by their place.
    EXPECT_NE(periodicalCopyKey(rows[4], 4), periodicalCopyKey(rows[5], 5));

    const Json archived = archivePeriodicalCopies(rows, {"C3", periodicalCopyKey(rows[5], 5)}, " ", "");
    EXPECT_EQ(archived[2]["archived"], true);
    EXPECT_EQ(archived[2]["status"], "archived");
    EXPECT_EQ(archived[2]["archiveLocation"], "");
    EXPECT_EQ(archived[2]["archiveRemarks"], "");
    EXPECT_EQ(archived[2]["shelfLocation"], "P-3");
    EXPECT_EQ(archived[5]["status"], "archived");
    EXPECT_EQ(archived[4], rows[4]);
    EXPECT_EQ(archived.size(), rows.size());
}

TEST(PeriodicalArchive, HeadlinesAndFacts) {
    EXPECT_EQ(issueCopyLabel(Json{{"volumeNumber", " 4 "}, {"issueNumber", "12"}, {"publicationDate", "2026-03-05"}}, 0),
              "Volume 4 / Issue 12 / 2026-03-05");
    EXPECT_EQ(issueCopyLabel(Json{{"accessionNumber", "ACC-9"}}, 0), "ACC-9");
    EXPECT_EQ(issueCopyLabel(Json::object(), 3), "row-3");
    const auto facts = issueCopyFacts(Json{{"shelfLocation", "P-1"}, {"barcodeQrCode", "QR-1"}, {"archived", true},
                                           {"archiveRemarks", "boxed"}},
                                      "Main");
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Shelf Location", "P-1"}, {"Library", "Main"}, {"Barcode", "QR-1"}, {"Status", "archived"}, {"Remarks", "boxed"}};
    EXPECT_EQ(facts, expected);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::periodicals
