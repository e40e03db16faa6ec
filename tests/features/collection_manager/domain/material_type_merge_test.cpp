#include "features/collection_manager/domain/material_type_merge.h"

#include <gtest/gtest.h>

#include "support/golden_json.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;

CollectionMaterialTypePreset saved(const char* json) { return CollectionMaterialTypePreset::fromJson(Json::parse(json)); }

Strings keysOf(const std::vector<CollectionMaterialTypePreset>& types) {
    Strings keys;
    for (const auto& type : types) keys.push_back(type.key);
    return keys;
}

const CollectionMaterialTypePreset& typeOf(const std::vector<CollectionMaterialTypePreset>& types,
                                           const std::string& key) {
    for (const auto& type : types) {
        if (type.key == key) return type;
    }
    throw std::runtime_error("no type " + key);
}

TEST(MaterialTypeMergeTest, MergedListMatchesTheGoldenFile) {
    const std::vector<CollectionMaterialTypePreset> savedTypes = {
        saved(R"({"id": "s1", "key": "book", "name": "My Book", "workflow": "Shelf first",
                  "copyFields": {"standard": [{"key": "barcode", "order": 7}]}})"),
        saved(R"({"id": "s2", "key": "lab_kit", "name": "Lab Kit", "nature": "Asset"})"),
        saved(R"({"id": "s3", "key": "journal", "name": "J", "dataFields": {"basic": []}})"),
    };
    Json golden = Json::array();
    for (const auto& type : mergeCollectionMaterialTypes(savedTypes)) {
        Json entry = type.toJson();
        entry["protectedPreset"] = type.protectedPreset;
        golden.push_back(entry);
    }
    testing::expectMatchesGolden("material_types/merged.json", golden);
}

TEST(MaterialTypeMergeTest, BuiltInsWithoutOverridesCarryOnlyTheNormalisedCopySets) {
    const auto merged = mergeCollectionMaterialTypes({});
    ASSERT_EQ(merged.size(), 23u);
    for (size_t i = 0; i < merged.size(); ++i) {
        const auto& type = merged[i];
        EXPECT_EQ(type.key, builtInCollectionMaterialTypes()[i].key);
        EXPECT_FALSE(type.protectedPreset);
        const bool digitalOrSerial = type.nature == "Serial" || type.key == "ebook" || type.key == "audiobook" ||
                                     type.key == "audio" || type.key == "video";
        EXPECT_EQ(static_cast<bool>(type.copyFields), digitalOrSerial) << type.key;
        EXPECT_FALSE(type.dataFields) << type.key;
    }
}

TEST(MaterialTypeMergeTest, SavedOverridesKeepTheBuiltInsIdentity) {
    const auto merged = mergeCollectionMaterialTypes({
        saved(R"({"id": "1", "key": "book", "name": "Renamed", "nature": "Digital", "identifiers": "ISBN"})"),
        saved(R"({"id": "2", "key": "book", "name": "Later"})"),
        saved(R"({"id": "3", "key": "custom", "name": "Mine"})"),
        saved(R"({"id": "4", "key": "own", "name": "A"})"),
        saved(R"({"id": "5", "key": "own", "name": "B"})"),
    });
    EXPECT_EQ(merged.size(), 25u);
    const auto& book = typeOf(merged, "book");
    EXPECT_EQ(book.id, "2");  // the later one wins
    EXPECT_EQ(book.name, "Book");
    EXPECT_EQ(book.nature, "Physical");
    EXPECT_EQ(book.identifiers, "Accession, Barcode/QR");
    EXPECT_TRUE(book.protectedPreset);
    EXPECT_FALSE(book.userDefined);
    EXPECT_FALSE(book.dataFields);
    EXPECT_EQ(typeOf(merged, "custom").id, "3");
    EXPECT_EQ(merged[23].name, "A");
    EXPECT_EQ(merged[24].name, "B");
}

TEST(MaterialTypeMergeTest, ActiveTypesKeepMergedOrder) {
    EXPECT_EQ(keysOf(activeCollectionMaterialTypes({}, {"journal", "book", "nothing"})), (Strings{"book", "journal"}));
    EXPECT_TRUE(activeCollectionMaterialTypes({}, {}).empty());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
