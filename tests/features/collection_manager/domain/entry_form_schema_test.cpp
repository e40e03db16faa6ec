#include "features/collection_manager/domain/entry_form_schema.h"

#include <gtest/gtest.h>

#include "features/collection_manager/domain/entry_preferences.h"
#include "support/golden_json.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;

CollectionMaterialTypePreset builtInType(const std::string& key) {
    for (const auto& type : builtInCollectionMaterialTypes()) {
        if (type.key == key) return type;
    }
    throw std::runtime_error("no built-in " + key);
}

// A type with its configuration exactly as written (the stored form, not passed through the
// material type reader's own clean-up).
CollectionMaterialTypePreset typeFrom(const char* text) {
    const Json json = Json::parse(text);
    CollectionMaterialTypePreset type;
    type.key = json.value("key", "");
    type.name = json.value("name", "");
    type.nature = json.value("nature", "Physical");
    type.userDefined = json.value("userDefined", false);
    auto shared = [&](const char* key) -> SharedJsonObject {
        return json.contains(key) ? std::make_shared<const Json>(json[key]) : nullptr;
    };
    type.dataFields = shared("dataFields");
    type.copyFields = shared("copyFields");
    type.categoryConfig = shared("categoryConfig");
    type.advancedConfig = shared("advancedConfig");
    return type;
}

Strings keysOf(const std::vector<Json>& fields) {
    Strings keys;
    for (const auto& field : fields) keys.push_back(field["key"].get<std::string>());
    return keys;
}

Strings sectionKeys(const EntrySections& schema) {
    Strings keys;
    for (const auto& section : schema.sections) keys.push_back(section.key);
    return keys;
}

// The schema as the golden files record it: each field as its key, type, required marker and order.
Json schemaSummary(const EntrySections& schema) {
    auto fieldLine = [](const Json& field) {
        std::string line = field["key"].get<std::string>() + ":" + field.value("type", std::string("Text"));
        if (field.value("required", false) == true) line += " required";
        if (field.contains("order")) line += " order=" + field["order"].dump();
        return line;
    };
    Json sections = Json::object();
    for (const auto& section : schema.sections) {
        Json lines = Json::array();
        for (const auto& field : section.fields) lines.push_back(fieldLine(field));
        sections[section.key] = lines;
    }
    Json copies = Json::array();
    for (const auto& field : schema.standardCopyFields) copies.push_back(fieldLine(field));
    return {{"copyTrackingMode", schema.copyTrackingMode}, {"sections", sections}, {"standardCopyFields", copies}};
}

// A library's own type: no classification, count only, a category list of its own.
constexpr const char* kCustomType = R"({
  "key": "seed_kit", "name": "Seed Kit", "nature": "Physical", "userDefined": true,
  "advancedConfig": {"copyTrackingMode": "countOnly", "classificationEnabled": false},
  "categoryConfig": {"label": "   ", "values": [{"code": "VEG", "name": "Vegetables"}]},
  "dataFields": {
    "basic": [{"key": "title", "label": "Kit Name", "required": true, "order": "7"},
              {"key": "packetCount", "label": "Packets", "type": "Number"}],
    "custom": [{"key": "season", "label": "Season", "type": "Dropdown", "options": "Spring, Summer", "order": "x"},
               {"key": "supplier", "label": "Supplier", "order": 2},
               {"key": "hidden", "label": "Hidden", "visible": false},
               {"key": "   ", "label": "Blank key"}, "not a map"]
  }
})";

TEST(EntryFormSchemaTest, SchemasOfThreeBuiltInsAndOneCustomTypeMatchTheGoldenFiles) {
    for (const char* key : {"book", "journal", "ebook"}) {
        SCOPED_TRACE(key);
        const auto type = builtInType(key);
        Json golden = {{"edit", schemaSummary(buildEntrySections(type))},
                       {"blankValues", createBlankItemValues(type)}};
        testing::expectMatchesGolden(std::string("entry_forms/schema_") + key + ".json", golden);
    }
    const auto custom = typeFrom(kCustomType);
    testing::expectMatchesGolden("entry_forms/schema_custom.json",
                                 {{"edit", schemaSummary(buildEntrySections(custom))},
                                  {"blankValues", createBlankItemValues(custom)}});
}

TEST(EntryFormSchemaTest, CustomTypeDropsClassificationCopiesAndBlankCategoryLabel) {
    const auto schema = buildEntrySections(typeFrom(kCustomType));
    EXPECT_EQ(sectionKeys(schema), (Strings{"basic", "publication", "additional", "category"}));
    EXPECT_TRUE(schema.countOnly());
    EXPECT_TRUE(schema.standardCopyFields.empty());

    // Additional fields come from "custom" in their own order: 2, then unparsable "x" as 999 (kept as "x").
    const auto& additional = schema.section("additional")->fields;
    EXPECT_EQ(keysOf(additional), (Strings{"supplier", "season"}));
    EXPECT_EQ(additional[1]["order"], "x");

    // Configured fields of a group with defaults: only the default keys show; "order" "7" sorts as 7.
    const auto& basic = schema.section("basic")->fields;
    for (const auto& field : basic) EXPECT_NE(field["key"], "packetCount");
    const auto title = std::find_if(basic.begin(), basic.end(), [](const Json& f) { return f["key"] == "title"; });
    ASSERT_NE(title, basic.end());
    EXPECT_EQ((*title)["order"], "7");
    EXPECT_EQ((*title)["required"], true);
    EXPECT_NE((*title)["label"], "Kit Name");  // the label stays the default's

    const Json& category = schema.section("category")->fields.at(0);
    EXPECT_EQ(category["label"], "Category");
    EXPECT_EQ(category["options"][0]["code"], "VEG");

    const Json blank = createBlankItemValues(typeFrom(kCustomType));
    EXPECT_FALSE(blank["dataFields"].contains("classification"));
    EXPECT_EQ(blank["dataFields"]["category"], (Json{{"category", ""}}));
    EXPECT_EQ(blank["copyFields"], (Json{{"standard", Json::object()}}));
    EXPECT_EQ(blank["copyRows"], Json::array());
}

TEST(EntryFormSchemaTest, CategorySectionFollowsItsEnabledFlagAndLabel) {
    const auto disabled = typeFrom(R"({"key": "book", "name": "Book", "categoryConfig": {"enabled": false}})");
    EXPECT_EQ(buildEntrySections(disabled).section("category"), nullptr);
    EXPECT_FALSE(createBlankItemValues(disabled)["dataFields"].contains("category"));

    const auto padded = typeFrom(R"({"key": "book", "name": "Book", "categoryConfig": {"enabled": "no", "label": " Genre "}})");
    const EntrySections schema = buildEntrySections(padded);
    const auto* section = schema.section("category");
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->fields.at(0)["label"], " Genre ");
}

TEST(EntryFormSchemaTest, MergeKeepsLockedFieldsAndDropsBranchAndCollection) {
    const Json defaults = Json::parse(R"({"standard": [
        {"key": "shelfLocation", "visible": true, "required": true, "lockedVisible": true, "lockedRequired": true, "order": 1},
        {"key": "barcode", "visible": true, "required": false, "order": 2},
        {"key": "branch", "visible": true, "order": 3},
        {"key": "collection", "visible": true, "order": 4},
        {"key": "remarks", "visible": true, "options": ["a"], "order": 5, "label": "Remarks"}]})");
    const Json own = Json::parse(R"({"standard": [
        {"key": "shelfLocation", "visible": false, "required": false},
        {"key": "barcode", "required": true, "order": "9"},
        {"key": "branch", "visible": true}, {"key": "collection", "visible": true},
        {"key": "remarks", "label": "Notes", "options": "x, y", "type": "Long Text"},
        {"key": "extra", "visible": true}]})");
    const Json standard = normalizeEntryCopyFields(own, defaults)["standard"];
    SCOPED_TRACE(standard.dump());
    Strings keys;
    for (const auto& field : standard) keys.push_back(field["key"]);
    EXPECT_EQ(keys, (Strings{"shelfLocation", "remarks", "barcode"}));
    EXPECT_EQ(standard[0]["visible"], true);
    EXPECT_EQ(standard[0]["required"], true);
    EXPECT_EQ(standard[1]["options"], "x, y");
    EXPECT_EQ(standard[1]["label"], "Remarks");
    EXPECT_FALSE(standard[1].contains("type"));
    EXPECT_EQ(standard[2]["required"], true);
}

TEST(EntryFormSchemaTest, NumberOfPagesOnlyInTheEditSchema) {
    const auto book = builtInType("book");
    auto hasPages = [](const EntrySections& schema) {
        for (const auto& section : schema.sections) {
            for (const auto& field : section.fields) {
                if (field["key"] == "numberOfPages") return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(hasPages(buildEntrySections(book)));
    EXPECT_FALSE(hasPages(buildAddItemSections(book)));
    EXPECT_EQ(sectionKeys(buildEntrySections(book)), sectionKeys(buildAddItemSections(book)));
    const Json blank = createBlankItemValues(book);
    for (const auto& [group, fields] : blank["dataFields"].items()) {
        EXPECT_FALSE(fields.contains("numberOfPages")) << group;
    }
}

TEST(EntryFormSchemaTest, FieldRowsSkipMalformedEntriesAndSortStably) {
    const Json list = Json::parse(R"([{"key": "b", "order": 2}, 5, {"key": ""}, {"key": "a", "order": "1"},
                                      {"key": "c"}, {"key": "d", "order": 2, "visible": false}, {"key": " e ", "order": "2"}])");
    EXPECT_EQ(keysOf(normalizeEntryFieldRows(list)), (Strings{"a", "b", "d", " e ", "c"}));
    EXPECT_EQ(keysOf(normalizeEntryFields(list)), (Strings{"a", "b", " e ", "c"}));
    EXPECT_TRUE(normalizeEntryFieldRows(Json("not a list")).empty());
}

// -- Entry preferences ---------------------------------------------------------------------

TEST(EntryPreferencesTest, ReadsTheEntryOfOneMaterialType) {
    const Json stored = Json::parse(R"({"byMaterialType": {
        "book": {"category": {"category": "SCI"}, "accessionSettings": {"mode": "auto", "totalDigits": 40},
                 "barcodeSettings": "broken"},
        "Book": {"category": "broken"}}, "other": 1})");
    const auto book = materialEntryPreference(stored, "book");
    EXPECT_EQ(book.category, (Json{{"category", "SCI"}}));
    ASSERT_TRUE(book.accessionSettings);
    EXPECT_TRUE(book.accessionSettings->autoGenerate);
    EXPECT_EQ(book.accessionSettings->totalDigits, 12);
    EXPECT_FALSE(book.barcodeSettings);

    const auto upper = materialEntryPreference(stored, "Book");
    EXPECT_EQ(upper.category, Json::object());
    const auto absent = materialEntryPreference(stored, " book");
    EXPECT_EQ(absent.category, Json::object());
    EXPECT_FALSE(absent.accessionSettings || absent.barcodeSettings);
    EXPECT_EQ(materialEntryPreference(Json("text"), "book").category, Json::object());
}

TEST(EntryPreferencesTest, ApplyingLaysTheRememberedCategoryOverTheBlankValues) {
    const Json blank = createBlankItemValues(builtInType("book"));
    EXPECT_EQ(applyEntryPreferenceToValues(blank, MaterialEntryPreference{}), blank);

    Json values = blank;
    values["dataFields"]["category"]["subCategory"] = "kept";
    MaterialEntryPreference remembered;
    remembered.category = {{"category", "SCI"}};
    const Json applied = applyEntryPreferenceToValues(values, remembered);
    EXPECT_EQ(applied["dataFields"]["category"], (Json{{"category", "SCI"}, {"subCategory", "kept"}}));
    EXPECT_EQ(values["dataFields"]["category"]["category"], "");  // the input is not changed
    EXPECT_EQ(applied["dataFields"]["basic"], blank["dataFields"]["basic"]);
}

TEST(EntryPreferencesTest, RememberingOneSettingKeepsEverythingElse) {
    const Json stored = Json::parse(R"({"version": 3, "byMaterialType": {
        "book": {"category": {"category": "SCI"}, "accessionSettings": {"mode": "auto"}},
        "journal": {"category": {"category": "NEWS"}}}})");
    EntryBarcodeSettings barcode;
    barcode.autoGenerate = true;
    barcode.totalDigits = 8;
    const Json next = rememberEntryPreference(stored, "book", {.barcodeSettings = barcode});
    EXPECT_EQ(next["version"], 3);
    EXPECT_EQ(next["byMaterialType"]["journal"], stored["byMaterialType"]["journal"]);
    EXPECT_EQ(next["byMaterialType"]["book"]["category"], (Json{{"category", "SCI"}}));
    EXPECT_EQ(next["byMaterialType"]["book"]["accessionSettings"], (Json{{"mode", "auto"}}));
    EXPECT_EQ(next["byMaterialType"]["book"]["barcodeSettings"].dump(),
              R"({"mode":"auto","source":"sequence","startingNumber":1,"totalDigits":8,"prefix":"","postfix":"","separator":"-"})");

    const Json fresh = rememberEntryPreference(Json(), "dvd", {.category = Json{{"category", "MOVI"}}});
    EXPECT_EQ(fresh, Json::parse(R"({"byMaterialType": {"dvd": {"category": {"category": "MOVI"}}}})"));
}

TEST(EntryPreferencesTest, WriterStoresOneMapAtATimeAndTheNewestLast) {
    std::vector<Json> started;
    std::vector<std::function<void()>> pending;
    EntryPreferenceWriter writer([&](const Json& map, std::function<void()> done) {
        started.push_back(map);
        pending.push_back(std::move(done));
    });
    writer.submit(Json{{"n", 1}});
    writer.submit(Json{{"n", 2}});
    writer.submit(Json{{"n", 3}});
    ASSERT_EQ(started.size(), 1u);  // the later maps wait for the first store
    EXPECT_FALSE(writer.idle());
    pending.front()();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started.back(), (Json{{"n", 3}}));  // map 2 was overtaken and never stored
    pending.back()();
    EXPECT_TRUE(writer.idle());
    writer.submit(Json{{"n", 4}});
    EXPECT_EQ(started.size(), 3u);
}

TEST(EntryNumberingSettingsTest, ReadDefaultsAndBounds) {
    const auto accession = EntryAccessionSettings::fromMap(
        Json::parse(R"({"mode": " MANUAL ", "autoGenerate": true, "startingNumber": "0", "categoryCodeCharacters": 9,
                        "useCategoryCode": "no", "separator": ""})"));
    EXPECT_FALSE(accession.autoGenerate);
    EXPECT_EQ(accession.startingNumber, 1);
    EXPECT_EQ(accession.categoryCodeCharacters, 4);
    EXPECT_TRUE(accession.useCategoryCode);
    EXPECT_EQ(accession.separator, "");
    EXPECT_EQ(EntryAccessionSettings::fromMap(Json::object()), EntryAccessionSettings{});

    const auto barcode = EntryBarcodeSettings::fromMap(
        Json::parse(R"({"autoSource": "accession", "mode": "auto", "startingNumber": 2000000000, "totalDigits": 0,
                        "separator": "  "})"));
    EXPECT_EQ(barcode.source, "accession");
    EXPECT_TRUE(barcode.autoGenerate);
    EXPECT_EQ(barcode.startingNumber, 999'999'999);
    EXPECT_EQ(barcode.totalDigits, 1);
    EXPECT_EQ(barcode.separator, "-");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
