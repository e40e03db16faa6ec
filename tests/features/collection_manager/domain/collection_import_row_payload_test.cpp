#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_import_row_payload.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using ::testing::ElementsAre;

CollectionImportRowInputs inputsFor(const std::string& key, const std::string& mode = "manual") {
    CollectionImportRowInputs inputs;
    inputs.materialTypeKey = key;
    inputs.globalAccessionMode = mode;
    inputs.today = "2026-12-18";
    return inputs;
}

CollectionMaterialTypePreset typeWith(std::string key, std::string nature, std::string format,
                                      std::vector<std::string> behavior = {}) {
    CollectionMaterialTypePreset type;
    type.key = std::move(key);
    type.name = type.key;
    type.nature = std::move(nature);
    type.format = std::move(format);
    type.behavior = std::move(behavior);
    return type;
}

TEST(CollectionImportRowPayloadTest, ABookRowWithATitleGetsOneAvailableCopy) {
    const auto payload = collectionImportPayloadFromRow({{"Title", " Dune "}, {"Book Title", "x"}}, inputsFor("book"));
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->dump(),
              R"({"importMode":"detailed_copy_row","materialTypeKey":"book","libraryIds":[],"dataFields":{"basic":{"isbn":"","isbn10":"","isbn13":"","issn":"","title":"Dune","subtitle":"","author":"","contributors":"","publisher":"","subject":"","language":"","edition":"","volume":"","numberOfPages":"","keywords":"","description":""},"publication":{"publisher":"","publicationYear":"","publicationDate":"","placeOfPublication":"","seriesName":"","seriesNumber":""},"classification":{"localClassification":"","ddcNumber":"","lccNumber":"","udcNumber":"","cutterNumber":"","callNumber":"","subjectHeading":""},"category":{"category":""}},"copyRows":[{"status":"Available","lendingRestriction":"No Restriction"}],"copyCount":1})");
    EXPECT_TRUE(collectionImportPayloadFromRow({{"ISSN", "1234-5678"}}, inputsFor("book")));
    EXPECT_FALSE(collectionImportPayloadFromRow({{"Book Title", "x"}, {"Author", "A"}}, inputsFor("book")));
    const auto isbn13 = collectionImportPayloadFromRow({{"ISBN 13", "9.780000000002E+12"}}, inputsFor("book"));
    EXPECT_EQ((*isbn13)["dataFields"]["basic"]["isbn"], "9780000000002");
    EXPECT_EQ((*isbn13)["dataFields"]["basic"]["isbn13"], "9.780000000002E+12");
}

TEST(CollectionImportRowPayloadTest, CopiesFollowCountsAccessionsAndTheNumberingMode) {
    const Json copies = {{"Title", "T"}, {"Copies", "3"}};
    const auto automatic = collectionImportPayloadFromRow(copies, inputsFor("book", "auto"));
    EXPECT_EQ((*automatic)["copyCount"], 3);
    EXPECT_FALSE((*automatic)["copyRows"][0].contains("accessionNumber"));
    EXPECT_EQ((*automatic)["accessionSettings"]["mode"], "auto");
    EXPECT_EQ((*automatic)["importMode"], "simple_catalog_row");
    const auto manual = collectionImportPayloadFromRow(copies, inputsFor("book"));
    EXPECT_EQ((*manual)["copyCount"], 3);
    EXPECT_FALSE(manual->contains("accessionSettings"));

    const auto single = collectionImportPayloadFromRow({{"Title", "T"}, {"Accession Number", "A-1"}}, inputsFor("book"));
    EXPECT_EQ((*single)["importMode"], "detailed_copy_row");
    EXPECT_EQ((*single)["copyRows"].dump(),
              R"([{"accessionNumber":"A-1","status":"Available","lendingRestriction":"No Restriction"}])");
    const auto list = collectionImportPayloadFromRow({{"Title", "T"}, {"Accessions", "A-1, A-2"}}, inputsFor("book"));
    EXPECT_EQ((*list)["importMode"], "simple_catalog_row");
    EXPECT_EQ((*list)["copyRows"][1]["accessionNumber"], "A-2");

    // Supplied accessions stay and only the missing copies are numbered.
    const auto mixed = collectionImportPayloadFromRow({{"Title", "T"}, {"Copies", "2"}, {"Accession 1", "B-1"}},
                                                      inputsFor("book", "auto"));
    EXPECT_EQ((*mixed)["copyRows"][0]["accessionNumber"], "B-1");
    EXPECT_FALSE((*mixed)["copyRows"][1].contains("accessionNumber"));
    EXPECT_TRUE(mixed->contains("accessionSettings"));
}

TEST(CollectionImportRowPayloadTest, CopyValuesDatesAndDefaults) {
    auto inputs = inputsFor("book");
    const Json row = {{"Title", "T"},          {"Status", ""},          {"Restriction", "Reference"},
                      {"Purchase Date", "15.01.2024"}, {"Arrival Date", "2024-01-15"}, {"Date", "next week"},
                      {"Pages", "320"},        {"Shelf", " B2 "}};
    const auto payload = collectionImportPayloadFromRow(row, inputs);
    EXPECT_EQ((*payload)["copyRows"][0].dump(),
              R"({"shelfLocation":"B2","status":"Available","lendingRestriction":"Reference","acquisitionDate":"2024-01-15","issueDate":"2024-01-15","publicationDate":"next week","numberOfPages":"320"})");
    EXPECT_EQ((*payload)["dataFields"]["publication"]["publicationDate"], "next week");
    EXPECT_EQ(normalizeCollectionImportDate("15/01/2024", "d/m/Y"), "2024-01-15");
    EXPECT_EQ(normalizeCollectionImportDate("15-01-2024", "d/m/Y"), "2024-01-15");
    EXPECT_EQ(normalizeCollectionImportDate("31/02/2024", "d/m/Y"), "31/02/2024");
    EXPECT_FALSE(collectionImportPayloadFromRow(row, inputsFor("thesis"))->at("copyRows")[0].contains("numberOfPages"));
}

TEST(CollectionImportRowPayloadTest, APeriodicalRowOutsideThePeriodicalsPageIsOneCopyOfTheOrganizationsDay) {
    const auto payload =
        collectionImportPayloadFromRow({{"Newspaper Title", "Daily"}, {"Copies", "5"}}, inputsFor("newspaper", "auto"));
    EXPECT_EQ((*payload)["copyCount"], 1);
    EXPECT_EQ((*payload)["copyRows"][0]["issueDate"], "2026-12-18");
    EXPECT_EQ((*payload)["dataFields"]["periodical"].dump(), R"({"importedWithoutIssueDate":true})");
    EXPECT_FALSE(payload->contains("accessionSettings"));  // master records are not numbered

    CollectionMaterialTypePreset journal = typeWith("journal", "Serial", "Print");
    journal.copyFields = std::make_shared<const Json>(
        Json{{"standard", {{{"key", "accessionNumber"}, {"required", true}}}}});
    EXPECT_EQ(periodicalImportAccessionPolicy(&journal, true, true), "auto");
    EXPECT_EQ(periodicalImportAccessionPolicy(&journal, false, true), "manual");
    EXPECT_EQ(periodicalImportAccessionPolicy(&journal, false, false), "master");
    journal.copyFields = std::make_shared<const Json>(
        Json{{"custom", {{{"key", "accessionNumber"}, {"visible", false}, {"required", true}}}}});
    EXPECT_EQ(periodicalImportAccessionPolicy(&journal, true, true), "optional");
    EXPECT_EQ(periodicalImportAccessionPolicy(nullptr, true, true), "master");
}

TEST(CollectionImportRowPayloadTest, DigitalFilesAndCoverImages) {
    EXPECT_TRUE(collectionMaterialTypeSupportsDigitalFiles(typeWith("comics", "Digital", "")));
    EXPECT_TRUE(collectionMaterialTypeSupportsDigitalFiles(typeWith("cd", "Physical", "Audio CD")));
    EXPECT_TRUE(collectionMaterialTypeSupportsDigitalFiles(typeWith("kit", "Physical", "Box", {"Digital Access"})));
    EXPECT_TRUE(collectionMaterialTypeSupportsDigitalFiles(typeWith("ebook", "", "")));
    EXPECT_FALSE(collectionMaterialTypeSupportsDigitalFiles(typeWith("book", "Physical", "Print")));

    auto inputs = inputsFor("ebook");
    inputs.supportsDigitalFiles = true;
    auto payload = *collectionImportPayloadFromRow(
        {{"Title", "T"}, {"Cover", "Covers\\B1.JPG"}, {"File Name", "Books/T.PDF"}, {"Format", ""}}, inputs);
    EXPECT_EQ(payload["dataFields"]["digital"].dump(), R"({"fileName":"Books/T.PDF"})");
    const Json staged = "/data/local/import-staging/collection-covers/1/b1.jpg";
    attachCollectionImportAssets(payload, &staged, "b1.jpg", "t.pdf", true);
    EXPECT_EQ(payload["dataFields"]["basic"]["coverImage"].dump(),
              R"({"name":"b1.jpg","localPath":"/data/local/import-staging/collection-covers/1/b1.jpg","source":"collection-import"})");
    EXPECT_EQ(payload["dataFields"]["digital"].dump(), R"({"fileName":"t.pdf","zipFileMatched":true})");
    const Json cloud = {{"name", "B1.jpg"}, {"importZipToken", "tok"}};
    attachCollectionImportAssets(payload, &cloud, "b1.jpg", "", false);
    EXPECT_EQ(payload["dataFields"]["basic"]["coverImage"].dump(),
              R"({"name":"B1.jpg","importZipToken":"tok","source":"collection-import"})");

    const auto needs = collectionImportAttachmentNeeds({{{"Title", "a"}}, {{"Photo", "x.png"}}});
    EXPECT_TRUE(needs.covers);
    EXPECT_FALSE(needs.digitalFiles);
}

// The needs answer what each row's lookup answers: blank cells need nothing, and of two headers
// with one normalised name the last one holds the cell.
TEST(CollectionImportRowPayloadTest, AttachmentNeedsFollowTheRowLookup) {
    struct Case {
        std::vector<Json> rows;
        bool covers;
        bool digitalFiles;
    };
    const std::vector<Case> cases = {
        {{{{"Title", "a"}, {"Cover", "  "}}}, false, false},
        {{{{"Title", "a"}, {"E-book File", "t.pdf"}}}, false, true},
        {{{{"Cover Image", "a.jpg"}, {"cover_image", ""}}}, false, false},
        {{{{"cover_image", ""}, {"Cover Image", "a.jpg"}}}, true, false},
        {{{{"Title", "a"}}, {{"Title", "b"}, {"File Name", "b.pdf"}}, {{"Image", "c.png"}}}, true, true},
        {{Json::array({"not", "a", "row"}), {{"Photo", 7}}}, true, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto needs = collectionImportAttachmentNeeds(cases[i].rows);
        EXPECT_EQ(needs.covers, cases[i].covers) << i;
        EXPECT_EQ(needs.digitalFiles, cases[i].digitalFiles) << i;
        bool covers = false;
        bool files = false;
        for (const auto& row : cases[i].rows) {
            const CollectionImportLookup lookup(row);
            covers = covers || !lookup.value(collection_import_alias::kCover).empty();
            files = files || !lookup.value(collection_import_alias::kDigitalFile).empty();
        }
        EXPECT_EQ(needs.covers, covers) << i;
        EXPECT_EQ(needs.digitalFiles, files) << i;
    }
}

// A sheet's needs are read from its attachment columns' cells alone; they must be what the row
// objects the sheet gives would answer, repeated headers and normalised duplicates included.
TEST(CollectionImportRowPayloadTest, SheetAttachmentNeedsAreThoseOfItsRowObjects) {
    struct Case {
        std::vector<std::string> headers;
        std::vector<std::vector<std::string>> cells;
        bool covers;
        bool digitalFiles;
    };
    const std::vector<Case> cases = {
        {{"Title", "Author"}, {{"a", "b"}, {"c", "d"}}, false, false},
        {{"Title", "Cover"}, {{"a", "  "}, {"b", "\xC2\xA0"}, {"c"}}, false, false},
        {{"Title", "Cover"}, {{"a", ""}, {"b", "b.jpg"}}, true, false},
        {{"Cover", "Title", "Cover"}, {{"a.jpg", "t", ""}}, false, false},
        {{"Cover", "Title", "Cover"}, {{"", "t", "a.jpg"}}, true, false},
        {{"Cover Image", "cover_image"}, {{"a.jpg", ""}}, false, false},
        {{"cover_image", "Cover Image"}, {{"", "a.jpg"}}, true, false},
        {{"Cover Image", "Title", "cover_image", "Cover Image"}, {{"", "t", "", "a.jpg"}}, false, false},
        {{"Title", "E-book File", "Photo"}, {{"a", "", ""}, {"b", "t.pdf", ""}, {"c", "", "p.png"}}, true, true},
        {{"", "File Name"}, {{"x.pdf", ""}, {"y.pdf", "f.pdf"}}, false, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        for (const bool keepBlank : {false, true}) {
            CollectionImportRows rows(cases[i].headers, keepBlank);
            for (const auto& cells : cases[i].cells) rows.appendSheetRow(cells);
            const auto sheet = collectionImportAttachmentNeeds(rows);
            const auto objects = collectionImportAttachmentNeeds(rows.toJson());
            EXPECT_EQ(sheet.covers, cases[i].covers) << i;
            EXPECT_EQ(sheet.digitalFiles, cases[i].digitalFiles) << i;
            EXPECT_EQ(sheet.covers, objects.covers) << i << " " << keepBlank;
            EXPECT_EQ(sheet.digitalFiles, objects.digitalFiles) << i << " " << keepBlank;
            // The same rows held as a JSON file's objects answer alike.
            const auto json = collectionImportAttachmentNeeds(CollectionImportRows(rows.toJson()));
            EXPECT_EQ(json.covers, objects.covers) << i << " " << keepBlank;
            EXPECT_EQ(json.digitalFiles, objects.digitalFiles) << i << " " << keepBlank;
        }
    }
}

TEST(CollectionImportRowPayloadTest, CopyHelpersReadTheLookup) {
    const Json row = {{"Accession", "A1"}, {"Accession 10", "C"}, {"Accession 2", "B"}, {"accession_2", "B2"}};
    const CollectionImportLookup lookup(row);
    // A single accession without a copy count is no list; numbered columns in plain text order.
    EXPECT_THAT(collectionImportAccessionListFromLookup(lookup), ElementsAre("C", "B2"));
    EXPECT_EQ(collectionImportRequestedCopyCount(lookup), 2);
    EXPECT_FALSE(collectionImportValuePresent(lookup));
    const Json counted = {{"Quantity", "4.0"}, {"Accession", "A1"}};
    EXPECT_EQ(collectionImportCopyCountFromLookup(CollectionImportLookup(counted)), 4);
    EXPECT_THAT(collectionImportAccessionListFromLookup(CollectionImportLookup(counted)), ElementsAre("A1"));
    EXPECT_EQ(collectionImportRequestedCopyCount(CollectionImportLookup(Json{{"Copies", "x"}})), 1);
    EXPECT_TRUE(collectionImportUsesSimpleCatalogRow(CollectionImportLookup(Json{{"Copies", "x"}})));
    EXPECT_EQ(normalizeCollectionImportKey("ACCESSION-NUMBER"), "accessionnumber");
    EXPECT_EQ(normalizeCollectionImportKey("শিরোনাম"), "");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
