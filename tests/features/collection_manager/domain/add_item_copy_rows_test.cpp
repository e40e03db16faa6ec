#include <gtest/gtest.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/add_item_copy_rows.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

AddItemCopyRows::Setup librarySetup(bool preview = true) {
    AddItemCopyRows::Setup setup;
    setup.libraries = {{"L1", "Main"}, {"L2", "Branch"}};
    setup.activeLibraryId = "L1";
    setup.categoryValues = Json::parse(R"([{"code": "SCI", "name": "Science Fiction"}, {"code": "", "name": "Poetry"}])");
    setup.previewAvailable = preview;
    return setup;
}

Json threeRowValues() {
    return Json::parse(R"({"dataFields": {"category": {"category": ""}},
        "copyFields": {"standard": {"shelfLocation": "A-1", "status": "Available"}},
        "copyCount": 3, "copyRows": [
            {"libraryId": "L1", "shelfLocation": "A-1", "status": "Available"},
            {"libraryId": "L1", "shelfLocation": "B-7", "status": "Available"},
            {"libraryId": "L1", "shelfLocation": "A-1", "status": "Available"}]})");
}

EntryAccessionSettings autoAccession() {
    return EntryAccessionSettings{}.copyWith(
        {.autoGenerate = true, .startingNumber = 7, .totalDigits = 4, .prefix = "LIB", .categoryCodeCharacters = 3});
}

std::vector<std::string> column(const AddItemCopyRows& rows, const char* key) {
    std::vector<std::string> values;
    for (const Json& row : rows.rows()) values.push_back(row.value(key, std::string("<none>")));
    return values;
}

}  // namespace

TEST(AddItemCopyRowsTest, CountIsClampedAndOneRowBecomesTheSharedValues) {
    AddItemCopyRows rows(librarySetup(), threeRowValues(), {}, {});
    rows.updateCopyCount(1000);
    EXPECT_EQ(rows.copyCount(), 999);
    EXPECT_EQ(rows.rows().size(), 999u);
    EXPECT_TRUE(rows.takePreviewDue());
    rows.updateCopyCount(0);
    EXPECT_EQ(rows.copyCount(), 1);
    ASSERT_EQ(rows.rows().size(), 1u);
    EXPECT_EQ(rows.sharedValues(), rows.rows()[0]);

    AddItemCopyRows same(librarySetup(), threeRowValues(), {}, {});
    same.updateCopyCount(3);
    EXPECT_FALSE(same.takePreviewDue());  // the count and rows already match: nothing happens
    same.updateCopyCount(1);
    EXPECT_EQ(same.sharedValues()["shelfLocation"], "A-1");
    EXPECT_EQ(same.values()["copyRows"].size(), 1u);
}

TEST(AddItemCopyRowsTest, SharedValuesKeepIndividualChanges) {
    AddItemCopyRows rows(librarySetup(), threeRowValues(), {}, {});
    rows.copyFieldErrors()["1.shelfLocation"] = "Required";
    rows.copyFieldErrors()["1.status"] = "Required";
    rows.updateCopyDefaults("shelfLocation", "C-3");
    EXPECT_EQ(column(rows, "shelfLocation"), (std::vector<std::string>{"C-3", "B-7", "C-3"}));
    EXPECT_EQ(rows.copyFieldErrors().size(), 1u);
    rows.updateCopyDefaults("shelfLocation", "D-4", true);
    EXPECT_EQ(column(rows, "shelfLocation"), (std::vector<std::string>{"D-4", "D-4", "D-4"}));
    rows.updateCopyDefaults("accessionNumber", "ACC-9");
    EXPECT_EQ(column(rows, "accessionNumber"), (std::vector<std::string>{"ACC-9", "<none>", "<none>"}));

    rows.updateCopyRow(1, "status", "Lost");
    EXPECT_EQ(column(rows, "status"), (std::vector<std::string>{"Available", "Lost", "Available"}));
    EXPECT_EQ(rows.sharedValues()["status"], "Available");
}

TEST(AddItemCopyRowsTest, RowOperationsAndScannerRows) {
    AddItemCopyRows rows(librarySetup(), threeRowValues(), {}, {});
    rows.updateCopyRow(0, "barcode", "B-100");
    rows.updateCopyDefaults("barcode", "B-100");
    rows.appendCopyRowFromDefaults();
    ASSERT_EQ(rows.copyCount(), 4);
    EXPECT_EQ(rows.rows()[3].value("barcode", ""), "");  // a scanned barcode starts from an empty cell
    EXPECT_EQ(rows.rows()[3]["libraryId"], "L1");

    rows.duplicateCopyRow(1);
    EXPECT_EQ(rows.copyCount(), 5);
    EXPECT_EQ(rows.rows()[2]["shelfLocation"], "B-7");
    rows.clearCopyRow(2);
    EXPECT_EQ(rows.rows()[2], Json::object());
    EXPECT_EQ(rows.copyCount(), 5);

    AddItemCopyRows single(librarySetup(), threeRowValues(), {}, {});
    single.updateCopyCount(1);
    single.deleteCopyRow(0);
    ASSERT_EQ(single.rows().size(), 1u);
    EXPECT_EQ(single.rows()[0], single.sharedValues());
}

TEST(AddItemCopyRowsTest, ManualAccessionRowsFillThenAppend) {
    // The shared number is typed while the only row has none: that row is filled.
    Json values = threeRowValues();
    values["copyCount"] = 1;
    values["copyRows"].erase(1);
    values["copyRows"].erase(1);
    values["copyFields"]["standard"]["accessionNumber"] = " M-1 ";
    AddItemCopyRows typed(librarySetup(), values, {}, {});
    typed.appendManualAccessionRow();
    EXPECT_EQ(column(typed, "accessionNumber"), (std::vector<std::string>{"M-1"}));
    EXPECT_EQ(typed.copyDefaultValue(), "");
    Json next = typed.values();
    next["copyFields"]["standard"]["accessionNumber"] = "M-2";
    AddItemCopyRows second(librarySetup(), next, {}, {});
    second.appendManualAccessionRow();
    EXPECT_EQ(column(second, "accessionNumber"), (std::vector<std::string>{"M-1", "M-2"}));
    EXPECT_EQ(second.copyDefaultValue(), "");

    AddItemCopyRows generating(librarySetup(), next, autoAccession(), {});
    generating.appendManualAccessionRow();
    EXPECT_EQ(generating.rows().size(), 1u);  // nothing while numbers are generated
}

TEST(AddItemCopyRowsTest, GeneratedNumbersPreferThePreviewAndBarcodesFollow) {
    Json values = threeRowValues();
    values["dataFields"]["category"]["category"] = "science fiction";
    const auto barcode = EntryBarcodeSettings{}.copyWith({.autoGenerate = true, .source = "accession"});
    AddItemCopyRows rows(librarySetup(), values, autoAccession(), barcode);
    EXPECT_EQ(rows.accessionCategorySource(), "SCI");
    rows.applyCurrentAccessionGeneration();
    EXPECT_EQ(column(rows, "accessionNumber"),
              (std::vector<std::string>{"LIB-SCI-0007", "LIB-SCI-0008", "LIB-SCI-0009"}));
    EXPECT_EQ(column(rows, "barcode"), column(rows, "accessionNumber"));
    EXPECT_EQ(rows.sharedValues()["accessionNumber"], "LIB-SCI-0007");

    const auto request = rows.refreshAccessionPreview();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->libraryId, "L1");
    EXPECT_TRUE(rows.previewLoading());
    EXPECT_TRUE(rows.saveBlockedByPreview());
    const auto newer = rows.refreshAccessionPreview();
    rows.acceptAccessionPreview(request->generation, {"OLD-1", "OLD-2", "OLD-3"});  // late answer: ignored
    EXPECT_TRUE(rows.previewLoading());
    rows.acceptAccessionPreview(newer->generation, {" S-1 ", "S-2", "S-3"});
    EXPECT_FALSE(rows.saveBlockedByPreview());
    EXPECT_EQ(column(rows, "accessionNumber"), (std::vector<std::string>{"S-1", "S-2", "S-3"}));
    EXPECT_EQ(column(rows, "barcodeQrCode"), (std::vector<std::string>{"S-1", "S-2", "S-3"}));

    const auto shortAnswer = rows.refreshAccessionPreview();
    rows.acceptAccessionPreview(shortAnswer->generation, {"S-1", ""});
    EXPECT_TRUE(rows.previewFailed());
    EXPECT_TRUE(rows.saveBlockedByPreview());
}

TEST(AddItemCopyRowsTest, PreviewWithoutLibraryOrServiceFailsWithoutAsking) {
    Json values = threeRowValues();
    for (Json& row : values["copyRows"]) row["libraryId"] = "";
    auto setup = librarySetup();
    setup.activeLibraryId = "";
    setup.libraries.clear();
    AddItemCopyRows rows(setup, values, autoAccession(), {});
    EXPECT_FALSE(rows.refreshAccessionPreview());
    EXPECT_TRUE(rows.previewFailed());

    AddItemCopyRows manual(librarySetup(false), threeRowValues(), {}, {});
    EXPECT_FALSE(manual.refreshAccessionPreview());
    EXPECT_FALSE(manual.previewFailed());
    EXPECT_FALSE(manual.saveBlockedByPreview());
}

TEST(AddItemCopyRowsTest, SequenceBarcodesAndAccessionSourceWithoutNumber) {
    const auto sequence = EntryBarcodeSettings{}.copyWith({.autoGenerate = true, .startingNumber = 42, .prefix = "BC"});
    AddItemCopyRows rows(librarySetup(), threeRowValues(), {}, sequence);
    rows.applyBarcodeGeneration();
    EXPECT_EQ(column(rows, "barcode"), (std::vector<std::string>{"BC-000042", "BC-000043", "BC-000044"}));
    EXPECT_EQ(column(rows, "qrCode"), (std::vector<std::string>{"<none>", "<none>", "<none>"}));

    Json values = threeRowValues();
    values["copyRows"][1]["barcode"] = "KEEP";
    AddItemCopyRows fromAccession(librarySetup(), values, {},
                                  EntryBarcodeSettings{}.copyWith({.autoGenerate = true, .source = "accession"}));
    fromAccession.applyBarcodeGeneration();
    EXPECT_EQ(fromAccession.rows()[1]["barcode"], "KEEP");
}

TEST(AddItemCopyRowsTest, AccessionSettingsSaveNeedsAConfirmedModeAndUndoesOnFailure) {
    const EntryAccessionSettings manual;
    const auto wanted = autoAccession();
    std::vector<std::pair<std::string, std::int64_t>> modeSaves;
    std::vector<EntryAccessionSettings> persisted;
    auto persist = [&](const EntryAccessionSettings& settings) { persisted.push_back(settings); };

    // No answer from the mode save is no saved mode: the settings are not stored either.
    EXPECT_THROW(saveAddItemAccessionSettings(
                     manual, wanted, 4,
                     [&](const std::string& mode, std::int64_t revision) -> std::optional<CollectionAccessionModeState> {
                         modeSaves.emplace_back(mode, revision);
                         return std::nullopt;
                     },
                     persist, {}),
                 std::runtime_error);
    EXPECT_TRUE(persisted.empty());

    modeSaves.clear();
    const AccessionModeSave stores = [&](const std::string& mode, std::int64_t revision) {
        modeSaves.emplace_back(mode, revision);
        return std::optional<CollectionAccessionModeState>({"org", mode, revision + 1});
    };
    const auto pending = saveAddItemAccessionSettings(manual, wanted, 4, stores, persist, {});
    EXPECT_TRUE(pending.autoGenerate);
    EXPECT_EQ(modeSaves, (std::vector<std::pair<std::string, std::int64_t>>{{"auto", 4}}));
    ASSERT_EQ(persisted.size(), 1u);

    // The settings cannot be stored: the previous mode goes back with the revision just answered.
    modeSaves.clear();
    EXPECT_THROW(saveAddItemAccessionSettings(manual, wanted, 4, stores,
                                              [](const EntryAccessionSettings&) { throw std::runtime_error("disk"); }, {}),
                 std::runtime_error);
    EXPECT_EQ(modeSaves, (std::vector<std::pair<std::string, std::int64_t>>{{"auto", 4}, {"manual", 5}}));

    // The same mode saves no mode.
    modeSaves.clear();
    saveAddItemAccessionSettings(wanted, wanted.copyWith({.prefix = "NEW"}), 4, stores, persist, {});
    EXPECT_TRUE(modeSaves.empty());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
