#include <gtest/gtest.h>

#include "core/domain/collection/material_data_field_profiles.h"
#include "features/collection_manager/domain/material_type_configuration_fields.h"
#include "features/collection_manager/domain/material_type_configuration_migrations.h"

#include "support/material_type_test_values.h"
namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;
namespace mc = material_config;



Json entry(const std::string& key, const Json& extra = Json::object()) {
    Json field{{"key", key}, {"label", key}};
    for (auto it = extra.begin(); it != extra.end(); ++it) field[it.key()] = it.value();
    return field;
}

Json bookDefaults() { return defaultMaterialTypeDataFields("Non-periodical", "Physical", "book"); }

}  // namespace

TEST(MaterialTypeConfigurationMigrationsTest, ClassificationFieldsMoveOutOfBasicAndBasicWins) {
    const Json config{
        {"basic", Json::array({entry("title"), entry("ddcNumber", {{"searchable", false}}),
                               entry("callNumber", {{"label", "From basic"}})})},
        {"classification", Json::array({entry("callNumber", {{"label", "From classification"}, {"required", true}})})},
        {"keep", 1}};
    const Json migrated = mc::migrateClassificationFields(config, bookDefaults());
    EXPECT_EQ(testing::materialFieldKeys(migrated["basic"]), (Strings{"title"}));
    EXPECT_EQ(migrated["keep"], 1);
    const Json& call = testing::materialFieldNamed(migrated["classification"], "callNumber");
    EXPECT_EQ(call["label"], "From basic");
    EXPECT_EQ(call["required"], true);  // the classification entry's other values stay under basic's
    EXPECT_EQ(testing::materialFieldNamed(migrated["classification"], "ddcNumber")["searchable"], false);
    EXPECT_EQ(testing::materialFieldKeys(migrated["classification"]), testing::materialFieldKeys(bookDefaults()["classification"]));
    EXPECT_EQ(config["basic"].size(), 3u);  // the input is not changed

    const Json normalized = mc::normalizeDataFields(config, "Non-periodical", "Physical", "book");
    EXPECT_EQ(testing::materialFieldNamed(normalized["classification"], "ddcNumber")["searchable"], false);
    EXPECT_EQ(testing::materialFieldKeys(normalized["classification"]), (Strings{"classification", "ddcNumber", "lccNumber", "udcNumber",
                                                             "cutterNumber", "callNumber", "subjectHeading"}));
}

TEST(MaterialTypeConfigurationMigrationsTest, BasicHeadIsLaidOutWithOneImageFirst) {
    const Json config{{"basic", Json::array({entry("title", {{"order", 9}}), entry("author"), entry("isbn"),
                                             entry("coverImage"), entry("itemImage"), "junk"})},
                      {"publication", Json::array({entry("publisher"), entry("edition", {{"label", "Pub edition"}}),
                                                   entry("publicationYear")})}};
    Json withEdition = config;
    withEdition["basic"].push_back(entry("edition", {{"label", "Basic edition"}}));
    const Json migrated = mc::migrateEntryBasicLayout(withEdition, bookDefaults());
    EXPECT_EQ(testing::materialFieldKeys(migrated["basic"]), (Strings{"coverImage", "isbn", "title", "edition", "author"}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(migrated["basic"][i]["order"], i + 1);
    EXPECT_EQ(testing::materialFieldNamed(migrated["basic"], "edition")["label"], "Pub edition");
    EXPECT_EQ(testing::materialFieldKeys(migrated["publication"]), (Strings{"publisher", "publicationYear"}));
    EXPECT_EQ(migrated["publication"][0]["order"], 1);
    EXPECT_EQ(migrated["publication"][1]["order"], 3);
}

TEST(MaterialTypeConfigurationMigrationsTest, EquipmentLosesItsCategoryFieldAndBooksKeepIt) {
    const Json config{{"basic", Json::array({entry("title")})},
                      {"custom", Json::array({entry("category"), entry("Category")})}};
    const Json defaults = defaultMaterialTypeDataFields("Non-periodical", "Asset", "equipment");
    EXPECT_EQ(testing::materialFieldKeys(mc::migrateMaterialSpecificFields(config, defaults, "Non-periodical", "equipment")["custom"]),
              (Strings{"Category"}));
    EXPECT_EQ(testing::materialFieldKeys(mc::migrateMaterialSpecificFields(config, bookDefaults(), "Non-periodical", "book")["custom"]),
              (Strings{"category", "Category"}));
}

TEST(MaterialTypeConfigurationMigrationsTest, PeriodicalsGetTheirLanguageAfterTheTitle) {
    const Json defaults = defaultMaterialTypeDataFields("Periodical", "Serial", "journal");
    const Json config{{"basic", Json::array({entry("issn"), entry("title"), entry("publisher")})}};
    const Json migrated = mc::migrateMaterialSpecificFields(config, defaults, "Periodical", "journal");
    EXPECT_EQ(testing::materialFieldKeys(migrated["basic"]), (Strings{"issn", "title", "language", "publisher"}));
    const Json noTitle{{"basic", Json::array({entry("issn")})}};
    EXPECT_EQ(testing::materialFieldKeys(mc::migrateMaterialSpecificFields(noTitle, defaults, "Periodical", "journal")["basic"]),
              (Strings{"language", "issn"}));
    EXPECT_EQ(testing::materialFieldKeys(mc::migrateMaterialSpecificFields(config, defaults, "Non-periodical", "journal")["basic"]),
              (Strings{"issn", "title", "publisher"}));
}

TEST(MaterialTypeConfigurationMigrationsTest, RunningTheChainAgainOnlyClosesOrderGaps) {
    const Json config{{"publication", Json::array({entry("publisher"), entry("edition"), entry("publicationYear")})}};
    const Json defaults = bookDefaults();
    auto chain = [&](const Json& input) {
        return mc::migrateMaterialSpecificFields(
            mc::migrateEntryBasicLayout(mc::migrateClassificationFields(input, defaults), defaults), defaults,
            "Non-periodical", "book");
    };
    const Json once = chain(config);
    const Json twice = chain(once);
    EXPECT_EQ(testing::materialFieldKeys(once["basic"]), testing::materialFieldKeys(twice["basic"]));
    EXPECT_EQ(testing::materialFieldKeys(once["publication"]), testing::materialFieldKeys(twice["publication"]));
    EXPECT_EQ(once["publication"][1]["order"], 3);
    EXPECT_EQ(twice["publication"][1]["order"], 2);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
