#include "features/collection_manager/domain/catalog_edit_values.h"

#include <gtest/gtest.h>

#include "features/collection_manager/domain/add_item_dialog_texts.h"
#include "features/collection_manager/domain/add_item_save.h"
#include "features/collection_manager/domain/session_collection_row.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

TEST(CatalogEditValuesTest, FingerprintIgnoresBlanksAndKeyOrderButNotTypes) {
    const Json base = Json::parse(R"({"dataFields": {"basic": {"title": "Dune", "edition": "5",
        "coverImage": {"name": "c.jpg", "url": "https://x/c.jpg"}, "tags": ["a", "b"]}}})");
    struct Case {
        const char* name;
        const char* json;
        bool same;
    };
    const std::vector<Case> cases = {
        {"blanks around the title", R"({"dataFields": {"basic": {"title": "  Dune \n", "edition": "5",
            "coverImage": {"name": "c.jpg", "url": "https://x/c.jpg"}, "tags": ["a", "b"]}}})", true},
        {"key order inside the image map", R"({"dataFields": {"basic": {"title": "Dune", "edition": "5",
            "coverImage": {"url": "https://x/c.jpg", "name": "c.jpg"}, "tags": ["a", "b"]}}})", true},
        {"key order of the group", R"({"dataFields": {"basic": {"tags": [" a", "b "], "edition": "5",
            "coverImage": {"name": "c.jpg", "url": "https://x/c.jpg"}, "title": "Dune"}}})", true},
        {"the number 5 for the text \"5\"", R"({"dataFields": {"basic": {"title": "Dune", "edition": 5,
            "coverImage": {"name": "c.jpg", "url": "https://x/c.jpg"}, "tags": ["a", "b"]}}})", false},
        {"another title", R"({"dataFields": {"basic": {"title": "Dune II", "edition": "5",
            "coverImage": {"name": "c.jpg", "url": "https://x/c.jpg"}, "tags": ["a", "b"]}}})", false},
        {"list order", R"({"dataFields": {"basic": {"title": "Dune", "edition": "5",
            "coverImage": {"name": "c.jpg", "url": "https://x/c.jpg"}, "tags": ["b", "a"]}}})", false},
        {"null instead of the text", R"({"dataFields": {"basic": {"title": "Dune", "edition": null,
            "coverImage": {"name": "c.jpg", "url": "https://x/c.jpg"}, "tags": ["a", "b"]}}})", false},
    };
    const std::string baseline = catalogEditFingerprint(base);
    for (const auto& c : cases) {
        EXPECT_EQ(catalogEditFingerprint(Json::parse(c.json)) == baseline, c.same) << c.name;
    }
    EXPECT_EQ(catalogEditStableJson(Json::parse(R"({"b": " x ", "a": [true, 1.5, null]})")).dump(),
              R"({"a":[true,1.5,null],"b":"x"})");
}

EntrySections catalogEditSchema() {
    EntrySections schema;
    schema.sections.push_back(
        {"basic",
         {Json{{"key", "title"}, {"label", "Title"}, {"required", true}},
          Json{{"key", "coverImage"}, {"type", "Image"}},
          Json{{"key", "reference"}, {"type", "Checkbox"}},
          Json{{"key", "series"}, {"required", true}}}});
    schema.sections.push_back({"category", {Json{{"key", "category"}, {"label", "Category"}}}});
    return schema;
}

TEST(CatalogEditValuesTest, OpeningValuesFromTheStoredRecord) {
    SessionCollectionRow row;
    row.title = "Row title";
    row.imageUrl = " https://covers.example/1.jpg ";
    row.dataFields = Json::parse(R"({"basic": {"series": "S", "title": null, "dropped": "x"},
                                     "category": "  Fiction ", "extra": {"a": 1}})");
    const Json values = catalogEditValues(row, catalogEditSchema());
    EXPECT_EQ(values, Json::parse(R"({"dataFields": {
        "basic": {"title": "Row title", "coverImage": "https://covers.example/1.jpg", "reference": false, "series": "S"},
        "category": {"category": "Fiction"}}})"));
    // A blank bare category and a list give empty groups.
    EXPECT_EQ(catalogEditSectionValues("  ", "category"), Json::object());
    EXPECT_EQ(catalogEditSectionValues("Fiction", "basic"), Json::object());
}

TEST(CatalogEditValuesTest, RequiredFieldsAndMaterialType) {
    const Json values = Json::parse(R"({"dataFields": {"basic": {"title": "   ", "series": ["", " "]}}})");
    EXPECT_EQ(missingRequiredCatalogFields(catalogEditSchema(), values), (std::vector<std::string>{"Title", "series"}));
    EXPECT_TRUE(missingRequiredCatalogFields(catalogEditSchema(),
                                             Json::parse(R"({"dataFields": {"basic": {"title": "A", "series": 0}}})"))
                    .empty());

    SessionCollectionRow row;
    row.typeKey = "thesis";
    row.type = "Map";
    CollectionMaterialTypePreset map;
    map.key = "map";
    map.name = "Map";
    CollectionMaterialTypePreset other;
    other.key = "other";
    EXPECT_EQ(catalogEditMaterialType(row, {other, map}).key, "map");
    row.type = "Unknown";
    EXPECT_EQ(catalogEditMaterialType(row, {other, map}).key, "other");
    EXPECT_EQ(catalogEditMaterialType(row, {}).key, "book");
}

TEST(CatalogEditValuesTest, CoverFieldAndHttpsOnlyCoverValues) {
    EXPECT_EQ(catalogEditImageFieldKey(Json{{"itemImage", nullptr}, {"primaryImage", ""}}), "itemImage");
    EXPECT_EQ(catalogEditImageFieldKey(Json{{"title", "x"}}), std::nullopt);
    EXPECT_TRUE(catalogEditHasImage(Json{{"name", " "}, {"url", "https://a/b.jpg"}}));
    EXPECT_FALSE(catalogEditHasImage(Json{{"name", " "}, {"url", ""}}));
    EXPECT_FALSE(catalogEditHasImage("  "));
    EXPECT_EQ(catalogEditCoverValue(" https://covers.example/1.jpg "),
              Json::parse(R"({"name": "catalog-cover.jpg", "url": "https://covers.example/1.jpg",
                              "source": "catalog-discovery"})"));
    for (const char* refused : {"http://covers.example/1.jpg", "file:///etc/passwd", "javascript:x", "https://", ""}) {
        EXPECT_TRUE(catalogEditCoverValue(refused).is_null()) << refused;
    }
}

TEST(CatalogEditValuesTest, FailureTextsLoseTechnicalDetail) {
    EXPECT_EQ(plainCollectionFailureText("Exception: Collection item not found."), "Collection item not found.");
    for (const char* technical : {"SQLSTATE[23000]: constraint", "near SELECT id FROM collection_items",
                                  "boom\n#0 main.cpp", "  ", "Unable to save collection item."}) {
        EXPECT_EQ(plainCollectionFailureText(technical), std::nullopt) << technical;
    }
    EXPECT_EQ(collectionSaveFailureMessage("SQLSTATE x", addItemDialogTextsEnglish()),
              addItemDialogTextsEnglish().saveFailedUnexpectedly);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
