#include <gtest/gtest.h>

#include "core/localization/app_localizations.h"
#include "features/collection_manager/domain/material_category_presets.h"
#include "features/collection_manager/domain/material_type_configuration_settings.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;
namespace mc = material_config;

// The stock category codes with their English names.
const std::vector<std::pair<std::string, std::string>> kStockCategories{
    {"GEN", "General"},
    {"LGLT", "Language & Literature"},
    {"MATH", "Mathematics"},
    {"PHYS", "Physics"},
    {"CHEM", "Chemistry"},
    {"BIOL", "Biology"},
    {"CS", "Computer Science"},
    {"HSTY", "History"},
    {"GEOG", "Geography"},
    {"POLS", "Political Science"},
    {"ECON", "Economics & Commerce"},
    {"EDUC", "Education"},
    {"PHPS", "Philosophy & Psychology"},
    {"ARTM", "Arts & Music"},
    {"REL", "Religion"},
    {"SCI", "Science"},
    {"TECH", "Technology"},
    {"MED", "Medicine"},
    {"BUS", "Business"},
    {"LAW", "Law"},
    {"AGRI", "Agriculture"},
    {"SOCS", "Social Science"},
    {"ENGR", "Engineering"},
    {"RES", "Research"},
    {"NEWS", "News"},
    {"LIFE", "Lifestyle"},
    {"FASH", "Fashion"},
    {"SPRT", "Sports"},
    {"ENTR", "Entertainment"},
    {"TRVL", "Travel"},
    {"HLTH", "Health"},
    {"CHLD", "Children"},
    {"NATL", "National"},
    {"REGL", "Regional"},
    {"LOCL", "Local"},
    {"GOVT", "Government"},
    {"EMPL", "Employment"},
    {"INTL", "International"},
    {"COMM", "Community"},
    {"UNDG", "Undergraduate"},
    {"POST", "Postgraduate"},
    {"DOCT", "Doctoral"},
    {"HUMN", "Humanities"},
    {"MDCL", "Medical"},
    {"ANNU", "Annual"},
    {"FIN", "Financial"},
    {"PROJ", "Project"},
    {"STAT", "Statistical"},
    {"AUDT", "Audit"},
    {"TECN", "Technical"},
    {"SURV", "Survey"},
    {"INST", "Institutional"},
    {"MUSC", "Music"},
    {"SPCH", "Speech"},
    {"LECT", "Lecture"},
    {"POD", "Podcast"},
    {"INTV", "Interview"},
    {"LGLN", "Language Learning"},
    {"STRY", "Storytelling"},
    {"RELG", "Religious"},
    {"TRNG", "Training"},
    {"REFR", "Reference"},
    {"EDUL", "Educational"},
    {"DOCU", "Documentary"},
    {"TUTR", "Tutorial"},
    {"HSTR", "Historical"},
    {"PROM", "Promotional"},
    {"MOVI", "Movie"},
    {"ARCH", "Archive"},
    {"STEM", "STEM"},
    {"PUZZ", "Puzzle"},
    {"BLDG", "Building"},
    {"CREA", "Creative"},
    {"ROLE", "Role Play"},
    {"MOTO", "Motor Skills"},
    {"COMP", "Computer Science"},
    {"CMPT", "Computer"},
    {"AV", "Audio Visual"},
    {"LAB", "Laboratory"},
    {"OFFC", "Office"},
    {"TAID", "Teaching Aid"},
    {"NETW", "Networking"},
    {"PHOT", "Photography"},
    {"MAIN", "Maintenance"},
    {"INNO", "Innovation"},
    {"ACAD", "Academic"},
    {"PLCY", "Policy"},
    {"LEGI", "Legislation"},
    {"CENS", "Census"},
    {"GAZT", "Gazette"},
    {"ADMN", "Administrative"},
    {"BUDG", "Budget"},
    {"PUBS", "Public Service"},
    {"POLT", "Political"},
    {"PHYC", "Physical"},
    {"TOPO", "Topographical"},
    {"GEOL", "Geological"},
    {"TOUR", "Tourist"},
    {"THME", "Thematic"},
    {"NAVI", "Navigation"},
    {"LITR", "Literary"},
    {"PPRS", "Personal Papers"},
    {"CORR", "Correspondence"},
    {"CULT", "Cultural"},
    {"ADMR", "Administrative Records"},
    {"HREC", "Historical Records"},
    {"PHTS", "Photographs"},
    {"LGDC", "Legal Documents"},
    {"RPAP", "Research Papers"},
    {"IREC", "Institutional Records"},
    {"FREC", "Financial Records"},
    {"MAPS", "Maps"},
    {"SPCS", "Special Collections"},
    {"EVNT", "Events"},
    {"PEOP", "People"},
    {"PLCS", "Places"},
    {"CLTH", "Cultural Heritage"},
    {"NATU", "Nature"},
    {"ARCT", "Architecture"},
    {"LANG", "Language"},
    {"ROBO", "Robotics"},
    {"ART", "Art"},
    {"ERLY", "Early Learning"},
    {"TRES", "Teacher Resource"},
    {"LDEF", "Library Defined"},
    {"SPCO", "Special Collection"},
    {"LCOL", "Local Collection"},
    {"RMAT", "Research Material"},
    {"IRES", "Institutional Resource"},
    {"TMAT", "Training Material"},
    {"CRES", "Community Resource"},
    {"AMAT", "Archive Material"},
    {"OTHR", "Other"}
};

Strings codesOf(const Json& rows) {
    Strings codes;
    for (const auto& row : rows) codes.push_back(row["code"].get<std::string>());
    return codes;
}

}  // namespace

TEST(MaterialTypeConfigurationSettingsTest, CodesAreSanitised) {
    const struct {
        const char* typed;
        const char* code;
    } cases[] = {{"ab-cd1", "ABCD"}, {" sci ", "SCI"}, {"বিজ্ঞান", ""}, {"a b c d e", "ABCD"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(mc::sanitizeCategoryCode(c.typed), c.code) << c.typed;
}

TEST(MaterialTypeConfigurationSettingsTest, RowsTakeTheirFallbacks) {
    EXPECT_EQ(mc::normalizeCategoryRow(Json{{"code", "bio"}}, 0).dump(),
              R"({"code":"BIO","name":"BIO","default":false})");
    EXPECT_EQ(mc::normalizeCategoryRow(Json{{"code", "বাংলা"}, {"label", " Label "}, {"default", "true"}}, 2).dump(),
              R"({"code":"CAT3","name":"Label","default":false})");
    EXPECT_EQ(mc::normalizeCategoryRow(Json::object(), 9).dump(), R"({"code":"CAT10","name":"Category 10","default":false})");
    EXPECT_EQ(mc::normalizeCategoryRow(" Rare maps ", 0).dump(), R"({"code":"RARE","name":"Rare maps","default":false})");
    EXPECT_EQ(mc::normalizeCategoryRow(Json{{"code", "SCI"}, {"name", "Science"}, {"default", true}}, 0)["default"], true);
    EXPECT_TRUE(mc::normalizeCategoryRows("not a list").empty());
}

TEST(MaterialTypeConfigurationSettingsTest, StockListsAndThePresetGiveThePresetRows) {
    const Json preset = mc::normalizeCategoryRows(defaultMaterialTypeCategoryConfig("book")["values"]);
    const Json stock[] = {Json::array({"General", "reference", "Text-book"}), Json::array({"Journal", "Magazine", "Newspaper"}),
                          Json::array({"eBook", "Audio", "Video"})};
    for (const auto& values : stock) {
        EXPECT_EQ(mc::normalizeCategoryConfig(Json{{"values", values}}, "book")["values"].dump(), preset.dump());
    }
    // The preset's names in another spelling bring back its codes and default marks.
    Json renamed = Json::array();
    for (const auto& row : preset) renamed.push_back(Json{{"name", " " + row["name"].get<std::string>() + "!"}});
    EXPECT_EQ(mc::normalizeCategoryConfig(Json{{"values", renamed}}, "book")["values"].dump(), preset.dump());
    // The stock names in another order are the user's own list.
    const Json reordered = mc::normalizeCategoryConfig(Json{{"values", Json::array({"Textbook", "General", "Reference"})}}, "book");
    EXPECT_EQ(codesOf(reordered["values"]), (Strings{"TEXT", "GENE", "REFE"}));
    EXPECT_EQ(mc::normalizeCategoryConfig(Json{{"values", Json::array()}}, "book")["values"].dump(), preset.dump());
    EXPECT_EQ(mc::normalizeCategoryConfig(Json{{"values", "x"}}, "book")["values"].dump(), preset.dump());
    // A key without a preset of its own takes the "custom" rows.
    EXPECT_EQ(mc::normalizeCategoryConfig(nullptr, "custom_lab_kit")["values"].dump(),
              mc::normalizeCategoryRows(defaultMaterialTypeCategoryConfig("custom")["values"]).dump());
}

TEST(MaterialTypeConfigurationSettingsTest, EnabledAndLabelFollowTheirRules) {
    const Json config = mc::normalizeCategoryConfig(Json{{"enabled", "false"}, {"label", "  "}}, "book");
    EXPECT_EQ(config["enabled"], true);
    EXPECT_EQ(config["label"], "Category");
    EXPECT_EQ(mc::normalizeCategoryConfig(Json{{"enabled", false}, {"label", " Subject "}}, "book")["enabled"], false);
    EXPECT_EQ(mc::normalizeCategoryConfig(Json{{"label", " Subject "}}, "book")["label"], "Subject");
}

TEST(MaterialTypeConfigurationSettingsTest, EveryStockCodeHasANameInEachLanguage) {
    ASSERT_EQ(kStockCategories.size(), 133u);
    const AppLocalizations& en = lookupAppLocalizations("en");
    const AppLocalizations& bn = lookupAppLocalizations("bn");
    const AppLocalizations& ar = lookupAppLocalizations("ar");
    for (const auto& [code, english] : kStockCategories) {
        const Json row{{"code", code}, {"name", "Stored"}, {"default", true}};
        EXPECT_EQ(mc::localizedCategoryName(en, row), english) << code;
        const std::string bengali = mc::localizedCategoryName(bn, row);
        const std::string arabic = mc::localizedCategoryName(ar, row);
        EXPECT_NE(bengali, "Stored") << code;
        EXPECT_NE(arabic, "Stored") << code;
        if (code != "STEM") {
            EXPECT_NE(bengali, english) << code;
            EXPECT_NE(arabic, english) << code;
        }
    }
    EXPECT_EQ(mc::localizedCategoryName(bn, Json{{"code", "STEM"}, {"default", true}}), "STEM");
    EXPECT_EQ(mc::localizedCategoryName(en, Json{{"code", "SCI"}, {"name", "Mine"}, {"default", false}}), "Mine");
    EXPECT_EQ(mc::localizedCategoryName(en, Json{{"code", "sci"}, {"name", "Mine"}, {"default", true}}), "Mine");
    EXPECT_EQ(mc::localizedCategoryName(en, Json{{"code", "ZZZZ"}, {"name", "Mine"}, {"default", true}}), "Mine");
    EXPECT_EQ(mc::localizedCategoryName(en, Json{{"code", "ZZZZ"}}), "");
}

TEST(MaterialTypeConfigurationSettingsTest, CatalogingFlagsFollowTheMethod) {
    EXPECT_EQ(mc::normalizeCatalogingConfig(Json{{"method", "Advanced"}, {"allowMarcEditing", true}}).dump(),
              R"({"method":"simple","allowMarcEditing":false,"showMarcTags":false,"allowMarcImportExport":false})");
    EXPECT_EQ(mc::normalizeCatalogingConfig(Json{{"method", "advanced"}, {"allowMarcEditing", false}}).dump(),
              R"({"method":"advanced","allowMarcEditing":true,"showMarcTags":true,"allowMarcImportExport":true})");
    EXPECT_EQ(mc::normalizeCatalogingConfig(nullptr)["method"], "simple");
}

TEST(MaterialTypeConfigurationSettingsTest, AdvancedSettingsOverTheDefaults) {
    const Json given{{"copyTrackingMode", "countonly"}, {"accessionPattern", "X-{00}"}, {"ownSetting", 3}};
    const Json config = mc::normalizeAdvancedConfig(given, "Periodical", "Media");
    EXPECT_EQ(config["copyTrackingMode"], "detailed");
    EXPECT_EQ(config["accessionPattern"], "X-{00}");
    EXPECT_EQ(config["ownSetting"], 3);
    EXPECT_EQ(config["classificationEnabled"], true);  // the nature's default does not count
    EXPECT_EQ(mc::normalizeAdvancedConfig(nullptr, "Periodical", "Serial")["accessionPattern"], "SER-{0000}");
    EXPECT_EQ(mc::normalizeAdvancedConfig(Json{{"copyTrackingMode", "countOnly"}, {"classificationEnabled", false}},
                                          "Non-periodical", "Physical")
                  .dump(),
              R"({"defaultStatus":"Available","autoNumbering":true,"accessionPattern":"ACC-{0000}",)"
              R"("barcodePattern":"{accession}","retentionPolicy":"Library default","copyTrackingMode":"countOnly",)"
              R"("classificationEnabled":false})");
    EXPECT_EQ(mc::normalizeAdvancedConfig(Json{{"classificationEnabled", "false"}}, "", "")["classificationEnabled"], true);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
