#include <gtest/gtest.h>

#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/material_config_defaults.h"
#include "features/collection_manager/domain/material_type_configuration_fields.h"
#include "features/collection_manager/domain/material_type_configuration_settings.h"
#include "support/golden_json.h"

#include "support/material_type_test_values.h"
namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;
namespace mc = material_config;




Json bookData(const Json& saved) { return mc::normalizeDataFields(saved, "Non-periodical", "Physical", "book"); }
Json bookCopies(const Json& saved) { return mc::normalizeCopyFields(saved, "Non-periodical", "Physical", "book"); }

}  // namespace

TEST(MaterialTypeConfigurationFieldsTest, EveryBuiltInNormalisesToTheGoldenConfiguration) {
    Json golden = Json::object();
    for (const auto& type : builtInCollectionMaterialTypes()) {
        const std::string flow = type.recordFlow();
        Json entry = Json::object();
        entry["dataFields"] = mc::normalizeDataFields(nullptr, flow, type.nature, type.key);
        entry["copyFields"] = mc::normalizeCopyFields(nullptr, flow, type.nature, type.key);
        entry["categoryConfig"] = mc::normalizeCategoryConfig(nullptr, type.key);
        entry["catalogingConfig"] = mc::normalizeCatalogingConfig(nullptr);
        entry["advancedConfig"] = mc::normalizeAdvancedConfig(nullptr, flow, type.nature);
        golden[type.key] = std::move(entry);
    }
    testing::expectMatchesGolden("material_types/normalized_configurations.json", golden);
}

TEST(MaterialTypeConfigurationFieldsTest, NormalisingTwiceChangesNothing) {
    for (const auto& type : builtInCollectionMaterialTypes()) {
        const std::string flow = type.recordFlow();
        const Json once = mc::normalizeDataFields(nullptr, flow, type.nature, type.key);
        EXPECT_EQ(mc::normalizeDataFields(once, flow, type.nature, type.key).dump(), once.dump()) << type.key;
        const Json copies = mc::normalizeCopyFields(nullptr, flow, type.nature, type.key);
        EXPECT_EQ(mc::normalizeCopyFields(copies, flow, type.nature, type.key).dump(), copies.dump()) << type.key;
    }
}

TEST(MaterialTypeConfigurationFieldsTest, FieldMapsHoldTheCanonicalKeysInOrder) {
    const Json field = mc::normalizeFieldMap(
        Json{{"label", " Shelf mark "}, {"visible", "false"}, {"required", "true"}, {"extra", 1}, {"order", "7"}}, 2);
    EXPECT_EQ(field.dump(), Json({{"key", "shelf_mark"}, {"label", "Shelf mark"}, {"type", "Text"}, {"visible", true},
                                  {"required", false}, {"searchable", false}, {"lockedVisible", false},
                                  {"lockedRequired", false}, {"order", 7}, {"defaultValue", ""}})
                                .dump());
    // Not a map: a visible placeholder named by its position.
    const Json placeholder = mc::normalizeFieldMap(42, 0);
    EXPECT_EQ(placeholder["label"], "Field 1");
    EXPECT_EQ(placeholder["key"], "field_1");
    EXPECT_EQ(placeholder["visible"], true);
    // Locks win over stored flags.
    const Json locked = mc::normalizeFieldMap(
        Json{{"key", "k"}, {"visible", false}, {"required", false}, {"lockedVisible", true}, {"lockedRequired", true}}, 0);
    EXPECT_EQ(locked["visible"], true);
    EXPECT_EQ(locked["required"], true);
}

TEST(MaterialTypeConfigurationFieldsTest, OrdersAreWholeNumbersOrThePosition) {
    const struct {
        Json order;
        int expected;
    } cases[] = {{3, 3}, {"12", 12}, {2.5, 4}, {3.0, 4}, {"2.5", 4}, {"x", 4}, {nullptr, 4}, {true, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(mc::normalizeFieldMap(Json{{"key", "k"}, {"order", c.order}}, 3)["order"], c.expected)
            << c.order.dump();
    }
}

TEST(MaterialTypeConfigurationFieldsTest, TypeKeysFollowTheType) {
    const Json dropdown = mc::normalizeFieldMap(Json{{"key", "status"}, {"type", "Dropdown"}}, 0);
    EXPECT_EQ(dropdown["options"].size(), 9u);
    EXPECT_EQ(dropdown["options"][1], "Issued");
    EXPECT_EQ(dropdown["defaultValue"], "");
    // The label test for "condition" comes before the "frequency" key.
    const Json frequency =
        mc::normalizeFieldMap(Json{{"key", "frequency"}, {"label", "Binding Condition"}, {"type", "Dropdown"}}, 0);
    EXPECT_EQ(frequency["options"][0], "New");
    const Json other = mc::normalizeFieldMap(Json{{"key", "shade"}, {"type", "Dropdown"}}, 0);
    EXPECT_EQ(other["options"].dump(), R"(["Option 1","Option 2"])");
    // Dropdown to Text: options dropped, the default kept as text.
    const Json text =
        mc::normalizeFieldMap(Json{{"key", "x"}, {"type", "Text"}, {"options", {"a"}}, {"defaultValue", 5}}, 0);
    EXPECT_FALSE(text.contains("options"));
    EXPECT_EQ(text["defaultValue"], "5");
    const Json multi = mc::normalizeFieldMap(
        Json{{"key", "x"}, {"type", "Multi Select"}, {"options", "a, b\nc"}, {"defaultValue", " a ,\n\n b,"}}, 0);
    EXPECT_EQ(multi["options"].dump(), R"(["a","b","c"])");
    EXPECT_EQ(multi["defaultValue"].dump(), R"(["a","b"])");
    const Json check = mc::normalizeFieldMap(Json{{"key", "x"}, {"type", "Checkbox"}, {"defaultValue", "true"}}, 0);
    EXPECT_EQ(check["defaultValue"], false);
    const Json file = mc::normalizeFieldMap(
        Json{{"key", "x"}, {"type", "File"}, {"accept", " "}, {"acceptedExtensions", {"pdf"}}, {"blockedExtensions", "exe"}},
        0);
    EXPECT_FALSE(file.contains("accept"));
    EXPECT_TRUE(file.contains("acceptedExtensions"));
    EXPECT_FALSE(file.contains("blockedExtensions"));
    const Json unknown = mc::normalizeFieldMap(Json{{"key", "x"}, {"type", "Colour"}, {"options", {"a"}}}, 0);
    EXPECT_EQ(unknown["type"], "Colour");
    EXPECT_FALSE(unknown.contains("options"));
}

TEST(MaterialTypeConfigurationFieldsTest, OptionListsAndKeys) {
    EXPECT_EQ(mc::splitFieldOptions("a, b\n c,,\n\n"), (Strings{"a", "b", "c"}));
    EXPECT_EQ(mc::fieldOptionsOf(Json{{"options", Json::array({Json{{"name", " N "}}, Json{{"code", "C"}}, " ", 7})}}),
              (Strings{"N", "C", "7"}));
    EXPECT_EQ(mc::defaultValueList(Json::array({" a", "", "b "})), (Strings{"a", "b"}));
    EXPECT_TRUE(mc::defaultValueList(3).empty());
    EXPECT_EQ(mc::slugifyFieldKey("Shelf -- Mark 2!"), "shelf_mark_2");
    EXPECT_EQ(mc::slugifyFieldKey("লেখক"), "custom_field");
    EXPECT_EQ(mc::slugifyFieldKey("المؤلف"), "custom_field");
}

TEST(MaterialTypeConfigurationFieldsTest, CustomFieldsKeepTextFlagsAndAnEmptyListTakesTheDefaults) {
    Json saved = bookData(nullptr);
    saved["custom"] = Json::array({Json{{"key", "note"}, {"label", "Note"}, {"visible", "false"}, {"required", "true"}}});
    const Json normalized = bookData(saved);
    ASSERT_EQ(normalized["custom"].size(), 1u);
    EXPECT_EQ(normalized["custom"][0]["visible"], true);
    EXPECT_EQ(normalized["custom"][0]["required"], false);

    const Json defaults = Json::array({Json{{"key", "d"}, {"label", "Default one"}}});
    EXPECT_EQ(testing::materialFieldKeys(mc::normalizeFieldList(Json::array(), defaults)), (Strings{"d"}));
    EXPECT_EQ(testing::materialFieldKeys(mc::normalizeFieldList("junk", defaults)), (Strings{"d"}));
    EXPECT_TRUE(mc::normalizeFieldList(Json::array(), nullptr).empty());
}

TEST(MaterialTypeConfigurationFieldsTest, SystemFieldsComeFromTheProfile) {
    Json saved = bookData(nullptr);
    Json& basic = saved["basic"];
    basic.push_back(Json{{"key", "madeUp"}, {"label", "Made up"}});
    for (auto& field : basic) {
        if (field["key"] == "title") {
            field["label"] = "Renamed";
            field["type"] = "Number";
            field["visible"] = "false";  // a text hides a system field
        }
        if (field["key"] == "publisher") field["visible"] = false;
    }
    // A default field missing from the saved list comes back.
    basic.erase(std::remove_if(basic.begin(), basic.end(), [](const Json& f) { return f["key"] == "subject"; }),
                basic.end());
    const Json normalized = bookData(saved);
    const Strings keys = testing::materialFieldKeys(normalized["basic"]);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "madeUp"), 0);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "subject"), 1);
    const Json& title = testing::materialFieldNamed(normalized["basic"], "title");
    EXPECT_EQ(title["label"], "Title");
    EXPECT_EQ(title["type"], "Text");
    EXPECT_EQ(title["visible"], title["lockedVisible"].get<bool>());
    EXPECT_EQ(testing::materialFieldNamed(normalized["basic"], "publisher")["visible"], false);
}

TEST(MaterialTypeConfigurationFieldsTest, LockedCopyFieldsStayVisibleAndRequired) {
    auto journal = [](const Json& saved) { return mc::normalizeCopyFields(saved, "Periodical", "Serial", "journal"); };
    Json saved = journal(nullptr);
    bool sawLock = false;
    for (auto& field : saved["standard"]) {
        if (field["lockedRequired"] == true) {
            field["required"] = false;
            field["visible"] = false;
            sawLock = true;
        }
    }
    ASSERT_TRUE(sawLock);
    const Json normalized = journal(saved);
    for (const auto& field : normalized["standard"]) {
        if (field["lockedRequired"] == true) EXPECT_EQ(field["required"], true) << field["key"];
        if (field["lockedVisible"] == true) EXPECT_EQ(field["visible"], true) << field["key"];
    }
}

TEST(MaterialTypeConfigurationFieldsTest, StandardCopyFieldsNeverHoldCallNumbersOrCounts) {
    Json saved = bookCopies(nullptr);
    for (const char* key : {"callNumber", "numberOfCopies", "branch", "collection"}) {
        saved["standard"].push_back(Json{{"key", key}, {"label", key}});
    }
    for (const auto& type : builtInCollectionMaterialTypes()) {
        const Json copies = mc::normalizeCopyFields(saved, type.recordFlow(), type.nature, type.key);
        for (const auto& key : testing::materialFieldKeys(copies["standard"])) {
            EXPECT_TRUE(key != "callNumber" && key != "numberOfCopies" && key != "branch" && key != "collection")
                << type.key << " " << key;
        }
    }
}

TEST(MaterialTypeConfigurationFieldsTest, SystemFieldOptionsAndDefaultsAreKept) {
    Json saved = bookCopies(nullptr);
    for (auto& field : saved["standard"]) {
        if (field["key"] == "status") {
            field["options"] = Json::array({"Available", "Lost"});
            field["defaultValue"] = "Lost";
        }
    }
    const Json normalized = bookCopies(saved);
    const Json& status = testing::materialFieldNamed(normalized["standard"], "status");
    EXPECT_EQ(status["options"].dump(), R"(["Available","Lost"])");
    EXPECT_EQ(status["defaultValue"], "Lost");
}

TEST(MaterialTypeConfigurationFieldsTest, SystemFieldsSortByTheirSavedOrder) {
    Json saved = bookCopies(nullptr);
    int position = 0;
    for (auto& field : saved["standard"]) field["order"] = 100 - position++;
    const Strings before = testing::materialFieldKeys(bookCopies(nullptr)["standard"]);
    const Strings after = testing::materialFieldKeys(bookCopies(saved)["standard"]);
    EXPECT_EQ(Strings(before.rbegin(), before.rend()), after);
}

TEST(MaterialTypeConfigurationFieldsTest, CustomImageFieldsCountAcrossBothConfigurations) {
    const Json data{{"basic", Json::array({Json{{"type", "Image"}}})},
                    {"custom", Json::array({Json{{"type", "Image"}}, Json{{"type", "Text"}}, "Image"})}};
    const Json copies{{"custom", Json::array({Json{{"type", "Image"}}})}};
    EXPECT_EQ(mc::customImageFieldCount(data, copies), 2);
    EXPECT_EQ(mc::customImageFieldCount(data, Json{{"custom", "Image"}}), 1);
    EXPECT_TRUE(mc::showsFieldTypeSettings(Json{{"type", "Long Text"}}));
    EXPECT_FALSE(mc::showsFieldTypeSettings(Json::object()));
    EXPECT_TRUE(mc::configurableSystemFieldOptions(Json{{"key", "acquisitionSource"}}));
    EXPECT_FALSE(mc::configurableSystemFieldOptions(Json{{"key", "frequency"}}));
}

TEST(MaterialTypeConfigurationFieldsTest, MalformedStoredValuesNeverFail) {
    const Json junk[] = {nullptr,
                         42,
                         "text",
                         Json::array({1, "two", nullptr}),
                         Json{{"basic", "x"}, {"classification", 3}, {"publication", Json::array({7, Json::object()})},
                              {"custom", Json::array({nullptr, Json{{"key", 5}, {"order", "99999999999999"}}})}},
                         Json{{"basic", Json::array({Json{{"key", nullptr}, {"type", Json::array()}}})},
                              {"standard", Json::array({Json{{"key", "status"}, {"options", 3}, {"visible", "no"}}})}}};
    for (const auto& value : junk) {
        for (const auto& type : builtInCollectionMaterialTypes()) {
            const std::string flow = type.recordFlow();
            const Json data = mc::normalizeDataFields(value, flow, type.nature, type.key);
            EXPECT_EQ(data.size(), 4u);
            EXPECT_EQ(mc::normalizeCopyFields(value, flow, type.nature, type.key).size(), 2u);
            EXPECT_EQ(mc::normalizeCategoryConfig(value, type.key).size(), 3u);
            EXPECT_EQ(mc::normalizeAdvancedConfig(value, flow, type.nature)["copyTrackingMode"], "detailed");
        }
        EXPECT_EQ(mc::normalizeCatalogingConfig(value)["method"], "simple");
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
