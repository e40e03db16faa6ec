#include "features/collection_manager/domain/material_field_normalizers.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/domain/collection/material_copy_field_profiles.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;

Strings keysOf(const Json& list) {
    Strings keys;
    for (const auto& field : list) keys.push_back(field.value("key", std::string("?")));
    return keys;
}

const Json& fieldOf(const Json& list, const std::string& key) {
    for (const auto& field : list) {
        if (field.is_object() && field["key"] == key) return field;
    }
    throw std::runtime_error("no field " + key);
}

TEST(MaterialFieldNormalizersTest, DataFieldsGetDepartmentPagesAndSerialIdentifiers) {
    const Json newspaper = normalizeBuiltInDataFields("newspaper", nullptr);
    EXPECT_EQ(keysOf(newspaper["basic"]), (Strings{"department", "numberOfPages", "language", "rniPrgi", "oclc"}));
    std::vector<int> orders;
    for (const auto& field : newspaper["basic"]) orders.push_back(field["order"].get<int>());
    EXPECT_EQ(orders, (std::vector<int>{1, 2, 3, 6, 7}));
    EXPECT_EQ(keysOf(normalizeBuiltInDataFields("book", nullptr)["basic"]), (Strings{"department", "numberOfPages"}));
    EXPECT_EQ(keysOf(normalizeBuiltInDataFields("map", nullptr)["basic"]), Strings{"department"});

    const Json magazine = normalizeBuiltInDataFields(
        "magazine", Json::parse(R"({"basic": [{"key": "title"}, {"key": "issn"}, {"key": "subject"}],
                                    "custom": "kept", "extra": [1]})"));
    EXPECT_EQ(keysOf(magazine["basic"]), (Strings{"title", "language", "issn", "rniPrgi", "oclc", "subject",
                                                  "department", "numberOfPages"}));
    EXPECT_EQ(magazine["custom"], "kept");
    EXPECT_EQ(magazine["extra"], Json::parse("[1]"));
}

TEST(MaterialFieldNormalizersTest, AssetTypesLoseCategoryFieldsOthersKeepThem) {
    const Json saved = Json::parse(R"({"basic": [{"key": "Category"}, {"key": "department"}],
                                       "custom": [{"key": "category"}, "x"]})");
    const Json equipment = normalizeBuiltInDataFields("equipment", saved);
    EXPECT_EQ(keysOf(equipment["basic"]), Strings{"department"});
    EXPECT_EQ(equipment["custom"].dump(), R"(["x"])");
    EXPECT_EQ(keysOf(normalizeBuiltInDataFields("book", saved)["basic"]),
              (Strings{"Category", "department", "numberOfPages"}));
    EXPECT_EQ(saved["basic"].size(), 2u);  // the input is untouched
}

TEST(MaterialFieldNormalizersTest, DigitalAndSerialCopySetsAreRebuiltFromTheBuiltInWithSavedSettings) {
    EXPECT_EQ(normalizeBuiltInCopyFieldOrder("audio", nullptr),
              defaultMaterialTypeCopyFields("Non-periodical", "Digital", "audio"));
    EXPECT_TRUE(normalizeBuiltInCopyFieldOrder("book", nullptr).is_null());
    EXPECT_TRUE(normalizeBuiltInCopyFieldOrder("map", nullptr).is_null());

    const Json video = normalizeBuiltInCopyFieldOrder(
        "video", Json::parse(R"({"standard": [{"key": "chooseFile", "visible": false, "label": "Mine",
                                               "accept": ".exe"}]})"));
    EXPECT_EQ(fieldOf(video["standard"], "chooseFile")["visible"], false);
    EXPECT_EQ(fieldOf(video["standard"], "chooseFile")["label"], "Choose File");
    EXPECT_EQ(fieldOf(video["standard"], "chooseFile")["accept"], ".mp4,.mkv,.webm");

    // Locked columns are forced visible and required.
    const Json journal = normalizeBuiltInCopyFieldOrder(
        "journal", Json::parse(R"({"standard": [{"key": "shelfLocation", "required": false, "visible": false},
                                                 {"key": "vendor", "visible": "true", "options": ["A"]},
                                                 {"key": "remarks", "defaultValue": null}]})"));
    EXPECT_EQ(fieldOf(journal["standard"], "shelfLocation")["required"], true);
    EXPECT_EQ(fieldOf(journal["standard"], "shelfLocation")["visible"], true);
    EXPECT_EQ(fieldOf(journal["standard"], "vendor")["visible"], false);
    EXPECT_EQ(fieldOf(journal["standard"], "vendor")["options"], Json::parse(R"(["A"])"));
    EXPECT_TRUE(fieldOf(journal["standard"], "remarks")["defaultValue"].is_null());
    EXPECT_EQ(fieldOf(journal["standard"], "issueNumber")["visible"], true);  // no saved column: built-in

    const Json magazine = normalizeBuiltInCopyFieldOrder(
        "magazine", Json::parse(R"({"standard": [{"key": "legacyColumn"}], "custom": [{"key": "mine"}]})"));
    EXPECT_EQ(keysOf(magazine["standard"]), keysOf(defaultMaterialTypeCopyFields("Periodical", "Serial",
                                                                                 "magazine")["standard"]));
    EXPECT_EQ(magazine["custom"].dump(), R"([{"key":"mine"}])");
}

TEST(MaterialFieldNormalizersTest, BookCopySetGetsIdentifiersFirstAndPagesLast) {
    const Json saved = Json::parse(R"({"standard": [{"key": "vendor", "order": 4}, {"key": "accessionNumber", "order": 5},
                                                     {"key": "shelfLocation", "order": 9, "required": false},
                                                     {"key": "barcode", "order": 1}, "junk"],
                                       "custom": [{"key": "c"}]})");
    const Json book = normalizeBuiltInCopyFieldOrder("book", saved);
    EXPECT_EQ(keysOf(book["standard"]), (Strings{"accessionNumber", "shelfLocation", "barcode", "vendor",
                                                 "numberOfPages"}));
    EXPECT_EQ(fieldOf(book["standard"], "numberOfPages")["order"], 5);
    EXPECT_EQ(fieldOf(book["standard"], "shelfLocation")["required"], false);
    EXPECT_EQ(book["custom"], saved["custom"]);
    EXPECT_EQ(keysOf(normalizeBuiltInCopyFieldOrder("rare_book", saved)["standard"]),
              (Strings{"accessionNumber", "shelfLocation", "barcode", "vendor"}));
    EXPECT_EQ(normalizeBuiltInCopyFieldOrder("map", saved), saved);
}

TEST(MaterialFieldNormalizersTest, SavedBooleansCountOnlyTheBooleanTrue) {
    const Json saved = Json::parse(R"({"a": "true", "b": null, "c": true})");
    EXPECT_FALSE(resolveSavedFieldBoolean(saved, "a", true));
    EXPECT_FALSE(resolveSavedFieldBoolean(saved, "b", true));
    EXPECT_TRUE(resolveSavedFieldBoolean(saved, "c", false));
    EXPECT_TRUE(resolveSavedFieldBoolean(saved, "missing", true));
    EXPECT_FALSE(resolveSavedFieldBoolean(nullptr, "missing", "true"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
