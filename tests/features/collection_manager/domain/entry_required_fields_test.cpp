#include "features/collection_manager/domain/entry_required_fields.h"

#include <gtest/gtest.h>

#include "core/localization/app_localizations.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;

const AppLocalizations& en() { return lookupAppLocalizations("en"); }

TEST(EntryRequiredFieldsTest, EmptinessRule) {
    const std::vector<std::pair<Json, bool>> cases = {
        {Json(), true},
        {"   ", true},
        {Json::array(), true},
        {Json::array({" ", ""}), true},
        {Json::object(), true},
        {Json{{"name", "cover.jpg"}}, false},
        {Json{{"bytes", Json::binary({})}}, true},
        {Json{{"bytes", Json::binary({1})}}, false},
        {Json{{"dataUrl", " "}, {"size", 0}}, false},  // the size 0 is a value
        {Json{{"url", " "}}, true},
        {false, false},
        {0, false},
        {Json::array({"", "x"}), false},
    };
    for (const auto& [value, empty] : cases) EXPECT_EQ(isEmptyEntryValue(value), empty) << value.dump();
}

Json fieldOf(const char* key, const char* label, bool required = true) {
    return {{"key", key}, {"label", label}, {"required", required}};
}

// A schema with a required title, a required checkbox, an optional subtitle and two required copy
// fields (barcode, status).
EntrySections testSchema() {
    EntrySections schema;
    schema.sections.push_back(
        {"basic", {fieldOf("title", "Item Title"), fieldOf("subtitle", "Sub", false),
                   Json{{"key", "onShelf"}, {"label", "On shelf"}, {"type", "Checkbox"}, {"required", true}}}});
    schema.sections.push_back({"classification", {fieldOf("callNumber", "Shelf mark")}});
    schema.sections.push_back({"category", {Json{{"key", "category"}, {"required", false}}}});
    schema.standardCopyFields = {fieldOf("barcode", "Code"), fieldOf("remarks", "Remarks", false)};
    return schema;
}

Json valuesWithRows(Json rows) {
    return {{"copyCount", rows.size()},
            {"dataFields", {{"basic", {{"title", "A"}, {"onShelf", false}}}, {"classification", {{"callNumber", "  "}}}}},
            {"copyFields", {{"standard", {{"barcode", ""}}}}},
            {"copyRows", rows}};
}

TEST(EntryRequiredFieldsTest, BlankBarcodeInTheSecondCopy) {
    const Json values = valuesWithRows(Json::parse(R"([{"barcode": "1"}, {"barcode": " "}, {"barcode": "3"}])"));
    EXPECT_EQ(missingRequiredFields(testSchema(), values), (Strings{"Shelf mark", "Copy 2: Code"}));

    const auto issues = entryRequiredIssues(testSchema(), values, en());
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0], (EntryRequiredIssue{"Call Number", "data:classification:callNumber", "callNumber", std::nullopt}));
    EXPECT_EQ(issues[1], (EntryRequiredIssue{"Copy # 2: Barcode / QR Code", "copy-row:1:barcode", "barcode", 1}));
}

TEST(EntryRequiredFieldsTest, CopyCountAndTrackingModeDecideWhetherCopiesAreChecked) {
    Json values = valuesWithRows(Json::array());
    values["copyCount"] = 1;
    // No rows: the shared values stand for one copy.
    EXPECT_EQ(missingRequiredFields(testSchema(), values), (Strings{"Shelf mark", "Copy 1: Code"}));
    for (const Json& count : {Json(0), Json("zero"), Json("0")}) {
        values["copyCount"] = count;
        EXPECT_EQ(missingRequiredFields(testSchema(), values), Strings{"Shelf mark"}) << count.dump();
        EXPECT_EQ(entryRequiredIssues(testSchema(), values, en()).size(), 1u);
    }
    values["copyCount"] = 3;
    EntrySections countOnly = testSchema();
    countOnly.copyTrackingMode = kCopyTrackingCountOnly;
    EXPECT_EQ(missingRequiredFields(countOnly, values), Strings{"Shelf mark"});
}

TEST(EntryRequiredFieldsTest, DigitalCopyIsCheckedAsCopyOne) {
    CollectionMaterialTypePreset digital;
    digital.key = "ebook";
    digital.nature = "Digital";
    const Json values = valuesWithRows(Json::parse(R"([{"barcode": "ignored"}, {"barcode": "too"}])"));
    const Json prepared = digitalAccessValidationValues(digital, values);
    EXPECT_EQ(prepared["copyRows"], Json::array({Json{{"barcode", ""}}}));
    const auto issues = entryRequiredIssues(testSchema(), prepared, en());
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[1].focusKey, "copy-row:0:barcode");
    EXPECT_EQ(issues[1].copyIndex, 0);

    CollectionMaterialTypePreset physical = digital;
    physical.nature = "Physical";
    EXPECT_EQ(digitalAccessValidationValues(physical, values), values);
}

TEST(EntryRequiredFieldsTest, HiddenAndUnlabelledFields) {
    EntrySections schema;
    schema.sections.push_back({"basic", {Json{{"key", "title"}, {"required", true}, {"visible", false}},
                                         Json{{"key", "own"}, {"required", true}},
                                         Json{{"key", "loose"}, {"required", "true"}}}});
    const Json values = {{"dataFields", "broken"}};
    EXPECT_EQ(missingRequiredFields(schema, values), (Strings{"title", "own"}));
    const auto issues = entryRequiredIssues(schema, values, en());
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].label, "own");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
