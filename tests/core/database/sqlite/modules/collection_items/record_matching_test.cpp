#include "core/database/sqlite/modules/collection_items/record_matching.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_store_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::Json;
using collection::RecordMatching;

class RecordMatchingTest : public CollectionStoreTest {
protected:
    std::string find(Json& payload, RecordMatching matching = RecordMatching()) {
        std::string id;
        inTransaction([&](sqlite::Connection& db) { id = matching.findOrCreateCatalog(db, payload); });
        return id;
    }
    static Json titled(const std::string& title, Json basic = Json::object(), Json publication = Json()) {
        basic["title"] = title;
        Json dataFields = {{"basic", basic}};
        if (!publication.is_null()) dataFields["publication"] = publication;
        return Json{{"materialTypeKey", "book"}, {"dataFields", dataFields}};
    }
};

TEST(RecordMatchingFingerprint, IgnoresSpacingKeyOrderCoversAndSourcesButNotLetterCase) {
    const Json base = {{"basic", {{"title", "Dune"}, {"author", "Frank  Herbert"}}},
                       {"publication", {{"edition", "1st"}, {"publisher", "Chilton"}}}};
    const std::string fingerprint = RecordMatching::catalogMetadataFingerprint(base);
    struct Case {
        const char* name;
        Json dataFields;
        bool same;
    };
    const Case cases[] = {
        {"spacing and key order",
         {{"publication", {{"publisher", " Chilton "}, {"edition", "1st"}}},
          {"basic", {{" author", "Frank Herbert\t"}, {"title", "Dune"}}}},
         true},
        {"cover, source and blank values",
         {{"basic",
           {{"title", "Dune"},
            {"author", "Frank Herbert"},
            {"coverImage", {{"dataUrl", "data:image/png;base64,AA=="}}},
            {"thumbnail_cover", "x"},
            {"source", "openlibrary"},
            {"Confidence", 80},
            {"notes", ""},
            {"tags", Json::array()}}},
          {"publication", {{"edition", "1st"}, {"publisher", "Chilton"}, {"previewUrl", "https://x"}}},
          {"classification", {{"ddcNumber", "813"}}}},
         true},
        {"letter case of a value",
         {{"basic", {{"title", "DUNE"}, {"author", "Frank Herbert"}}}, {"publication", base["publication"]}},
         false},
        {"another edition",
         {{"basic", base["basic"]}, {"publication", {{"edition", "2nd"}, {"publisher", "Chilton"}}}},
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecordMatching::catalogMetadataFingerprint(c.dataFields) == fingerprint, c.same) << c.name;
    }
    EXPECT_EQ(RecordMatching::catalogMetadataFingerprint(Json::object()), R"({"basic":{},"publication":{}})");
    EXPECT_EQ(RecordMatching::normalizeCatalogMetadata(
                  Json{{"b", {"", nullptr, Json::array(), " x  y "}}, {"a", Json::object()}}),
              (Json{{"a", Json::object()}, {"b", {"x y"}}}));
}

TEST(RecordMatchingMarcNames, TakesAuthorsAndContributorsFromTheirFieldsAndSubfields) {
    const Json marc = {
        {"record",
         {{"fields",
           {{{"tag", "100"},
             {"subfields",
              {{{"code", "a"}, {"value", " Herbert, Frank, "}},
               {{"code", "d"}, {"value", "1920-1986"}},
               {{"code", "e"}, {"value", "author"}}}}},
            {{"tag", "245"}, {"subfields", {{{"code", "a"}, {"value", "Dune"}}}}},
            {{"tag", 700}, {"subfields", {{{"code", "a"}, {"value", "Numeric Tag"}}}}},
            {{"tag", "700"},
             {"subfields", {{{"code", "a"}, {"value", "Lee, Anna"}}, {{"code", "e"}, {"value", "editor"}}}}},
            {{"tag", "710"}, {"subfields", {{{"code", "x"}, {"value", "ignored"}}}}},
            "not a field"}}}}};
    const Json basic = RecordMatching::marcContributorBasic({{"title", "Dune"}, {"author", "Someone Else"}}, marc);
    EXPECT_EQ(basic["title"], "Dune");
    EXPECT_EQ(basic["author"], (Json{"Herbert, Frank, 1920-1986"}));
    EXPECT_EQ(basic["contributors"], (Json{"Lee, Anna editor"}));
    const Json empty = RecordMatching::marcContributorBasic(Json::object(), Json{{"record", "x"}});
    EXPECT_EQ(empty["author"], Json::array());
    EXPECT_EQ(empty["contributors"], Json::array());
}

TEST_F(RecordMatchingTest, IsbnFindsTheRecordWhateverItsTitleAndFillsItsUuid) {
    exec(
        "INSERT INTO catalogs (id, catalog_uuid, primary_title, isbn_13, created_at, updated_at) "
        "VALUES ('C1', '', 'Dune', '9780441172719', '2026-01-01', '2026-01-01')");
    Json payload = titled("Another Title", {{"isbn", "978-0-441-17271-9"}});
    EXPECT_EQ(find(payload), "C1");
    EXPECT_EQ(row("SELECT catalog_uuid FROM catalogs WHERE id = 'C1'")->at("catalog_uuid"), "C1");
    EXPECT_EQ(count("catalogs"), 1);
    // A matched record leaves the payload's data fields alone.
    EXPECT_EQ(payload["dataFields"]["basic"]["title"], "Another Title");
}

TEST_F(RecordMatchingTest, TitleMatchesOnlyRecordsWithoutIsbnAndTheSameFingerprint) {
    Json first = titled("Dune", {{"author", "Frank Herbert"}}, {{"publisher", "Chilton"}});
    const std::string id = find(first);

    Json respaced = titled("Dune", {{"author", " Frank   Herbert "}, {"source", "x"}}, {{"publisher", "Chilton "}});
    EXPECT_EQ(find(respaced), id);

    Json otherCase = titled("Dune", {{"author", "FRANK HERBERT"}}, {{"publisher", "Chilton"}});
    EXPECT_NE(find(otherCase), id);

    // A record that has an ISBN is never a title match.
    exec("UPDATE catalogs SET isbn_10 = '0441172717' WHERE id = ?", {id});
    Json again = titled("Dune", {{"author", "Frank Herbert"}}, {{"publisher", "Chilton"}});
    EXPECT_NE(find(again), id);
    EXPECT_EQ(count("catalogs"), 3);
}

TEST_F(RecordMatchingTest, CreatesANewRecordWithItsColumnsRelatedRowsAndMergedDataFields) {
    Json payload = {{"materialTypeKey", "book"},
                    {"dataFields",
                     {{"custom", {{"shelfNote", "x"}}},
                      {"basic",
                       {{"title", " Dune "},
                        {"subtitle", " "},
                        {"isbn", "0-441-17271-7"},
                        {"author", "Frank Herbert, Anna Lee"},
                        {"publisher", "Chilton"},
                        {"subject", "Sand, Desert"},
                        {"shelfLocation", "A1"}}},
                      {"publication", {{"publicationYear", 1965}, {"edition", "1st"}}},
                      {"category", {{"category", "Fiction"}}}}}};
    const std::string id = find(payload);
    const auto record = row("SELECT * FROM catalogs WHERE id = ?", {id});
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["catalog_uuid"], id);
    EXPECT_EQ((*record)["primary_title"], "Dune");
    EXPECT_TRUE((*record)["subtitle"].is_null());
    EXPECT_EQ((*record)["isbn_10"], "0441172717");
    EXPECT_TRUE((*record)["isbn_13"].is_null());
    EXPECT_EQ((*record)["publisher_name"], "Chilton");
    EXPECT_EQ((*record)["published_year"], "1965");
    EXPECT_EQ((*record)["subjects_json"], R"(["Sand","Desert"])");
    EXPECT_EQ((*record)["source"], "shelvora");
    EXPECT_EQ((*record)["confidence_score"], 100);
    const Json metadata = Json::parse((*record)["metadata_json"].get<std::string>());
    EXPECT_EQ(metadata.size(), 3u);
    EXPECT_FALSE(metadata["basic"].contains("shelfLocation"));

    // The payload keeps its other groups in order; the common ones are the sanitised groups.
    const Json& dataFields = payload["dataFields"];
    std::vector<std::string> keys;
    for (const auto& [key, value] : dataFields.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"custom", "basic", "publication", "category", "classification"}));
    EXPECT_EQ(dataFields["classification"], Json::object());

    const auto contributors = rows(
        "SELECT name, role, display_order FROM catalog_contributors WHERE catalog_id = ? ORDER BY display_order", {id});
    ASSERT_EQ(contributors.size(), 2u);
    EXPECT_EQ(contributors[0]["name"], "Frank Herbert");
    EXPECT_EQ(contributors[0]["role"], "author");
    EXPECT_EQ(count("catalog_publications"), 1);
}

TEST_F(RecordMatchingTest, WithoutATitleKeyTheMaterialTypeNameIsTheLookupAndTheNewRecordIsUntitled) {
    Json payload = {{"materialTypeName", "Map"}, {"dataFields", {{"basic", {{"scale", "1:5000"}}}}}};
    const std::string id = find(payload);
    EXPECT_EQ(row("SELECT primary_title FROM catalogs WHERE id = ?", {id})->at("primary_title"), "Untitled");
    // The same data under a record titled with the type name is found by that name.
    exec("UPDATE catalogs SET primary_title = 'Map' WHERE id = ?", {id});
    Json again = {{"materialTypeName", "Map"}, {"dataFields", {{"basic", {{"scale", "1:5000"}}}}}};
    EXPECT_EQ(find(again), id);
}

TEST_F(RecordMatchingTest, ANewRecordFromMarcTakesItsContributorsFromTheMarcFields) {
    Json payload = titled("Dune", {{"author", "Basic Author"}});
    payload["marcSource"] = {{"record",
                              {{"fields",
                                {{{"tag", "700"}, {"subfields", {{{"code", "a"}, {"value", "Second Person"}}}}},
                                 {{"tag", "100"}, {"subfields", {{{"code", "a"}, {"value", "Marc Author"}}}}}}}}}};
    const std::string id = find(payload);
    const auto names =
        rows("SELECT name, role FROM catalog_contributors WHERE catalog_id = ? ORDER BY display_order", {id});
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0]["name"], "Marc Author");
    EXPECT_EQ(names[0]["role"], "author");
    EXPECT_EQ(names[1]["name"], "Second Person");
    // The record's own metadata still comes from the basic group.
    const Json metadata = Json::parse(
        row("SELECT metadata_json FROM catalogs WHERE id = ?", {id})->at("metadata_json").get<std::string>());
    EXPECT_EQ(metadata["basic"]["author"], "Basic Author");
}

TEST_F(RecordMatchingTest, AMatchedRecordGainsAnInlineCoverOnlyWhenItHasNoStoredCoverFile) {
    exec(
        "INSERT INTO catalogs (id, catalog_uuid, primary_title, isbn_13, cover_url, metadata_json, created_at, "
        "updated_at) "
        "VALUES ('C1', 'C1', 'Dune', '9780441172719', NULL, '{\"basic\":{\"title\":\"Dune\"}}', '2026-01-01', "
        "'2026-01-01'), "
        "('C2', 'C2', 'Emma', '9780141439587', '/covers/kept.webp', '{}', '2026-01-01', '2026-01-01')");
    collection::CollectionItemReadHooks hooks;
    hooks.normalizeCoverWithoutDownload = [](sqlite::Connection&, const Json& dataFields, const std::string& catalogId,
                                             const std::string&) {
        Json result = dataFields;
        result["basic"]["coverImage"].erase("dataUrl");
        result["basic"]["coverImage"]["localPath"] = "/covers/" + catalogId + ".webp";
        return result;
    };
    const RecordMatching matching(hooks, [](const std::optional<std::string>& value) {
        return value == std::string("/covers/kept.webp") ? std::optional<std::filesystem::path>(*value) : std::nullopt;
    });
    const Json image = {{"dataUrl", "data:image/png;base64,AAAA"}, {"mimeType", "image/png"}};
    Json dune = titled("Dune", {{"isbn13", "9780441172719"}, {"coverImage", image}});
    Json emma = titled("Emma", {{"isbn13", "9780141439587"}, {"coverImage", image}});
    EXPECT_EQ(find(dune, matching), "C1");
    EXPECT_EQ(find(emma, matching), "C2");

    const auto c1 = row("SELECT cover_url, metadata_json FROM catalogs WHERE id = 'C1'");
    EXPECT_EQ((*c1)["cover_url"], "/covers/C1.webp");
    const Json metadata = Json::parse((*c1)["metadata_json"].get<std::string>());
    EXPECT_EQ(metadata["basic"]["title"], "Dune");
    EXPECT_EQ(metadata["basic"]["coverImage"]["mimeType"], "image/png");
    EXPECT_EQ(row("SELECT cover_url FROM catalogs WHERE id = 'C2'")->at("cover_url"), "/covers/kept.webp");
}

TEST_F(RecordMatchingTest, APresentGroupThatIsNotAMapFailsAndWritesNothing) {
    Json payload = {{"dataFields", {{"basic", {{"title", "Dune"}}}, {"publication", "1965"}}}};
    EXPECT_ANY_THROW(find(payload));
    EXPECT_EQ(count("catalogs"), 0);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
