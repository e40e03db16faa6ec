#include <gtest/gtest.h>

#include "core/domain/collection/collection_material_type_preset.h"
#include "core/domain/collection/material_copy_field_profiles.h"
#include "core/domain/collection/material_data_field_profiles.h"
#include "support/golden_json.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;

const CollectionMaterialTypePreset& builtIn(const std::string& key) {
    for (const auto& type : builtInCollectionMaterialTypes()) {
        if (type.key == key) return type;
    }
    throw std::runtime_error("no built-in " + key);
}

Json dataFieldsOf(const std::string& key) {
    const auto& type = builtIn(key);
    return defaultMaterialTypeDataFields(type.recordFlow(), type.nature, key);
}
Json copyFieldsOf(const std::string& key) {
    const auto& type = builtIn(key);
    return defaultMaterialTypeCopyFields(type.recordFlow(), type.nature, key);
}

Strings keysOf(const Json& list) {
    Strings keys;
    for (const auto& field : list) keys.push_back(field["key"].get<std::string>());
    return keys;
}

const Json& fieldOf(const Json& list, const std::string& key) {
    for (const auto& field : list) {
        if (field["key"] == key) return field;
    }
    throw std::runtime_error("no field " + key);
}

TEST(MaterialDataFieldProfilesTest, EveryBuiltInAndGenericSetMatchesTheGoldenFile) {
    Json golden = Json::object();
    for (const auto& type : builtInCollectionMaterialTypes()) golden[type.key] = dataFieldsOf(type.key);
    golden["generic Physical"] = defaultMaterialTypeDataFields("Non-periodical", "Physical", "lab_kit");
    golden["generic Digital"] = defaultMaterialTypeDataFields("Non-periodical", "Digital", "lab_kit");
    golden["generic Digital Periodical"] = defaultMaterialTypeDataFields("Periodical", "Digital", "lab_kit");
    testing::expectMatchesGolden("material_types/data_fields.json", golden);
}

TEST(MaterialDataFieldProfilesTest, BasicGroupsFollowTheEntryLayout) {
    const Json book = dataFieldsOf("book");
    EXPECT_EQ(keysOf(book["basic"]),
              (Strings{"coverImage", "isbn", "title", "subtitle", "author", "contributors", "edition", "volume",
                       "publisher", "subject", "numberOfPages", "keywords", "description", "department"}));
    EXPECT_EQ(fieldOf(book["basic"], "numberOfPages")["order"], 11);
    EXPECT_EQ(book["publication"].dump(),
              defaultMaterialTypeDataFields("Non-periodical", "Physical", "book")["publication"].dump());
    EXPECT_EQ(fieldOf(book["publication"], "publicationYear")["order"], 3);
    EXPECT_EQ(keysOf(dataFieldsOf("thesis")["basic"]),
              (Strings{"primaryImage", "title", "author", "subject", "university", "department", "doi", "keywords",
                       "description"}));
    EXPECT_EQ(keysOf(dataFieldsOf("equipment")["basic"]),
              (Strings{"itemImage", "title", "brand", "model_number", "serial_number", "manufacturer", "description",
                       "department"}));
    EXPECT_EQ(fieldOf(dataFieldsOf("rare_book")["basic"], "coverImage")["label"], "Cover Image");
    EXPECT_EQ(fieldOf(dataFieldsOf("manuscript")["basic"], "primaryImage")["label"], "Primary Image");
    // Keys match exactly: "Book" takes the generic set.
    EXPECT_EQ(defaultMaterialTypeDataFields("Non-periodical", "Physical", "Book"),
              defaultMaterialTypeDataFields("Non-periodical", "Physical", "custom"));
}

TEST(MaterialDataFieldProfilesTest, GenericSetsDependOnDigitalAndSerial) {
    const Json digital = defaultMaterialTypeDataFields("Non-periodical", "Digital", "lab_kit");
    EXPECT_EQ(fieldOf(digital["basic"], "coverImage")["label"], "Cover Image");
    EXPECT_EQ(fieldOf(digital["basic"], "isbn")["type"], "ISBN");
    EXPECT_EQ(keysOf(digital["custom"]), Strings{"accessPermission"});
    const Json digitalSerial = defaultMaterialTypeDataFields("Periodical", "Digital", "lab_kit");
    EXPECT_EQ(fieldOf(digitalSerial["basic"], "numberOfPages")["type"], "Number");
    EXPECT_EQ(fieldOf(digitalSerial["basic"], "issn")["label"], "ISSN");
    EXPECT_EQ(keysOf(digitalSerial["publication"]), (Strings{"frequency", "placeOfPublication"}));
    EXPECT_EQ(fieldOf(digitalSerial["publication"], "frequency")["defaultValue"], "Daily");
    EXPECT_EQ(fieldOf(defaultMaterialTypeDataFields("Non-periodical", "Physical", "x")["basic"], "coverImage")["label"],
              "Item Image");
}

TEST(MaterialDataFieldProfilesTest, ClassificationVisibilityFollowsTheNature) {
    auto visible = [](const Json& set) {
        Strings keys;
        for (const auto& field : set["classification"]) {
            if (field["visible"] == true) keys.push_back(field["key"].get<std::string>());
        }
        return keys;
    };
    EXPECT_TRUE(visible(dataFieldsOf("dvd")).empty());
    EXPECT_EQ(visible(dataFieldsOf("audio")).size(), 6u);
    EXPECT_EQ(visible(dataFieldsOf("journal")),
              (Strings{"classification", "ddcNumber", "lccNumber", "udcNumber", "callNumber"}));

    // A basic ddcNumber moves into the group over the default entry; unknown entries join at the end.
    const Json set = {{"basic", {{{"key", "title"}}, {{"key", "ddcNumber"}, {"label", "Dewey"}}, 5}},
                      {"classification", {{{"key", "shelfMark"}}, "junk"}}};
    const Json result = withClassificationFields(set, "Non-periodical", "Physical");
    EXPECT_EQ(result["basic"].dump(), R"([{"key":"title"},5])");
    EXPECT_EQ(fieldOf(result["classification"], "ddcNumber")["label"], "Dewey");
    EXPECT_EQ(fieldOf(result["classification"], "ddcNumber")["order"], 2);
    EXPECT_EQ(fieldOf(result["classification"], "shelfMark")["order"], 8);
}

TEST(MaterialDataFieldProfilesTest, EntryLayoutKeepsOneImageAndAddsDepartment) {
    const Json set = {{"basic", {{{"key", "itemImage"}}, {{"key", "title"}}, {{"key", "coverImage"}}}},
                      {"publication", {{{"key", "year"}}, {{"key", "volume"}}, {{"key", "place"}}}}};
    const Json laidOut = withEntryBasicLayout(set);
    EXPECT_EQ(keysOf(laidOut["basic"]), (Strings{"coverImage", "title", "volume", "department"}));
    EXPECT_EQ(laidOut["publication"].dump(), R"([{"key":"year","order":1},{"key":"place","order":3}])");

    const Json empty = withEntryBasicLayout(Json{{"publication", {{{"key", "year"}}}}});
    EXPECT_EQ(keysOf(empty["basic"]), Strings{"department"});
    EXPECT_EQ(empty["basic"][0]["order"], 1);
}

TEST(MaterialCopyFieldProfilesTest, EveryBuiltInAndGenericSetMatchesTheGoldenFile) {
    Json golden = Json::object();
    for (const auto& type : builtInCollectionMaterialTypes()) golden[type.key] = copyFieldsOf(type.key);
    golden["generic Physical"] = defaultMaterialTypeCopyFields("Non-periodical", "Physical", "lab_kit");
    golden["generic Serial"] = defaultMaterialTypeCopyFields("Periodical", "Physical", "lab_kit");
    golden["generic Digital Periodical"] = defaultMaterialTypeCopyFields("Periodical", "Digital", "lab_kit");
    testing::expectMatchesGolden("material_types/copy_fields.json", golden);
}

TEST(MaterialCopyFieldProfilesTest, ProfilesCarryTheirOrdersLocksAndFileSettings) {
    const Json book = copyFieldsOf("book")["standard"];
    EXPECT_EQ(keysOf(book), (Strings{"accessionNumber", "shelfLocation", "barcode", "rfidUid", "language",
                                     "acquisitionDate", "acquisitionSource", "purchasePrice", "vendor", "condition",
                                     "status", "lendingRestriction", "remarks", "numberOfPages"}));
    EXPECT_EQ(fieldOf(book, "numberOfPages")["order"], 14);
    EXPECT_EQ(fieldOf(book, "shelfLocation")["required"], true);

    const Json rare = copyFieldsOf("rare_book")["standard"];
    EXPECT_EQ(keysOf(rare), (Strings{"accessionNumber", "shelfLocation", "archiveId", "barcode", "location", "language",
                                     "acquisitionDate", "purchasePrice", "condition", "status", "preservationNote",
                                     "remarks"}));
    for (size_t i = 0; i < rare.size(); ++i) EXPECT_EQ(rare[i]["order"], i + 1);
    EXPECT_EQ(fieldOf(copyFieldsOf("archive_box")["standard"], "accessionNumber")["label"], "Container Accession");

    const Json journalShelf = fieldOf(copyFieldsOf("journal")["standard"], "shelfLocation");
    EXPECT_EQ(journalShelf.dump(),
              R"({"key":"shelfLocation","label":"Shelf Location","visible":true,"required":true,"searchable":true,)"
              R"("lockedVisible":true,"lockedRequired":true,"order":2,"type":"Text"})");
    EXPECT_EQ(fieldOf(copyFieldsOf("video")["standard"], "chooseFile")["accept"], ".mp4,.mkv,.webm");
    EXPECT_EQ(fieldOf(copyFieldsOf("ebook")["standard"], "allowDownload")["order"], 9);
    EXPECT_EQ(fieldOf(copyFieldsOf("audio")["standard"], "allowDownload")["order"], 8);
    EXPECT_EQ(fieldOf(copyFieldsOf("ebook")["standard"], "chooseFile")["blockedExtensions"].size(), 23u);

    // Nature is tested before the record flow; dvd and academic types take the physical list.
    const Json digital = defaultMaterialTypeCopyFields("Periodical", "Digital", "lab_kit")["standard"];
    EXPECT_EQ(fieldOf(digital, "chooseFile")["accept"], ".pdf,.docx,.xlsx,.pptx,.odt,.ods,.odp,.rtf,.txt,.csv");
    EXPECT_EQ(copyFieldsOf("dvd"), defaultMaterialTypeCopyFields("Non-periodical", "Physical", "x"));
    EXPECT_EQ(copyFieldsOf("thesis"), copyFieldsOf("dvd"));
    for (const auto& type : builtInCollectionMaterialTypes()) EXPECT_EQ(copyFieldsOf(type.key)["custom"], Json::array());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
