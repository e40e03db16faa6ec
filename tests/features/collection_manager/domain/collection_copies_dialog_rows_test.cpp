#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_copies_dialog_rows.h"
#include "features/collection_manager/domain/collection_copy_deletion.h"
#include "features/collection_manager/domain/copies_dialog_texts.h"
#include "features/collection_manager/domain/copy_viewer_fields.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

CollectionCopiesDialogRows::Setup copiesSetup(const char* copyRows, long long copies, std::string id = "item-1") {
    CollectionCopiesDialogRows::Setup setup;
    setup.row.id = std::move(id);
    setup.row.title = "Gitanjali";
    setup.row.typeKey = "book";
    setup.row.copyRows = Json::parse(copyRows);
    setup.row.copies = copies;
    setup.libraries = {{"lib-1", "Main Library"}};
    return setup;
}

}  // namespace

TEST(CopyRowsFingerprintTest, KeyOrderSpacesAndStatusSpellingAreNoChange) {
    const Json base = Json::parse(R"([{"status": "available", "barcode": "B-1", "shelf": "A1"}])");
    EXPECT_EQ(copyRowsFingerprint(base), copyRowsFingerprint(Json::parse(
                                             R"([{"shelf": " A1 ", "barcode": "B-1", "status": "Available"}])")));
    EXPECT_EQ(copyRowsFingerprint(Json::parse(R"([{"status": "under_repair"}])")),
              copyRowsFingerprint(Json::parse(R"([{"status": "Under - Repair"}])")));
    // Only status values are folded; another value's case is a change.
    EXPECT_NE(copyRowsFingerprint(base), copyRowsFingerprint(Json::parse(
                                             R"([{"status": "available", "barcode": "b-1", "shelf": "A1"}])")));
}

TEST(CollectionCopiesDialogRowsTest, LoadedRowsAreTheBaselineAndStatusCaseIsNoChange) {
    CollectionCopiesDialogRows rows(copiesSetup("[]", 2), copiesDialogTextsEnglish());
    EXPECT_TRUE(rows.requiresHydration());
    rows.applyLoadedRows(Json::parse(R"([{"copyId": "c-1", "libraryId": "lib-1", "status": "available"},
                                         {"copyId": "c-2", "libraryId": "lib-1", "status": "checked_out"}])"));
    EXPECT_FALSE(rows.hasUnsavedChanges());
    rows.changeCell(0, "status", "Available");
    EXPECT_FALSE(rows.hasUnsavedChanges());
    rows.changeCell(0, "status", "lost");
    EXPECT_TRUE(rows.hasUnsavedChanges());
    rows.cancelEdits();
    EXPECT_FALSE(rows.hasUnsavedChanges());
    EXPECT_EQ(rows.statusChoices(), (std::vector<std::string>{"available", "checked_out"}));
}

TEST(CollectionCopiesDialogRowsTest, FirstAddedCopyReplacesThePlaceholderOfARecordWithoutCopies) {
    CollectionCopiesDialogRows rows(copiesSetup("[]", 0, ""), copiesDialogTextsEnglish());
    EXPECT_FALSE(rows.requiresHydration());
    ASSERT_EQ(rows.rows().size(), 1U);
    rows.appendCopyRow();
    ASSERT_EQ(rows.rows().size(), 1U);
    EXPECT_EQ(rows.rows()[0]["status"], "available");
    EXPECT_EQ(rows.rows()[0]["libraryId"], "lib-1");
    // Only the placeholder is replaced: the second copy is added beside the first.
    rows.appendCopyRow();
    EXPECT_EQ(rows.rows().size(), 2U);
    EXPECT_TRUE(rows.hasUnsavedChanges());
    rows.cancelEdits();
    ASSERT_EQ(rows.rows().size(), 1U);
    rows.appendCopyRow();
    EXPECT_EQ(rows.rows().size(), 1U);
}

TEST(CollectionCopiesDialogRowsTest, AddedCopyInheritsTheLastRowButNoIdentifiers) {
    CollectionCopiesDialogRows rows(copiesSetup("[]", 1), copiesDialogTextsEnglish());
    rows.applyLoadedRows(Json::parse(R"([{"copyId": "c-1", "accessionNumber": "A-7", "barcode": "B-7",
        "shelfLocation": "R-2", "status": "damaged", "libraryId": "lib-1"}])"));
    rows.appendCopyRow();
    ASSERT_EQ(rows.rows().size(), 2U);
    const Json& added = rows.rows()[1];
    EXPECT_EQ(added["shelfLocation"], "R-2");
    EXPECT_EQ(added["status"], "available");
    EXPECT_FALSE(added.contains("copyId"));
    EXPECT_FALSE(added.contains("accessionNumber"));
    EXPECT_FALSE(added.contains("barcode"));
}

TEST(CollectionCopiesDialogRowsTest, RepeatedIdentifiersUseTheStoreComparisonAndMarkTheLaterRow) {
    struct Case {
        const char* rows;
        const char* message;
        const char* cell;
    };
    const Case cases[] = {
        {R"([{"accessionNumber": "a-1"}, {"accessionNumber": "A-1"}])",
         "Accession Number A-1 is already used in another copy row.", "1.accessionNumber"},
        {R"([{"barcode": "B 10"}, {"barcode": "x"}, {"barcode": " b10 "}])",
         "Barcode / QR Code b10 is already used in another copy row.", "2.barcode"},
        {R"([{"rfidUid": "r1"}, {"rfidUid": "R1"}])", "RFID UID R1 is already used in another copy row.", "1.rfidUid"},
        // Identifiers of different kinds never clash.
        {R"([{"accessionNumber": "X-1"}, {"barcode": "X-1"}])", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // Generated accession numbers and filled required fields leave only the identifiers to check.
        auto setup = copiesSetup("[]", 0, "");
        setup.globalAccessionMode = "auto";
        CollectionCopiesDialogRows rows(std::move(setup), copiesDialogTextsEnglish());
        Json list = Json::parse(c.rows);
        for (Json& row : list) {
            row["shelfLocation"] = "R-1";
            row["status"] = "available";
        }
        const auto message = rows.validate(list);
        if (!c.message) {
            EXPECT_FALSE(message) << c.rows;
            EXPECT_TRUE(rows.cellErrors().empty());
            continue;
        }
        ASSERT_TRUE(message) << c.rows;
        EXPECT_EQ(*message, c.message);
        ASSERT_EQ(rows.cellErrors().count(c.cell), 1U) << c.rows;
        EXPECT_EQ(rows.cellErrors().at(c.cell), c.message);
    }
}

TEST(CollectionCopiesDialogRowsTest, EditingTheMarkedCellClearsItsError) {
    CollectionCopiesDialogRows rows(copiesSetup("[]", 3), copiesDialogTextsEnglish());
    Json loaded = Json::parse(R"([{"copyId": "c-1", "barcode": "B1"}, {"copyId": "c-2", "barcode": "B2"},
                                  {"copyId": "c-3", "barcode": "B3"}])");
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        loaded[i]["accessionNumber"] = "A" + std::to_string(i);
        loaded[i]["shelfLocation"] = "R-1";
        loaded[i]["status"] = "available";
    }
    rows.applyLoadedRows(loaded);
    rows.changeCell(2, "barcode", "b1");
    ASSERT_TRUE(rows.validate(rows.rows()));
    ASSERT_EQ(rows.cellErrors().count("2.barcode"), 1U);
    rows.changeCell(1, "barcode", "B2-new");
    EXPECT_EQ(rows.cellErrors().count("2.barcode"), 1U);
    rows.changeCell(2, "barcode", "B4");
    EXPECT_TRUE(rows.cellErrors().empty());
    EXPECT_FALSE(rows.validate(rows.rows()));
}

TEST(CollectionCopiesDialogRowsTest, SaveSendsAddedRowsWithoutProvisionalNumbersAndShowsTheStoredOnes) {
    auto setup = copiesSetup(R"([{"copyId": "c-1", "accessionNumber": "B-00001", "libraryId": "lib-1"}])", 1);
    setup.globalAccessionMode = "auto";
    CollectionCopiesDialogRows rows(std::move(setup), copiesDialogTextsEnglish());
    rows.appendCopyRow();
    rows.changeCell(1, "accessionNumber", "B-00002");
    const auto request = rows.saveRequest(rows.rows());
    ASSERT_EQ(request.rows.size(), 2U);
    EXPECT_EQ(request.rows[0]["accessionNumber"], "B-00001");
    EXPECT_EQ(request.rows[1]["accessionNumber"], "");
    EXPECT_EQ(request.record.accessionSettings["mode"], "auto");

    SessionCollectionRow saved = request.record;
    saved.copyRows = Json::parse(R"([{"copyId": "c-1", "accessionNumber": "B-00001", "libraryId": "lib-1"},
                                     {"copyId": "c-9", "accessionNumber": "B-00005", "libraryId": "lib-1"}])");
    const SessionCollectionRow shown = rows.applySaved(request.rows, saved);
    EXPECT_EQ(shown.copies, 2);
    EXPECT_EQ(shown.copyRows[1]["accessionNumber"], "B-00005");
    ASSERT_TRUE(rows.savedRow());
    EXPECT_FALSE(rows.hasUnsavedChanges());
}

TEST(CollectionCopiesDialogRowsTest, StoreRefusalOfAnAccessionNumberReadsAsInUse) {
    CollectionCopiesDialogRows rows(copiesSetup("[]", 0, ""), copiesDialogTextsEnglish());
    rows.markCellError(0, "accessionNumber", "Accession number \"A\" is already used in this library.");
    rows.markCellError(1, "barcode", "Barcode taken");
    EXPECT_EQ(rows.cellErrors().at("0.accessionNumber"), copiesDialogTextsEnglish().accessionInUse);
    EXPECT_EQ(rows.cellErrors().at("1.barcode"), "Barcode taken");
}

TEST(CollectionCopiesDialogRowsTest, FilterKeepsRowIndexesAndSearchesShownTexts) {
    CollectionCopiesDialogRows rows(copiesSetup("[]", 3), copiesDialogTextsEnglish());
    rows.applyLoadedRows(Json::parse(R"([{"copyId": "c-1", "status": "available", "libraryId": "lib-1"},
        {"copyId": "c-2", "status": "lost", "libraryId": "lib-1"},
        {"copyId": "c-3", "status": "available", "libraryId": "lib-9", "shelfLocation": "Rack 7"}])"));
    const auto columns = copyViewerFields(rows.fields(), rows.rows(), rows.libraries(), "Library");
    EXPECT_EQ(rows.visibleIndexes("", "available", columns), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(rows.visibleIndexes("rack 7", "all", columns), (std::vector<std::size_t>{2}));
    EXPECT_EQ(rows.visibleIndexes("main library", "all", columns), (std::vector<std::size_t>{0, 1}));
}

TEST(CopyViewerFieldsTest, LabelsFromKeys) {
    EXPECT_EQ(copyLabelFromKey("acquisitionDate"), "Acquisition Date");
    EXPECT_EQ(copyLabelFromKey("shelf_location"), "Shelf Location");
    EXPECT_EQ(copyLabelFromKey("legacyNote"), "Legacy Note");
    EXPECT_EQ(copyLabelFromKey("__"), "__");
}

// Key and label together decide which cells get a clipboard button.
TEST(CopyViewerFieldsTest, CopyableFieldsAreIdentifiersAndShelves) {
    struct Case {
        const char* field;
        bool copyable;
    };
    for (const Case& c : {Case{R"({"key": "accessionNumber"})", true}, Case{R"({"key": "barcode"})", true},
                          Case{R"({"key": "x1", "label": "QR Code"})", true}, Case{R"({"key": "shelfLocation"})", true},
                          Case{R"({"key": "rack", "label": "Shelf"})", true}, Case{R"({"key": "status"})", false},
                          Case{R"({"key": "qrCodeValue"})", false}, Case{R"({"label": "Price"})", false},
                          Case{R"({"key": 7})", false}}) {
        EXPECT_EQ(isCopyInformationCopyableField(Json::parse(c.field)), c.copyable) << c.field;
    }
}

TEST(CopyDeletionTest, OnlyStoredTickedRowsAreAskedFor) {
    const Json baseline = Json::parse(R"([{"copyId": "c-1"}, {"copyId": "c-2"}])");
    Json rows = baseline;
    rows.push_back(Json::parse(R"({"status": "available"})"));
    const auto unsavedOnly = planCopyDeletion({2}, rows, baseline);
    EXPECT_TRUE(unsavedOnly.copyIds.empty());
    EXPECT_EQ(unsavedOnly.rowsToKeep.size(), 2U);
    const auto mixed = planCopyDeletion({2, 0, 1, 7}, rows, baseline);
    EXPECT_EQ(mixed.indexes, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(mixed.copyIds, (std::vector<std::string>{"c-1", "c-2"}));
    EXPECT_TRUE(mixed.rowsToKeep.empty());
    // An empty copyId gives no id even when copyUuid is set.
    EXPECT_EQ(copyDeletionRowId(Json::parse(R"({"copyId": "", "copyUuid": "u"})")), "");
}

TEST(CopyDeletionTest, PreviewMustCoverEveryId) {
    EXPECT_TRUE(copyDeletionPreviewAllows(Json::parse(R"({"affected": "2", "skippedCopyIds": [" "]})"), 2));
    EXPECT_FALSE(copyDeletionPreviewAllows(Json::parse(R"({"affected": 1})"), 2));
    EXPECT_FALSE(copyDeletionPreviewAllows(Json::parse(R"({"affected": 2, "skippedCopyIds": ["c-2"]})"), 2));
    EXPECT_FALSE(copyDeletionPreviewAllows(Json(), 2));
}

TEST(CopyDeletionTest, CodesAreFourDigitsAndConfirmationNeedsReasonAndExactCode) {
    std::set<std::string> codes;
    for (int i = 0; i < 200; ++i) {
        const std::string code = drawCopyDeletionCode();
        ASSERT_EQ(code.size(), 4U);
        ASSERT_GE(std::stoi(code), 1000);
        codes.insert(code);
    }
    EXPECT_GT(codes.size(), 150U);
    EXPECT_TRUE(copyDeletionCanConfirm(" worn out ", " 4821 ", "4821"));
    EXPECT_FALSE(copyDeletionCanConfirm("   ", "4821", "4821"));
    EXPECT_FALSE(copyDeletionCanConfirm("worn out", "4822", "4821"));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

namespace shelvora {
namespace SHELVORA_UNIT_ID {

TEST(CollectionCopiesDialogAccessionTest, AddedRowsTakePreviewNumbersThenLocalOnesAtTheirOwnPositions) {
    auto setup = copiesSetup(R"([{"copyId": "c-1", "accessionNumber": "OLD-1", "libraryId": "lib-1"}])", 1);
    setup.globalAccessionMode = "auto";
    setup.row.type = "Book";
    setup.row.dataFields = Json{{"category", Json{{"code", ""}, {"name", "Science Fiction"}}}};
    setup.row.accessionSettings = Json{{"mode", "manual"}, {"startingNumber", 7}, {"totalDigits", 4}, {"prefix", "LIB"},
                                       {"categoryCodeCharacters", 3}};
    CollectionCopiesDialogRows rows(std::move(setup), copiesDialogTextsEnglish());
    // The organization's mode decides, not the record's own "manual".
    EXPECT_TRUE(rows.accessionGenerated());
    EXPECT_EQ(rows.accessionCategorySource(), "Science Fiction");
    rows.appendCopyRow();
    rows.appendCopyRow();
    EXPECT_EQ(rows.rows()[0]["accessionNumber"], "OLD-1");
    EXPECT_EQ(rows.rows()[1]["accessionNumber"], "LIB-SCI-0007");
    EXPECT_EQ(rows.rows()[2]["accessionNumber"], "LIB-SCI-0008");

    const auto request = rows.accessionPreviewRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->libraryId, "lib-1");
    EXPECT_EQ(request->accessionSettings["mode"], "auto");
    EXPECT_EQ(request->values["copyRows"].size(), 2U);
    EXPECT_EQ(request->values["category"]["name"], "Science Fiction");
    // A preview shorter than the added rows fills the first ones only.
    rows.applyPendingAccessions({"S-0042"});
    EXPECT_EQ(rows.rows()[1]["accessionNumber"], "S-0042");
    EXPECT_EQ(rows.rows()[2]["accessionNumber"], "LIB-SCI-0008");
    // The numbers shown are provisional: the save sends the added rows without them.
    const auto save = rows.saveRequest(rows.rows());
    EXPECT_EQ(save.rows[0]["accessionNumber"], "OLD-1");
    EXPECT_EQ(save.rows[1]["accessionNumber"], "");
    EXPECT_EQ(save.rows[2]["accessionNumber"], "");
}

TEST(CollectionCopiesDialogAccessionTest, ManualModeAndLaterModeChangesKeepTypedNumbers) {
    auto setup = copiesSetup(R"([{"copyId": "c-1", "accessionNumber": "A-1", "libraryId": "lib-1"}])", 1);
    CollectionCopiesDialogRows rows(std::move(setup), copiesDialogTextsEnglish());
    rows.appendCopyRow();
    EXPECT_FALSE(rows.rows()[1].contains("accessionNumber"));
    EXPECT_FALSE(rows.accessionPreviewRequest());
    rows.changeCell(1, "accessionNumber", "A-2");
    EXPECT_EQ(rows.saveRequest(rows.rows()).rows[1]["accessionNumber"], "A-2");

    // Auto arriving: the next preview rewrites the added row's number.
    rows.setAccessionMode("auto");
    ASSERT_TRUE(rows.accessionPreviewRequest());
    rows.applyPendingAccessions({"P-9"});
    EXPECT_EQ(rows.rows()[1]["accessionNumber"], "P-9");
    // Manual arriving: the number shown stays and is sent as typed.
    rows.setAccessionMode("manual");
    EXPECT_FALSE(rows.accessionPreviewRequest());
    rows.applyPendingAccessions({"IGNORED"});
    EXPECT_EQ(rows.rows()[1]["accessionNumber"], "P-9");
    EXPECT_EQ(rows.saveRequest(rows.rows()).rows[1]["accessionNumber"], "P-9");
}

TEST(CollectionCopiesDialogAccessionTest, NoLibraryForTheAddedRowsAsksNoPreview) {
    auto setup = copiesSetup("[]", 0, "");
    setup.libraries.clear();
    setup.globalAccessionMode = "auto";
    CollectionCopiesDialogRows rows(std::move(setup), copiesDialogTextsEnglish());
    rows.appendCopyRow();
    EXPECT_FALSE(rows.accessionPreviewRequest());
    // The locally built number stays; the category falls back to "GEN".
    EXPECT_EQ(rows.rows()[0]["accessionNumber"], "GEN-00001");
}

TEST(CopyCellTextTest, DatesShowInTheUserPatternOnlyWhenReal) {
    const Json field = Json{{"key", "acquisitionDate"}, {"type", "Date"}};
    const auto shown = [&field](const char* value) {
        return copyCellText(Json{{"acquisitionDate", value}}, field, "Not set", "d/m/Y");
    };
    EXPECT_EQ(shown("2024-03-05"), "05/03/2024");
    EXPECT_EQ(shown(" 2024-02-29 "), "29/02/2024");
    EXPECT_EQ(shown("2024-13-05"), "2024-13-05");
    EXPECT_EQ(shown("2024-02-30"), "2024-02-30");
    EXPECT_EQ(shown("2023-02-29"), "2023-02-29");
    EXPECT_EQ(shown("05/03/2024"), "05/03/2024");
    EXPECT_EQ(shown(""), "Not set");
    // A library id that names no library is shown as it is.
    const Json library = Json{{"key", "libraryId"}, {"optionItems", Json::array({Json{{"value", "L1"}, {"label", "Main"}}})}};
    EXPECT_EQ(copyCellText(Json{{"libraryId", "L1"}}, library, "Not set"), "Main");
    EXPECT_EQ(copyCellText(Json{{"libraryId", "L9"}}, library, "Not set"), "L9");
}

// What a librarian reads in the table: choices in the interface language and a copy on loan as
// on loan, whatever status is stored on it.
TEST(CopyCellTextTest, ChoicesReadInTheLanguageAndALoanOverridesTheStoredStatus) {
    const Json status = Json{{"key", "status"}, {"type", "Dropdown"}};
    const Json condition = Json{{"key", "condition"}, {"type", "Dropdown"}};
    const Json remarks = Json{{"key", "remarks"}, {"type", "Text"}};
    struct Case {
        Json row;
        const Json* field;
        const CopiesDialogTexts* texts;
        const char* shown;
    };
    const CopiesDialogTexts& en = copiesDialogTextsEnglish();
    const CopiesDialogTexts& bn = copiesDialogTextsBengali();
    const CopiesDialogTexts& ar = copiesDialogTextsArabic();
    const std::vector<Case> cases{
        {Json{{"status", "available"}}, &status, &en, "Available"},
        {Json{{"status", "available"}}, &status, &bn, "উপলব্ধ"},
        {Json{{"status", "under_repair"}}, &status, &ar, "قيد الإصلاح"},
        {Json{{"status", "shelved upstairs"}}, &status, &bn, "shelved upstairs"},
        {Json{{"condition", "Good"}}, &condition, &bn, "ভালো"},
        {Json{{"remarks", "good"}}, &remarks, &bn, "good"},  // free text is never translated
        {Json::object(), &status, &bn, "নির্ধারিত নয়"},
        {Json{{"status", "available"}, {"loanMemberName", "Nadia Rahman"}, {"loanDueAt", "2026-12-20T17:59:59.000Z"}},
         &status, &en, "On loan to Nadia Rahman · due 20/12/2026"},
        {Json{{"status", "available"}, {"loanMemberId", "M-0001"}, {"loanDueAt", nullptr}}, &status, &ar,
         "مُعار إلى M-0001"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(copyInformationCellText(c.row, *c.field, *c.texts, "d/m/Y"), c.shown) << c.row.dump();
    }
    // The loan keys are read into the status, never given columns of their own.
    const auto columns = copyViewerFields({status}, Json::array({Json{{"status", "available"}, {"loanMemberName", "N"},
                                                                       {"loanMemberId", "M"}, {"loanDueAt", "2026-01-01"}}}),
                                          {}, "Library");
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0]["key"], "status");
}

TEST(CollectionRowAuthorTest, FirstAuthorKeyListsJoined) {
    SessionCollectionRow row;
    row.dataFields = Json{{"basic", Json{{"authors", Json::array({"Tagore", "Das"})}, {"creator", "X"}}}};
    EXPECT_EQ(collectionRowAuthor(row), "Tagore, Das");
    row.dataFields = Json{{"basic", Json{{"author", nullptr}, {"creator", " Studio "}}}};
    EXPECT_EQ(collectionRowAuthor(row), "Studio");
    row.dataFields = Json{{"basic", "none"}};
    EXPECT_EQ(collectionRowAuthor(row), "");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
