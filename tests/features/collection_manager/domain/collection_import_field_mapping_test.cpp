#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_import_field_mapping.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using ::testing::ElementsAre;

std::vector<std::string> codesOf(const CollectionImportFieldMapping& mapping) {
    std::vector<std::string> codes;
    for (const auto& issue : mapping.issues) codes.push_back(issue.code);
    return codes;
}

const Json kShelfField = {{"key", "shelfLocation"}, {"label", "Shelf Location"}, {"visible", true}};

TEST(CollectionImportFieldMappingTest, HeadersMatchKeysAndLabelsAfterNormalisation) {
    for (const std::string header : {"Publication Year", "publication_year", "PUBLICATION-YEAR", "Year of print"}) {
        const Json row = {{header, "2001"}};
        const auto mapping = mapCollectionImportConfiguredFields(
            row, Json{{"dataFields", Json::object()}}, {},
            {{"publication", {Json{{"key", "publicationYear"}, {"label", "Year of print"}}}}});
        EXPECT_EQ(mapping.payload["dataFields"]["publication"]["publicationYear"], "2001") << header;
        EXPECT_EQ(mapping.mappings.dump(), Json::array({{{"column", header}, {"field", "publicationYear"}}}).dump());
    }
    const auto shelf = mapCollectionImportConfiguredFields({{"Shelf", "A1"}}, Json{{"copyRows", Json::array({Json::object()})}},
                                                           {kShelfField}, {});
    EXPECT_TRUE(shelf.mappings.empty());
    EXPECT_TRUE(shelf.payload["copyRows"][0]["shelfLocation"].is_null());
}

TEST(CollectionImportFieldMappingTest, TwoColumnsForOneFieldAndOneColumnForTwoFieldsAreAmbiguous) {
    const Json row = {{"Shelf Location", "A1"}, {"shelf_location", "B2"}};
    const Json payload = {{"copyRows", Json::array({Json::object(), Json::object()})}};
    const auto mapping = mapCollectionImportConfiguredFields(row, payload, {kShelfField}, {});
    ASSERT_THAT(codesOf(mapping), ElementsAre("ambiguous_import_columns"));
    EXPECT_EQ(mapping.issues[0].value, "Shelf Location, shelf_location");
    EXPECT_EQ(mapping.payload["copyRows"][1]["shelfLocation"], "A1");  // every copy gets the first column

    const auto twoFields = mapCollectionImportConfiguredFields(
        {{"Code", "X"}}, Json::object(), {},
        {{"basic", {Json{{"key", "code"}}, Json{{"key", "shelfCode"}, {"label", "Code"}}}}});
    ASSERT_THAT(codesOf(twoFields), ElementsAre("ambiguous_import_columns"));
    EXPECT_EQ(twoFields.issues[0].fieldKey, "shelfCode");
    EXPECT_EQ(twoFields.issues[0].value, "Code");
    EXPECT_EQ(twoFields.payload["dataFields"]["basic"]["shelfCode"], "X");
}

TEST(CollectionImportFieldMappingTest, RequiredFieldsTakeDefaultsAndPayloadValuesWin) {
    const Json required = {{"key", "genre"}, {"required", true}};
    const auto missing = mapCollectionImportConfiguredFields(Json::object(), Json::object(), {}, {{"basic", {required}}});
    ASSERT_THAT(codesOf(missing), ElementsAre("required_import_field"));
    EXPECT_EQ(missing.issues[0].value, "");
    EXPECT_EQ(missing.issues[0].label, "genre");

    Json withDefault = required;
    withDefault["defaultValue"] = "Fiction";
    const auto defaulted = mapCollectionImportConfiguredFields(Json::object(), Json::object(), {}, {{"basic", {withDefault}}});
    EXPECT_TRUE(defaulted.issues.empty());
    EXPECT_EQ(defaulted.payload["dataFields"]["basic"]["genre"], "Fiction");

    const auto kept = mapCollectionImportConfiguredFields(
        {{"Title", "From column"}}, Json{{"dataFields", {{"basic", {{"title", "From alias"}}}}}}, {},
        {{"basic", {Json{{"key", "title"}, {"required", true}}, Json{{"key", "hidden"}, {"visible", false}, {"required", true}}}}});
    EXPECT_TRUE(kept.issues.empty());
    EXPECT_EQ(kept.payload["dataFields"]["basic"]["title"], "From alias");
    EXPECT_FALSE(kept.payload["dataFields"]["basic"].contains("hidden"));
    EXPECT_EQ(kept.mappings.size(), 1u);

    // A required copy field raises once per copy that lacks it; accessions are not mapped here.
    const auto copies = mapCollectionImportConfiguredFields(
        {{"Accession Number", "A"}}, Json{{"copyRows", Json::array({Json::object(), Json::object()})}},
        {Json{{"key", "vendor"}, {"required", true}}, Json{{"key", "accessionNumber"}, {"required", true}}}, {});
    EXPECT_THAT(codesOf(copies), ElementsAre("required_import_field", "required_import_field"));
}

TEST(CollectionImportTemplateTest, ColumnsSamplesAndTheLibrariesColumn) {
    const std::vector<Json> data = {{{"key", "title"}, {"label", "Title"}},
                                    {{"key", "isbn"}, {"label", "Isbn code"}},
                                    {{"key", "title"}, {"label", "Again"}},
                                    {{"key", "secret"}, {"visible", false}},
                                    {{"key", "printed"}, {"label", " Printed "}, {"type", "Date"}},
                                    {{"key", "seen"}, {"label", "Seen"}, {"type", "date"}},
                                    {{"key", "rating"}, {"type", "Number"}},
                                    {{"key", "form"}, {"options", Json::array({{{"label", "Hardback"}}})}}};
    const std::vector<Json> copies = {{{"key", "shelfLocation"}, {"label", "Shelf"}}, {{"key", "vendor"}}};
    const auto withCopies = buildCollectionImportTemplate(copies, data, "Main Library", 2026);
    EXPECT_THAT(withCopies.headers, ElementsAre("Title", "ISBN", "Printed", "Seen", "rating", "form", "Libraries",
                                                "Shelf Location", "vendor"));
    EXPECT_THAT(withCopies.sampleRow, ElementsAre("Example title", "9780000000002", "2026-01-01", "", "1", "Hardback",
                                                  "Main Library", "A1", "Example Vendor"));

    const auto noCopies = buildCollectionImportTemplate({}, {data[0]}, "Main", 2026);
    EXPECT_THAT(noCopies.headers, ElementsAre("Title", "Libraries"));
    const auto ownLibrary = buildCollectionImportTemplate({}, {data[0], Json{{"key", "branch"}, {"label", "Library"}}}, "Main", 2026);
    EXPECT_THAT(ownLibrary.headers, ElementsAre("Title", "Library"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
