#include "core/domain/collection/collection_material_type_preset.h"

#include <gtest/gtest.h>

#include "features/collection_manager/domain/material_config_defaults.h"
#include "support/golden_json.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;

CollectionMaterialTypePreset read(const char* json) { return CollectionMaterialTypePreset::fromJson(Json::parse(json)); }

TEST(CollectionMaterialTypePresetTest, BuiltInsKeysAndNatureOptionsMatchTheGoldenFile) {
    Json golden = Json::object();
    Json types = Json::array();
    for (const auto& type : builtInCollectionMaterialTypes()) types.push_back(type.toJson());
    golden["builtIns"] = types;
    golden["defaultCatalogingMaterialTypeKeys"] = defaultCatalogingMaterialTypeKeys();
    golden["collectionMaterialNatureOptions"] = collectionMaterialNatureOptions();
    testing::expectMatchesGolden("material_types/built_ins.json", golden);

    EXPECT_EQ(builtInCollectionMaterialTypes().size(), 23u);
    EXPECT_EQ(defaultCatalogingMaterialTypeKeys().size(), 12u);
    EXPECT_EQ(collectionMaterialNatureOptions().size(), 10u);
    for (const auto& type : builtInCollectionMaterialTypes()) {
        EXPECT_FALSE(type.userDefined || type.protectedPreset || type.id || type.dataFields || type.copyFields)
            << type.key;
        EXPECT_EQ(type.isPeriodical(), type.nature == "Serial") << type.key;
    }
}

TEST(CollectionMaterialTypePresetTest, FromJsonFallsBackOnMissingBlankAndWronglyTypedEntries) {
    const auto bare = read(R"({"key": "  book ", "nature": "   ", "behavior": "Labels", "fieldGroups": "x"})");
    EXPECT_EQ(bare.key, "book");
    EXPECT_EQ(bare.name, "");
    EXPECT_EQ(bare.nature, "Physical");
    EXPECT_EQ(bare.format, "Print");
    EXPECT_EQ(bare.identifiers, "Accession, Barcode/QR");
    EXPECT_EQ(bare.workflow, "Catalog record with item copies");
    EXPECT_EQ(bare.behavior, (Strings{"Copies", "Labels"}));
    EXPECT_TRUE(bare.fieldGroups.empty());
    EXPECT_FALSE(bare.id || bare.description || bare.iconKey || bare.storedRecordFlow || bare.dataFields);
    EXPECT_TRUE(bare.userDefined);
    EXPECT_FALSE(bare.showByDefault || bare.protectedPreset);

    EXPECT_EQ(read(R"({"behavior": ["  ", ""]})").behavior, (Strings{"Copies", "Labels"}));
    EXPECT_EQ(read(R"({"behavior": [" Labels ", "", "  "]})").behavior, (Strings{"Labels"}));
    EXPECT_EQ(read(R"({"id": 42})").id, "42");
    EXPECT_EQ(read(R"({"id": " x "})").id, " x ");
    // Non-object configurations read as absent; objects are copied.
    const auto configured = read(R"({"dataFields": [], "copyFields": {"standard": []}, "advancedConfig": "x"})");
    EXPECT_FALSE(configured.dataFields);
    ASSERT_TRUE(configured.copyFields);
    EXPECT_EQ(configured.copyFields->dump(), R"({"standard":[]})");
    EXPECT_FALSE(configured.advancedConfig);
}

TEST(CollectionMaterialTypePresetTest, ToJsonWritesEffectiveGroupsAndRecordFlowAndReadsBackAsUserDefined) {
    const auto archive = read(R"({"key": "box", "name": "Box", "nature": "Archive", "fieldGroups": []})");
    EXPECT_TRUE(archive.fieldGroups.empty());
    EXPECT_EQ(archive.effectiveFieldGroups(), (Strings{"bibliographic", "physical", "preservation"}));
    EXPECT_EQ(archive.toJson().dump(),
              R"({"key":"box","name":"Box","nature":"Archive","format":"Print","identifiers":"Accession, Barcode/QR",)"
              R"("workflow":"Catalog record with item copies","behavior":["Copies","Labels"],)"
              R"("fieldGroups":["bibliographic","physical","preservation"],"showByDefault":false,)"
              R"("recordFlow":"Non-periodical","userDefined":true})");

    const auto book = builtInCollectionMaterialTypes().front();
    const auto reread = CollectionMaterialTypePreset::fromJson(book.toJson());
    EXPECT_TRUE(reread.userDefined);
    EXPECT_FALSE(reread.showByDefault);
    EXPECT_EQ(reread.storedRecordFlow, "Non-periodical");
}

TEST(CollectionMaterialTypePresetTest, RecordFlowAndPeriodicalFollowTheStoredFlowOrTheExactNature) {
    const auto physicalPeriodical = read(R"({"nature": "Physical", "recordFlow": "Periodical"})");
    EXPECT_EQ(physicalPeriodical.recordFlow(), "Periodical");
    EXPECT_TRUE(physicalPeriodical.isPeriodical());
    EXPECT_EQ(physicalPeriodical.effectiveFieldGroups(), (Strings{"bibliographic", "periodical", "physical"}));

    const auto serialNonPeriodical = read(R"({"nature": "Serial", "recordFlow": "Non-periodical"})");
    EXPECT_EQ(serialNonPeriodical.recordFlow(), "Non-periodical");
    EXPECT_TRUE(serialNonPeriodical.isPeriodical());
    EXPECT_EQ(serialNonPeriodical.effectiveFieldGroups()[1], "periodical");

    EXPECT_FALSE(read(R"({"nature": "serial"})").isPeriodical());
    EXPECT_EQ(defaultMaterialTypeFieldGroups("Non-periodical", "Digital"), (Strings{"bibliographic", "digital"}));
}

TEST(CollectionMaterialTypePresetTest, CopyWithReplacesOnlyGivenFields) {
    const auto original = read(R"({"key": "k", "name": "N", "description": "old", "dataFields": {"basic": []}})");
    const auto same = original.copyWith({});
    EXPECT_EQ(same.toJson(), original.toJson());
    EXPECT_EQ(same.dataFields, original.dataFields);  // shared, not copied

    CollectionMaterialTypePreset::Changes changes;
    changes.workflow = "w";
    changes.protectedPreset = true;
    const auto changed = original.copyWith(changes);
    EXPECT_EQ(changed.description, "old");
    EXPECT_EQ(changed.workflow, "w");
    EXPECT_TRUE(changed.protectedPreset);
    EXPECT_EQ(changed.key, "k");
}

TEST(MaterialConfigDefaultsTest, AdvancedAndCatalogingDefaultsFollowExactFlowAndNature) {
    Json golden = Json::object();
    for (const auto& type : builtInCollectionMaterialTypes()) {
        golden[type.key] = defaultMaterialTypeAdvancedConfig(type.recordFlow(), type.nature);
    }
    golden["cataloging"] = defaultMaterialTypeCatalogingConfig();
    testing::expectMatchesGolden("material_types/config_defaults.json", golden);

    EXPECT_EQ(defaultMaterialTypeAdvancedConfig("Non-periodical", "Serial")["accessionPattern"], "ACC-{0000}");
    EXPECT_EQ(defaultMaterialTypeAdvancedConfig("periodical", "Physical")["accessionPattern"], "ACC-{0000}");
    EXPECT_EQ(defaultMaterialTypeAdvancedConfig("Periodical", "Physical")["accessionPattern"], "SER-{0000}");
    EXPECT_EQ(defaultMaterialTypeAdvancedConfig("Non-periodical", "asset")["classificationEnabled"], true);
    EXPECT_EQ(defaultMaterialTypeAdvancedConfig("Non-periodical", "Media")["classificationEnabled"], false);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
