#include "features/circulation_manager/domain/replacement_copy_fields.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

const Json* findDefinition(const std::vector<Json>& fields, const std::string& key) {
    const auto found = std::find_if(fields.begin(), fields.end(), [&](const Json& d) { return d["key"] == key; });
    return found == fields.end() ? nullptr : &*found;
}

}  // namespace

TEST(ReplacementCopyFieldsTest, DefinitionsComeFromTheMaterialTypeWithSavedOnesLaidOver) {
    const auto book = replacementCopyFields(Json::parse(R"({"materialType": "Book"})"));
    ASSERT_FALSE(book.empty());
    EXPECT_EQ(book.front()["key"], "accessionNumber");
    EXPECT_TRUE(findDefinition(book, "status"));
    EXPECT_TRUE(findDefinition(book, "numberOfPages"));

    const auto custom = replacementCopyFields(Json::parse(R"({"materialType": "zine_box"})"));
    EXPECT_TRUE(findDefinition(custom, "vendor"));
    EXPECT_FALSE(findDefinition(custom, "rfidUid"));  // hidden in the physical profile

    const auto saved = replacementCopyFields(Json::parse(
        R"({"materialType": "zine_box", "replacementCopyFieldDefinitions": {"standard": [{"key": "vendor", "required": true}]}})"));
    const Json* vendor = findDefinition(saved, "vendor");
    ASSERT_TRUE(vendor);
    EXPECT_EQ((*vendor)["required"], true);
    EXPECT_EQ((*vendor)["label"], (*findDefinition(custom, "vendor"))["label"]);
    EXPECT_EQ((*vendor)["order"], (*findDefinition(custom, "vendor"))["order"]);
}

TEST(ReplacementCopyFieldsTest, AllHiddenFallsBackToTheSixFieldsWithARequiredStatus) {
    Json hidden = Json::array();
    for (const char* key : {"accessionNumber", "barcode", "rfidUid", "language", "shelfLocation", "acquisitionDate",
                            "acquisitionSource", "purchasePrice", "vendor", "condition", "status",
                            "lendingRestriction", "remarks", "numberOfPages"}) {
        hidden.push_back(Json{{"key", key}, {"visible", false}});
    }
    const auto fields = replacementCopyFields(
        Json{{"materialType", "zine_box"}, {"replacementCopyFieldDefinitions", {{"standard", hidden}}}});
    ASSERT_EQ(fields.size(), 6u);
    EXPECT_EQ(fields.back()["key"], "status");
    EXPECT_EQ(fields.back()["required"], true);
    const auto options = replacementFieldOptions(fields.back());
    ASSERT_EQ(options.size(), 8u);
    EXPECT_EQ(options.front().first, "Available");
}

TEST(ReplacementCopyFieldsTest, OptionsLabelsAndPayload) {
    const auto options = replacementFieldOptions(Json::parse(
        R"({"key": "licence", "options": [{"code": "MU", "name": "Multi User"}, " ", {"label": "x"}, "Single"]})"));
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0], (std::pair<std::string, std::string>{"MU", "Multi User"}));
    EXPECT_EQ(options[1], (std::pair<std::string, std::string>{"Single", "Single"}));
    EXPECT_EQ(copyFieldLabel("shelfMark"), "Shelf Mark");
    EXPECT_EQ(copyFieldLabel("lending_restriction"), "Lending Restriction");
    EXPECT_EQ(copyFieldLabel("isbn13Code"), "Isbn13 Code");

    const Json row = Json::parse(R"({"libraryId": "L1", "replacementCopyTemplate":
        {"shelfLocation": "A-1", "status": "available", "purchasePrice": 250, "libraryId": "L0"}})");
    const Json copyTemplate = replacementCopyTemplate(row);
    EXPECT_EQ(copyTemplate["libraryId"], "L1");
    const auto fields = replacementCopyFields(row);
    auto values = initialReplacementCopyValues(fields, copyTemplate);
    EXPECT_EQ(values.texts["purchasePrice"], "250");
    const Json fixed{{"accessionNumber", " ACC-9 "}, {"shelfLocation", "A-1"}};
    EXPECT_TRUE(replacementCopyRequiredFieldsComplete(fields, fixed, values));
    EXPECT_FALSE(replacementCopyRequiredFieldsComplete(fields, Json{{"accessionNumber", "  "}}, values));
    const Json copy = buildReplacementCopyPayload(copyTemplate, fixed, replacementCopyOtherValues(values));
    EXPECT_TRUE(copy["copyId"].is_null());
    EXPECT_TRUE(copy["copyUuid"].is_null());
    EXPECT_EQ(copy["accessionNumber"], "ACC-9");
    EXPECT_EQ(copy["shelfLocation"], "A-1");
    EXPECT_EQ(copy["purchasePrice"], "250");
    EXPECT_EQ(copy["libraryId"], "L1");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
