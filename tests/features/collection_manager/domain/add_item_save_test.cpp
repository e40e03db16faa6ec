#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/add_item_dialog_texts.h"
#include "features/collection_manager/domain/add_item_donation.h"
#include "features/collection_manager/domain/add_item_save.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

CollectionMaterialTypePreset saveTestType(const std::string& key, const std::string& nature) {
    return CollectionMaterialTypePreset::fromJson(Json{{"key", key}, {"name", key}, {"nature", nature}, {"format", "Print"}});
}

}  // namespace

// A book with three copies sends its keys in the fixed order, its rows as entered and the libraries
// the rows name, in the order of the offered libraries.
TEST(AddItemSaveTest, BookWithThreeCopiesBuildsThePayloadInKeyOrder) {
    EntrySections sections;
    AddItemSaveRequest request{
        .type = saveTestType("book", "Physical"),
        .typeName = "Book",
        .sections = &sections,
        .values = Json::parse(R"({"copyCount": 3, "dataFields": {"basic": {"title": "Dune"}},
            "copyFields": {"standard": {"status": "Available"}},
            "copyRows": [{"libraryId": "L2", "accessionNumber": "A1"}, {"accessionNumber": "A2"}, "junk",
                         {"libraryId": "L2", "accessionNumber": "A3"}]})"),
        .libraries = {{"L1", "Main"}, {"L2", "Branch"}, {"L3", " "}},
        .defaultLibraryId = "L1"};
    const Json payload = buildAddItemPayload(request);
    std::vector<std::string> keys;
    for (const auto& [key, value] : payload.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"materialTypeKey", "materialTypeName", "copyCount", "libraryIds",
                                              "libraryNames", "dataFields", "copyFields", "copyRows",
                                              "accessionSettings", "barcodeSettings"}));
    EXPECT_EQ(payload["copyCount"], 3);
    EXPECT_EQ(payload["libraryIds"], Json::parse(R"(["L2", "L1"])"));
    EXPECT_EQ(payload["libraryNames"], Json::parse(R"(["Main", "Branch"])"));
    EXPECT_EQ(payload["copyFields"]["standard"], Json::parse(R"({"libraryId": "L2", "accessionNumber": "A1"})"));
    EXPECT_EQ(payload["dataFields"]["basic"]["title"], "Dune");
}

// A digital item always sends one copy: the shared values over the default library; with no
// library anywhere there is nothing to save into.
TEST(AddItemSaveTest, DigitalItemSendsOneCopyAndNoLibraryStopsTheSave) {
    EntrySections sections;
    AddItemSaveRequest request{.type = saveTestType("ebook", "Digital"), .typeName = "E-book", .sections = &sections,
                               .values = Json::parse(R"({"copyCount": 1, "copyFields": {"standard": {"url": "x"}},
                                   "copyRows": [{"a": 1}, {"b": 2}]})"),
                               .defaultLibraryId = "L1"};
    const Json payload = buildAddItemPayload(request);
    EXPECT_EQ(payload["copyRows"], Json::parse(R"([{"libraryId": "L1", "url": "x"}])"));
    EXPECT_EQ(payload["copyCount"], 1);
    request.defaultLibraryId.clear();
    request.type = saveTestType("book", "Physical");
    EXPECT_TRUE(addItemLibraryIds(request).empty());
}

TEST(AddItemSaveTest, ImageBytesBecomeADataUrlUnlessOneIsGiven) {
    const Json png = Json::binary({0x89, 'P', 'N', 'G'});
    Json values = {{"cover", {{"bytes", png}, {"extension", "PNG"}}}};
    Json clean = sanitizeItemValuesForSave(values);
    EXPECT_EQ(clean["cover"], Json::parse(R"({"extension": "PNG", "dataUrl": "data:image/png;base64,iVBORw=="})"));
    values["cover"]["dataUrl"] = "data:image/jpeg;base64,AAAA";
    clean = sanitizeItemValuesForSave(values);
    EXPECT_EQ(clean["cover"]["dataUrl"], "data:image/jpeg;base64,AAAA");
    EXPECT_FALSE(clean["cover"].contains("bytes"));
    EXPECT_EQ(entryImageMimeType("webp"), "image/webp");
    EXPECT_EQ(entryImageMimeType(""), "image/jpeg");
}

TEST(AddItemSaveTest, FailureMessagesNeverShowTechnicalText) {
    const AddItemDialogTexts& texts = addItemDialogTextsEnglish();
    const std::string generic(texts.saveFailedUnexpectedly);
    const std::string inUse(texts.accessionInUse);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Unable to save collection item.", generic},
        {"Exception: The library is closed.", "The library is closed."},
        {"Bad state:   Choose a library.  ", "Choose a library."},
        {"SQLSTATE[23000]: Integrity constraint violation", generic},
        {"near INSERT INTO collection_items", generic},
        {"Duplicate entry 'A1' for key accession_number", inUse},
        {"   ", generic},
    };
    for (const auto& [error, shown] : cases) EXPECT_EQ(collectionSaveFailureMessage(error, texts), shown) << error;
}

// A donation fills the shared copy values and one row per copy; one save takes at most 999 copies,
// so a larger quantity opens with 999.
TEST(AddItemDonationTest, DonationFillsCopiesAndClampsTheQuantity) {
    const Json donation = Json::parse(R"({"item_type": " Book ", "quantity": 3, "party_name": "Rahman Trust",
        "description": "Boxed set", "notes": "  ", "item_title": "Dune"})");
    EXPECT_EQ(donationItemType(donation), "book");
    const Json values = applyDonationToValues(Json::parse(R"({"copyFields": {"standard": {"libraryId": "L1"}}})"), donation);
    EXPECT_EQ(values["copyCount"], 3);
    ASSERT_EQ(values["copyRows"].size(), 3u);
    EXPECT_EQ(values["copyRows"][2], Json::parse(R"({"libraryId": "L1", "acquisitionSource": "Donation",
        "vendor": "Rahman Trust", "remarks": "Boxed set"})"));
    EXPECT_EQ(values["dataFields"]["basic"]["title"], "Dune");
    const std::vector<std::pair<Json, long long>> quantities = {
        {"12000", 999}, {Json(), 1}, {"many", 1}, {-4, 1}, {"7", 7}};
    for (const auto& [quantity, copies] : quantities) {
        EXPECT_EQ(donationCopyCount(Json{{"quantity", quantity}}), copies) << quantity.dump();
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
