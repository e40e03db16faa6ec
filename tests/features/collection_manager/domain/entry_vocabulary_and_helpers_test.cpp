#include "features/collection_manager/domain/entry_field_vocabulary.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/localization/app_localizations.h"
#include "core/localization/catalogue_entry_texts.h"
#include "features/collection_manager/domain/entry_helpers.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;

const AppLocalizations& en() { return lookupAppLocalizations("en"); }
const AppLocalizations& bn() { return lookupAppLocalizations("bn"); }
const AppLocalizations& ar() { return lookupAppLocalizations("ar"); }

TEST(EntryFieldVocabularyTest, LabelsComeFromTheTableForBuiltInKeysOnly) {
    struct Case {
        Json field;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{{"key", "coverImage"}, {"label", "Item Image"}}, "Cover Image"},
        {{{"key", "barcode"}}, "Barcode / QR Code"},
        {{{"key", "location"}}, "Archive Location"},
        {{{"key", "Title"}, {"label", " Own Title "}}, " Own Title "},  // case-sensitive keys
        {{{"key", "packets"}}, "packets"},
        {Json::object(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.dump());
        EXPECT_EQ(collectionFieldLabel(en(), c.field), c.expected);
    }
    EXPECT_EQ(collectionFieldLabel(ar(), {{"key", "url"}}), collectionFieldLabel(ar(), {{"key", "externalUrl"}}));
    EXPECT_NE(collectionFieldLabel(ar(), {{"key", "url"}}), "External URL");
    for (const auto* lang : {&en(), &bn(), &ar()}) {
        EXPECT_EQ(collectionFieldLabel(*lang, {{"key", "isbn"}}), "ISBN");
        EXPECT_EQ(collectionFieldLabel(*lang, {{"key", "category"}, {"label", "Genre"}}),
                  std::string(catalogueEntryTexts(*lang).sectionCategory));
    }
    EXPECT_EQ(collectionFieldLabel(bn(), {{"key", "rfidUid"}}), "RFID UID");
    EXPECT_NE(collectionFieldLabel(ar(), {{"key", "rfidUid"}}), "RFID UID");
}

TEST(EntryFieldVocabularyTest, ChoicesFromConfigurationOrTheKeysDefaults) {
    struct Case {
        Json field;
        Strings expected;
    };
    const std::vector<Case> cases = {
        {{{"key", "shelf"}, {"options", " A ,\nB\n\n, ,C "}}, {"A", "B", "C"}},
        {{{"key", "shelf"}, {"options", Json::array({" x ", 3, Json{{"name", "N"}, {"code", "C"}}, Json{{"code", "K"}}})}},
         {"x", "3", "N", "K"}},
        {{{"key", "status"}, {"options", Json::array({" ", ""})}},
         {"Available", "Lost", "Damaged", "Retired", "Withdrawn", "Donated", "Under Repair", "Archived"}},
        {{{"key", "status"}, {"label", "Condition"}},
         {"Available", "Lost", "Damaged", "Retired", "Withdrawn", "Donated", "Under Repair", "Archived"}},
        {{{"key", "state"}, {"label", "Book CONDITION"}}, {"New", "Good", "Fair", "Damaged", "Needs Repair", "Preserved"}},
        {{{"key", "downloadPermission"}, {"options", "   "}}, {"Allowed", "Not Allowed"}},
        {{{"key", "shelf"}, {"options", Json::array({" "})}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.dump());
        EXPECT_EQ(fieldOptions(c.field), c.expected);
    }
}

TEST(EntryFieldVocabularyTest, CategoryItemsAreStoredByCodeWithLocalizedBuiltInNames) {
    const Json science = {{"code", "SCI"}, {"name", "Science"}, {"default", true}};
    EXPECT_EQ(categoryOptionItem(science, en()), (EntryChoice{"SCI", "SCI - Science"}));
    for (const auto* lang : {&bn(), &ar()}) {
        const EntryChoice item = categoryOptionItem(science, *lang);
        EXPECT_EQ(item.value, "SCI");
        EXPECT_EQ(item.label, "SCI - " + std::string(*catalogueCategoryName("SCI", lang->language())));
        EXPECT_NE(item.label, "SCI - Science");
    }
    for (const auto* lang : {&en(), &bn(), &ar()}) {
        EXPECT_EQ(categoryOptionItem({{"code", "STEM"}, {"name", "STEM"}, {"default", true}}, *lang).label, "STEM - STEM");
    }
    EXPECT_EQ(categoryOptionItem({{"name", " Seeds "}}, ar()), (EntryChoice{"Seeds", "Seeds"}));
    EXPECT_EQ(categoryOptionItem({{"code", "SCI"}, {"name", "Our Science"}}, ar()).label, "SCI - Our Science");

    const Json field = {{"key", "category"},
                        {"options", Json::array({science, Json{{"code", " "}}, Json::object(), "Loose"})}};
    const auto items = fieldOptionItems(field, en());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1], (EntryChoice{"Loose", "Loose"}));
    // No item left: the field's choice texts.
    EXPECT_EQ(fieldOptionItems({{"key", "fileType"}, {"options", Json::array({Json::object()})}}, en()).size(), 7u);
}

// A built-in copy choice shows in the interface language and is still stored in English; a
// library's own choice shows as typed.
TEST(EntryFieldVocabularyTest, BuiltInChoicesShowInTheLanguageButKeepTheirStoredValue) {
    const Json status = {{"key", "status"}, {"options", Json::array({"Available", "Lost", "Mended by Ann"})}};
    const auto arabic = fieldOptionItems(status, ar());
    ASSERT_EQ(arabic.size(), 3u);
    EXPECT_EQ(arabic[0], (EntryChoice{"Available", "\u0645\u062a\u0627\u062d"}));
    EXPECT_EQ(arabic[2], (EntryChoice{"Mended by Ann", "Mended by Ann"}));
    EXPECT_EQ(fieldOptionItems(status, en())[0], (EntryChoice{"Available", "Available"}));
    // The default choices of each built-in copy field have a name in every language.
    for (const char* key : {"status", "condition", "acquisitionSource", "lendingRestriction"}) {
        for (const auto& value : defaultOptionsForField({{"key", key}})) {
            for (const auto* lang : {&bn(), &ar()}) {
                const std::string shown = choiceLabel(value, *lang);
                EXPECT_NE(shown, value) << key << " " << value;
                EXPECT_FALSE(shown.empty()) << key << " " << value;
            }
        }
    }
    EXPECT_EQ(choiceLabel(" Good ", bn()), choiceLabel("Good", bn()));
}

TEST(EntryFieldVocabularyTest, EveryLanguageHasAllFieldLabelsAndCategoryNames) {
    for (const char* key : {"title", "supervisor", "accessRestriction", "subscriptionVendor", "handlingNote"}) {
        for (const auto* lang : {&en(), &bn(), &ar()}) EXPECT_TRUE(catalogueFieldLabel(key, lang->language())) << key;
    }
    EXPECT_EQ(catalogueCategoryName(" CS ", AppLanguage::English), catalogueCategoryName("COMP", AppLanguage::English));
    EXPECT_FALSE(catalogueCategoryName("sci", AppLanguage::English));
    EXPECT_EQ(*builtInMaterialTypeName("dvd", AppLanguage::Arabic), "DVD");
}

TEST(EntryHelpersTest, InitialValuesByFieldType) {
    struct Case {
        Json field;
        Json expected;
    };
    const std::vector<Case> cases = {
        {{{"type", "Checkbox"}, {"defaultValue", "true"}}, false},
        {{{"type", "Checkbox"}, {"defaultValue", true}}, true},
        {{{"type", "Image"}, {"defaultValue", "x"}}, Json::object()},
        {{{"type", "Multi Select"}, {"defaultValue", "Red, Blue\n ,"}}, Json::array({"Red", "Blue"})},
        {{{"type", "Multi Select"}, {"defaultValue", 4}}, Json::array()},
        {{{"type", "Multi Select"}, {"defaultValue", Json::array({"a", 1})}}, Json::array({"a", "1"})},
        {{{"type", "Number"}, {"defaultValue", 12}}, "12"},
        {Json::object(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.dump());
        EXPECT_EQ(initialFieldValue(c.field), c.expected);
    }
}

TEST(EntryHelpersTest, DiscoveryAndDisplayNamesOfMaterialTypes) {
    auto type = [](std::string key, bool userDefined = false) {
        CollectionMaterialTypePreset preset;
        preset.key = std::move(key);
        preset.name = "Own name";
        preset.userDefined = userDefined;
        return preset;
    };
    EXPECT_TRUE(materialTypeSupportsCatalogDiscovery(type("  Book ")));
    EXPECT_TRUE(materialTypeSupportsCatalogDiscovery(type("rarebook")));
    EXPECT_TRUE(materialTypeSupportsCatalogDiscovery(type("rare_book")));
    EXPECT_FALSE(materialTypeSupportsCatalogDiscovery(type("thesis")));
    EXPECT_EQ(materialTypeNameLabel(en(), type("book", true)), "Own name");
    EXPECT_EQ(materialTypeNameLabel(en(), type("audiobook")), "Audio Book");
    EXPECT_EQ(materialTypeNameLabel(en(), type("custom")), "Own name");
    EXPECT_NE(materialTypeNameLabel(bn(), type("book")), "Book");
}

TEST(EntryHelpersTest, CopyRowHelpers) {
    const Json fallback = {{"barcode", ""}};
    for (const Json& value : {Json::array(), Json::array({"a", 1}), Json()}) {
        EXPECT_EQ(normalizeCopyRows(value, fallback), Json::array({fallback})) << value.dump();
    }

    const Json values = Json::parse(R"({"copyCount": 2, "copyFields": {"standard": {"barcode": "B"}, "custom": {"x": 1}},
                                        "copyRows": [{"barcode": "1"}, {"libraryId": "  "}]})");
    EXPECT_EQ(ensureCopyRowsHaveLibrary(values, "  "), values);
    const Json withLibrary = ensureCopyRowsHaveLibrary(values, " lib-1 ");
    EXPECT_EQ(withLibrary["copyFields"]["standard"], (Json{{"libraryId", "lib-1"}, {"barcode", "B"}}));
    EXPECT_EQ(withLibrary["copyFields"]["custom"], (Json{{"x", 1}}));
    EXPECT_EQ(withLibrary["copyRows"][0], (Json{{"libraryId", "lib-1"}, {"barcode", "1"}}));
    EXPECT_EQ(withLibrary["copyRows"][1]["libraryId"], "  ");

    // The four-row example: a repeat (padded), a row with only "library_id", one with neither key.
    const Json rows = Json::parse(R"([{"libraryId": "main"}, {"libraryId": " main "}, {"library_id": "east"}, {}])");
    EXPECT_EQ(deriveLibraryIdsFromCopyRows(rows, " west "), (Strings{"main", "east", "west"}));
    EXPECT_EQ(deriveLibraryIdsFromCopyRows(Json::parse(R"([{"libraryId": ""}])"), "west"), Strings{});
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
