#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_import_columns.h"
#include "features/collection_manager/domain/collection_import_copies.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using ::testing::ElementsAre;

std::vector<std::string> codesOf(const CollectionImportCopyInspection& inspection) {
    std::vector<std::string> codes;
    for (const auto& issue : inspection.issues) codes.push_back(issue.code);
    return codes;
}

TEST(CollectionImportColumnsTest, NormalFormsKeepOtherScriptsAndDropPunctuation) {
    EXPECT_EQ(normalizeCollectionImportColumn("  Shelf Location "), "shelflocation");
    EXPECT_EQ(normalizeCollectionImportColumn("shelf_location"), "shelflocation");
    EXPECT_EQ(normalizeCollectionImportColumn("PUBLICATION-YEAR"), "publicationyear");
    EXPECT_EQ(normalizeCollectionImportColumn("অ্যাকসেশন নম্বর"), "অ্যাকসেশননম্বর");
    EXPECT_EQ(normalizeCollectionImportColumn("رقم، القيد؟"), "رقمالقيد");
    EXPECT_EQ(normalizeCollectionImportColumn("Title\u2014Main"), "titlemain");
    EXPECT_EQ(normalizeCollectionImportIdentifier(" a 1\t"), "A1");
    EXPECT_EQ(normalizeCollectionImportIdentifier("acc 1"), normalizeCollectionImportIdentifier("ACC1"));
    EXPECT_THAT(splitCollectionImportAccessions("A1,, ;A2|\r\nA3 "), ElementsAre("A1", "A2", "A3"));
}

TEST(CollectionImportColumnsTest, NumberedAccessionColumnsAreOrderedByNumberThenText) {
    const Json row = {{"Accession 2", "b"}, {"Accession 10", "c"}, {"Accession 1", "a"}, {"Copy 1 Accession", "d"},
                      {"Accession No", "x"}, {"Copy Accession 3", "y"}};
    EXPECT_THAT(numberedAccessionColumns(row), ElementsAre("Accession 1", "Copy 1 Accession", "Accession 2", "Accession 10"));
    EXPECT_TRUE(isNumberedAccessionColumn("copy4accessionnumber"));
    EXPECT_TRUE(isNumberedAccessionColumn("accessionno2"));
    EXPECT_FALSE(isNumberedAccessionColumn("accessionno"));
    EXPECT_FALSE(isNumberedAccessionColumn("copy2"));
}

TEST(CollectionImportCopiesTest, AccessionCellsAreSplitAndCheckedEntryByEntry) {
    struct Case {
        std::string cell;
        std::vector<std::string> codes;
        std::vector<std::string> accessions;
    };
    const std::vector<Case> cases = {
        {"A1, ,A2", {"empty_accession_entry"}, {"A1", "A2"}},
        {"A1;;A2", {"empty_accession_entry"}, {"A1", "A2"}},
        {"a 1|A1", {"duplicate_accessions_in_row"}, {"a 1", "A1"}},
        {std::string("A\x01") + "1,B2", {"malformed_accession"}, {std::string("A\x01") + "1", "B2"}},
        {"A1\r\nA2", {}, {"A1", "A2"}},
    };
    for (const auto& c : cases) {
        const auto inspection = inspectCollectionImportCopies({{"Title", "T"}, {"Accessions", c.cell}}, true, false);
        EXPECT_EQ(codesOf(inspection), c.codes) << c.cell;
        EXPECT_EQ(inspection.accessions, c.accessions) << c.cell;
    }
    const auto duplicate = inspectCollectionImportCopies({{"Accessions", "a 1,A1"}}, true, false);
    EXPECT_EQ(duplicate.issues.front().value, "A1");
}

TEST(CollectionImportCopiesTest, CopyCountCellsAreWholeNumbersFromOne) {
    struct Case {
        Json cell;
        bool valid;
        long long copies;
    };
    const std::vector<Case> cases = {{"2.0", true, 2}, {"2", true, 2},   {" 3.00 ", true, 3}, {"0", false, 1},
                                     {"2.5", false, 1}, {"-1", false, 1}, {"", false, 1},     {2, true, 2},
                                     {"1e3", false, 1}};
    for (const auto& c : cases) {
        const auto inspection = inspectCollectionImportCopies({{"Copies", c.cell}}, true, false);
        const bool invalid = !inspection.issues.empty() && inspection.issues.front().code == "invalid_copy_count";
        EXPECT_EQ(!invalid, c.valid) << c.cell.dump();
        EXPECT_EQ(inspection.copyCount, c.copies) << c.cell.dump();
    }
    const auto large = inspectCollectionImportCopies({{"Copies", "1500"}}, true, false);
    EXPECT_THAT(codesOf(large), ElementsAre("copy_count_too_large"));
    EXPECT_EQ(large.issues.front().value, "1500");
    EXPECT_EQ(large.copyCount, 1000);
}

TEST(CollectionImportCopiesTest, NumberingModeDecidesWhetherCountsAndAccessionsMustAgree) {
    const Json row = {{"Title", "T"}, {"Copies", "3"}, {"Accessions", "A1, A2"}};
    const auto manual = inspectCollectionImportCopies(row, false, false);
    ASSERT_THAT(codesOf(manual), ElementsAre("copy_count_accession_mismatch"));
    EXPECT_EQ(manual.issues.front().count, 3);
    EXPECT_EQ(manual.issues.front().accessionCount, 2);
    EXPECT_EQ(manual.strategy, "explicit_accessions");

    const auto automatic = inspectCollectionImportCopies(row, true, false);
    EXPECT_TRUE(automatic.issues.empty());
    EXPECT_EQ(automatic.copyCount, 3);
    EXPECT_THAT(automatic.accessions, ElementsAre("A1", "A2"));
    EXPECT_EQ(automatic.strategy, "auto_preserve_supplied");

    const auto fewer = inspectCollectionImportCopies({{"Copies", "1"}, {"Accessions", "A1, A2"}}, true, false);
    EXPECT_THAT(codesOf(fewer), ElementsAre("copy_count_accession_mismatch"));

    EXPECT_THAT(codesOf(inspectCollectionImportCopies({{"Title", "T"}}, false, false)),
                ElementsAre("manual_accession_column_required"));
    EXPECT_THAT(codesOf(inspectCollectionImportCopies({{"Accession Number", " "}}, false, false)),
                ElementsAre("manual_accession_required"));
}

TEST(CollectionImportCopiesTest, PeriodicalPoliciesShapeTheCopies) {
    const Json row = {{"Title", "Daily"}, {"Accession 1", "N1"}, {"Accession 2", "N2"}, {"Copies", "5"}};
    const auto master = inspectCollectionImportCopies(row, false, true, "master");
    EXPECT_TRUE(master.issues.empty());
    EXPECT_TRUE(master.accessions.empty());
    EXPECT_EQ(master.copyCount, 0);
    EXPECT_EQ(master.strategy, "periodical_master");

    const auto manual = inspectCollectionImportCopies(row, false, true, "manual");
    EXPECT_TRUE(manual.issues.empty());
    EXPECT_EQ(manual.copyCount, 2);

    const auto optional = inspectCollectionImportCopies({{"Title", "Daily"}}, false, true, "optional");
    EXPECT_TRUE(optional.issues.empty());
    EXPECT_EQ(optional.strategy, "periodical_optional");
}

TEST(CollectionImportCopiesTest, RepeatedColumnsOfOneFieldAreAmbiguous) {
    const auto inspection = inspectCollectionImportCopies(
        {{"Shelf", "A"}, {"Location", "B"}, {"Accessions", "A1"}, {"Accession 1", "A2"}}, true, false);
    ASSERT_EQ(inspection.issues.size(), 2u);
    EXPECT_EQ(inspection.issues[0].field, "shelfLocation");
    EXPECT_EQ(inspection.issues[0].value, "Shelf, Location");
    EXPECT_EQ(inspection.issues[1].field, "accessions");
    EXPECT_EQ(inspection.issues[1].value, "Accessions, Accession 1");
    EXPECT_THAT(inspection.accessions, ElementsAre("A2"));  // numbered columns replace the list
}

TEST(CollectionImportCopiesTest, AutomaticSettingsAndColumnUpdates) {
    EXPECT_FALSE(collectionImportAutoAccessionSettings(std::nullopt, "manual"));
    const auto defaults = collectionImportAutoAccessionSettings(std::nullopt, "auto");
    ASSERT_TRUE(defaults);
    EXPECT_EQ((*defaults)["mode"], "auto");
    EXPECT_EQ((*defaults)["totalDigits"], 5);
    const auto stored = collectionImportAutoAccessionSettings(Json{{"mode", "manual"}, {"prefix", "B-"}}, "auto");
    EXPECT_EQ(stored->dump(), R"({"mode":"auto","prefix":"B-"})");

    const Json row = {{"Title", "T"}, {"Shelf", "A"}, {"Location", "B"}, {"Genre", "x"}};
    const Json mappings = Json::array({{{"column", "Genre"}, {"field", "genreCode"}}});
    const Json updated = applyCollectionImportColumnUpdates(
        row, {{"shelfLocation", "C"}, {"genreCode", "y"}, {"Remarks", "new"}}, mappings);
    EXPECT_EQ(updated.dump(), R"({"Title":"T","Shelf":"C","Genre":"y","Remarks":"new"})");
}

TEST(CollectionImportCopiesTest, PlanAndSummaryCountValidRowsAndKeepAHundredMappings) {
    const auto inspection = inspectCollectionImportCopies({{"Copies", "2"}}, true, false);
    const Json payload = {{"libraryIds", {"l1", "l2", "l1"}}, {"copyRows", Json::array({Json::object(), Json::object()})}};
    const Json plan = collectionImportRowPlan(inspection, payload, Json::array({{{"column", "Genre"}, {"field", "genre"}}}));
    EXPECT_EQ(plan.dump(),
              R"({"mode":"auto","copies":4,"mappings":[{"column":"Copies","field":"copyCount"},{"column":"Genre","field":"genre"}]})");
    EXPECT_EQ(collectionImportRowPlan(inspection, Json(), Json::array())["copies"], 0);

    std::vector<Json> rows;
    rows.push_back({{"valid", true}, {"plan", plan}});
    rows.push_back({{"valid", false}, {"plan", {{"mode", "manual"}, {"copies", 9}}}});
    Json many = Json::array();
    for (int i = 0; i < 150; ++i) many.push_back({{"column", "C" + std::to_string(i)}, {"field", "f"}});
    rows.push_back({{"valid", true}, {"plan", {{"mode", "auto"}, {"copies", 1}, {"mappings", many}}}});
    const Json summary = collectionImportPreviewSummary(rows);
    EXPECT_EQ(summary["catalogueRows"], 2);
    EXPECT_EQ(summary["requestedCopies"], 5);
    EXPECT_EQ(summary["modes"].dump(), R"(["auto","manual"])");
    EXPECT_EQ(summary["mappings"].size(), 100u);
    EXPECT_EQ(summary["mappings"][0]["column"], "Copies");
}

TEST(CollectionImportCopiesTest, FileConflictsAreFoundPerLibraryInIdentifierForm) {
    const auto payloadWith = [](const std::string& library, const std::string& accession) {
        return Json{{"libraryIds", {library}}, {"copyRows", Json::array({{{"accessionNumber", accession}}})}};
    };
    const Json a = payloadWith("main", "ACC 1");
    const Json b = payloadWith("main", "acc1");
    const Json c = payloadWith("branch", "ACC1");
    const auto conflicts = collectionImportFileConflicts({{2, &a}, {3, &b}, {4, &c}, {5, nullptr}});
    ASSERT_EQ(conflicts.size(), 2u);
    EXPECT_EQ(conflicts.at(2), (std::vector<CollectionImportFileConflict>{{"ACC 1", {3}}}));
    EXPECT_EQ(conflicts.at(3), (std::vector<CollectionImportFileConflict>{{"ACC 1", {2}}}));

    std::vector<Json> payloads;
    for (int i = 0; i < 9; ++i) payloads.push_back(payloadWith("main", "X-1"));
    std::vector<CollectionImportConflictRow> rows;
    for (int i = 0; i < 9; ++i) rows.push_back({static_cast<long long>(20 - i), &payloads[static_cast<std::size_t>(i)]});
    const auto many = collectionImportFileConflicts(rows);
    EXPECT_THAT(many.at(20).front().rows, ElementsAre(15, 16, 17, 18, 19));
    EXPECT_THAT(many.at(12).front().rows, ElementsAre(16, 17, 18, 19, 20));
    EXPECT_THAT(many.at(17).front().rows, ElementsAre(15, 16, 18, 19, 20));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
