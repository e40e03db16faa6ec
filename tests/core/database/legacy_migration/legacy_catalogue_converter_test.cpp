#include "core/database/legacy_migration/legacy_catalogue_converter.h"

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_connection.h"
#include "support/in_memory_legacy_target_lookup.h"
#include "support/legacy_database_fixture.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace legacy_migration;
using testing::InMemoryLegacyTargetLookup;
using testing::LegacyDatabaseFixture;

Json parsed(const Json& text) { return Json::parse(text.get<std::string>()); }

class LegacyCatalogueConverterTest : public ::testing::Test {
protected:
    LegacyCatalogueConverterTest() : fixture(folder.path() / "old.db") {
        fixture.table("itemDetails", {"itemAccession", "itemTitle", "itemAuthor", "itemPublisher", "itemIsbn",
                                      "itemCat", "itemSubject", "itemClassification", "addInfo1", "addInfo2",
                                      "entryDate", "imagePath"});
        fixture.table("lostDamage", {"itemAccn", "itemStatus", "entryDate"});
    }

    LegacyCanonicalBundle convert(LegacyCatalogueOptions options = {}) {
        LegacyCanonicalBundle bundle;
        auto session = fixture.session();
        LegacyConversionContext context{fixture.connection(), session, "tenant-1", "library-1",
                                        "2026-12-19T10:00:00.000Z", target, bundle, "staff-1"};
        LegacyCatalogueConverter converter(context, std::move(options));
        result = converter.build(definitions, LegacyCollectionCategories{});
        return bundle;
    }

    testing::TemporaryDirectory folder;
    LegacyDatabaseFixture fixture;
    InMemoryLegacyTargetLookup target;
    LegacyFieldDefinitions definitions;
    LegacyCollectionResult result;
};

TEST(LegacyCatalogueValues, IsbnsAndYears) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> isbns{
        {"0-306-40615-2", "0306406152"}, {"0306406153", std::nullopt}, {"978-0-306-40615-7", "9780306406157"},
        {"9780306406158", std::nullopt}, {"0-8044-2957-x", "080442957X"}, {"X123456789", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : isbns) EXPECT_EQ(LegacyCatalogueConverter::isbn(Json(text)), expected) << text;
    EXPECT_EQ(LegacyCatalogueConverter::isbn13From10("0306406152"), "9780306406157");
    EXPECT_EQ(LegacyCatalogueConverter::isbn13From10("080442957X"), "9780804429573");
    const std::vector<std::pair<std::string, std::optional<std::string>>> years{
        {"c. 1998, reprint 2004", "1998"}, {"12345", std::nullopt}, {"1499", std::nullopt}, {"2199", "2199"},
        {"y2001", std::nullopt}, {"(2001)", "2001"},
    };
    for (const auto& [text, expected] : years) EXPECT_EQ(LegacyCatalogueConverter::year(Json(text)), expected) << text;
}

TEST(LegacyCatalogueValues, VotesPreferTheCommonThenTheLongerThenTheSmallerSpelling) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"The Hobbit", "THE HOBBIT", "the  hobbit"}, "The Hobbit"},
        {{"Hobbit", "The Hobbit"}, "The Hobbit"},
        {{"abc", "Abd"}, "Abd"},
        {{"b", "a", "a"}, "a"},
    };
    for (const auto& [values, chosen] : cases) {
        LegacyPreferredValue votes;
        for (const auto& value : values) votes.add(value);
        votes.finalize();
        EXPECT_EQ(votes.chosen(), chosen);
    }
}

// A group counts its votes packed while rows come in; what it chooses once closed must be what
// counting each row's values one by one gives, long values (past one length byte) included.
TEST(LegacyCatalogueValues, AGroupChoosesFromTheVotesOfAllItsRows) {
    const std::string longTitle = "The " + std::string(300, 'x');
    const auto row = [](std::string title, std::string author, std::string note, std::string label) {
        LegacyCollectionMetadata metadata;
        metadata.title = std::move(title);
        metadata.author = std::move(author);
        if (!note.empty()) metadata.customFields.emplace_back("legacy_note", std::move(note));
        metadata.customLabels["legacy_note"] = std::move(label);
        return metadata;
    };
    LegacyCatalogAggregate group;
    group.add(row(longTitle, "Tolkien", "Gift", "Note"));
    group.add(row("Hobbit", " TOLKIEN ", "", "Remark"));
    group.add(row(longTitle, "J. Tolkien", "gift", "Remark"));
    group.add(row("hobbit", "J. Tolkien", "Loan", "Remark"));
    group.add(row("HOBBIT", "j. tolkien", "", "Remark"));

    EXPECT_EQ(group.legacyCopyCount(), 5);
    EXPECT_EQ(group.chosen("title"), "Hobbit");
    EXPECT_EQ(group.chosen("author"), "J. Tolkien");
    EXPECT_EQ(group.chosen("custom:legacy_note"), "Gift");
    EXPECT_EQ(group.chosen("publisher"), "");
    EXPECT_EQ(group.conflictingFields(), (std::vector<std::string>{"title", "author", "custom:legacy_note"}));
    EXPECT_EQ(group.toDataFields()["custom"], (Json{{"legacy_note", "Gift"}}));

    LegacyCatalogAggregate tie;
    tie.add(row(longTitle, "", "", "Note"));
    tie.add(row("The Hobbit", "", "", "Note"));
    EXPECT_EQ(tie.chosen("title"), longTitle);
    tie.add(row("The Hobbit", "", "", "Note"));
    EXPECT_EQ(tie.chosen("title"), longTitle) << "rows after the group closed are not counted";
    EXPECT_EQ(tie.legacyCopyCount(), 2);
}

TEST_F(LegacyCatalogueConverterTest, RowsOfOneTitleFormOneCatalogueWithACopyEach) {
    definitions = {{"book", {{1, "legacy_publisher", "Publisher"}, {2, "legacy_note", "Note"}}}};
    fixture.row("itemDetails", {{"itemAccession", "1"}, {"itemTitle", "The Hobbit"}, {"itemIsbn", "0-306-40615-2"},
                                {"itemCat", "Book"}, {"itemPublisher", "Allen"}, {"itemClassification", "823"}});
    fixture.row("itemDetails", {{"itemAccession", "2"}, {"itemTitle", "THE HOBBIT"}, {"itemIsbn", "0306406152"},
                                {"itemCat", "Book"}, {"itemPublisher", "allen "}, {"addInfo2", "signed"}});
    fixture.row("itemDetails", {{"itemAccession", "3"}, {"itemTitle", "Hobbit"}, {"itemIsbn", "9780306406157"},
                                {"itemCat", "Book"}, {"itemPublisher", "Unwin"}});
    // A wrong check digit groups by title, author and publisher; a blank author makes a group alone.
    fixture.row("itemDetails", {{"itemAccession", "4"}, {"itemTitle", "Dune"}, {"itemAuthor", "Herbert"},
                                {"itemPublisher", "Chilton"}, {"itemIsbn", "0306406153"}});
    fixture.row("itemDetails", {{"itemAccession", "5"}, {"itemTitle", "dune"}, {"itemAuthor", "herbert"},
                                {"itemPublisher", "CHILTON"}, {"itemCat", "Daily"}});
    fixture.row("itemDetails", {{"itemAccession", "6"}, {"itemTitle", "Dune"}, {"itemPublisher", "Chilton"}});

    const auto bundle = convert();
    const auto& catalogs = bundle.rows("catalogs");
    ASSERT_EQ(catalogs.size(), 3u);
    EXPECT_EQ(catalogs[0]["isbn_13"], "9780306406157");
    EXPECT_EQ(catalogs[0]["isbn_10"], "0306406152");
    EXPECT_EQ(catalogs[0]["primary_title"], "The Hobbit");
    EXPECT_EQ(catalogs[0]["publisher_name"], "Allen");
    const auto metadata = parsed(catalogs[0]["metadata_json"]);
    EXPECT_EQ(metadata["legacy_copy_count"], 3);
    EXPECT_EQ(metadata["legacy_group_key"], "isbn:9780306406157");
    EXPECT_EQ(metadata["legacy_conflicting_fields"], (Json{"title", "publisher"}));
    EXPECT_EQ(metadata["legacy_sample"]["itemAccession"], "1");
    EXPECT_EQ(parsed(catalogs[1]["metadata_json"])["legacy_group_key"], "text:dune|herbert|chilton");
    EXPECT_EQ(parsed(catalogs[2]["metadata_json"])["legacy_group_key"], "row:6");
    EXPECT_EQ(bundle.rows("catalog_classifications").size(), 1u);
    EXPECT_EQ(bundle.rows("catalog_contributors").size(), 1u);  // only Dune by Herbert has an author
    const auto fields = parsed(bundle.rows("library_catalogs")[0]["local_metadata_json"])["dataFields"];
    EXPECT_EQ(fields["custom"], (Json{{"legacy_note", "signed"}}));
    EXPECT_EQ(fields["basic"]["isbn13"], "9780306406157");
    // The group's category decides the material type ("Daily" is a newspaper, the first row's votes win).
    EXPECT_EQ(bundle.rows("tenant_catalogs")[1]["material_type_key"], "book");

    const auto& copies = bundle.rows("copies");
    ASSERT_EQ(copies.size(), 6u);
    EXPECT_EQ(copies[2]["library_catalog_id"], bundle.rows("library_catalogs")[0]["id"]);
    EXPECT_TRUE(catalogs[0]["cover_url"].is_null());
    EXPECT_EQ(bundle.mappings.size(), 18u);
    EXPECT_EQ(bundle.mappings[1]["target_table"], "catalogs");
    EXPECT_EQ(result.coversDetected, 0);
}

TEST_F(LegacyCatalogueConverterTest, AnItemWithAValueOverItsFieldsBoundIsLeftOutWithAMessage) {
    fixture.row("itemDetails", {{"itemAccession", "A1"}, {"itemTitle", std::string(80000, 't')}});
    fixture.row("itemDetails", {{"itemAccession", "A2"}, {"itemTitle", "Dune"}, {"itemPublisher", std::string(40000, 'p')}});
    fixture.row("itemDetails", {{"itemAccession", "A3"}, {"itemTitle", std::string(500, 't')}});

    const auto bundle = convert();
    ASSERT_EQ(bundle.rows("copies").size(), 1u);
    EXPECT_EQ(bundle.rows("catalogs").size(), 1u);
    EXPECT_EQ(bundle.rows("catalogs")[0]["primary_title"], std::string(500, 't'));
    std::vector<std::string> flagged;
    for (const auto& message : bundle.messages) {
        if (message["code"] == "legacy_item_value_too_long") flagged.push_back(message["details_json"]);
    }
    EXPECT_EQ(flagged, (std::vector<std::string>{R"({"column":"itemTitle"})", R"({"column":"itemPublisher"})"}));
}

TEST_F(LegacyCatalogueConverterTest, AccessionsAreOneIdentifierAsTheCatalogueStoreComparesThem) {
    fixture.row("itemDetails", {{"itemAccession", "ACC 001"}, {"itemTitle", "A"}, {"entryDate", "31/12/2019"}});
    fixture.row("itemDetails", {{"itemAccession", " acc001 "}, {"itemTitle", "B"}});
    fixture.row("itemDetails", {{"itemAccession", nullptr}, {"itemTitle", nullptr}});
    fixture.row("lostDamage", {{"itemAccn", "Acc001"}, {"itemStatus", "Lost in transit"}, {"entryDate", "2020-01-05"}});
    fixture.row("lostDamage", {{"itemAccn", "LEGACY-3"}, {"itemStatus", "Water damaged"}});
    fixture.row("lostDamage", {{"itemAccn", "nothing"}, {"itemStatus", "Missing"}});

    const auto bundle = convert();
    const auto& copies = bundle.rows("copies");
    std::vector<std::string> accessions;
    for (const auto& copy : copies) accessions.push_back(copy["accession_number"]);
    EXPECT_EQ(accessions, (std::vector<std::string>{"ACC 001", "acc001-DUP-2", "LEGACY-3"}));
    EXPECT_EQ(copies[0]["status"], "Lost");
    EXPECT_EQ(copies[1]["status"], "Available");
    EXPECT_EQ(copies[2]["status"], "Damaged");
    // A bare legacy day becomes its start in the run's zone (UTC here), as every other stamp.
    EXPECT_EQ(copies[0]["created_at"], "2019-12-31T00:00:00.000Z");
    EXPECT_EQ(parsed(copies[1]["copy_metadata_json"])["original_accession"], "acc001");

    const auto& identifiers = bundle.rows("copy_identifiers");
    EXPECT_EQ(identifiers[0]["normalized_value"], "ACC001");
    EXPECT_EQ(identifiers[0]["current_lookup_key"], "ACC001");
    EXPECT_EQ(identifiers[1]["normalized_value"], "ACC001-DUP-2");
    EXPECT_EQ(identifiers[1]["reason"], "legacy_duplicate_preserved");
    EXPECT_EQ(result.accessionCopies.find("ACC001")->copyId, copies[0]["id"]);

    std::vector<std::string> outcomes;
    for (const auto& mapping : bundle.mappings) {
        if (mapping["target_table"] == "copies") outcomes.push_back(mapping["outcome"].get<std::string>() + mapping["metadata_json"].get<std::string>());
    }
    EXPECT_EQ(outcomes, (std::vector<std::string>{
                            "migrated{\"accession\":\"ACC 001\"}",
                            "preserved_with_fallback{\"accession\":\"acc001\",\"duplicate_accession_renamed\":true}",
                            "preserved_with_fallback{\"accession\":\"LEGACY-3\",\"generated_accession\":true,"
                            "\"generated_title\":true}"}));
    EXPECT_EQ(bundle.rows("catalogs")[2]["primary_title"], "Untitled legacy item (LEGACY-3)");
    EXPECT_EQ(parsed(bundle.rows("catalogs")[2]["metadata_json"])["generated_title_fallback"], true);

    const auto& events = bundle.rows("copy_events");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["event_subtype"], "lost");
    EXPECT_EQ(events[0]["performed_at"], "2020-01-05T00:00:00.000Z");
    EXPECT_EQ(events[1]["to_value_json"], "{\"status\":\"Damaged\"}");
    ASSERT_EQ(bundle.messages.size(), 1u);
    EXPECT_EQ(bundle.messages[0]["code"], "legacy_condition_item_missing");
    EXPECT_EQ(bundle.messages[0]["source_key"], "3");
}

TEST_F(LegacyCatalogueConverterTest, CoversCountOnlyWithTheCoverImagesArea) {
    for (const char* cover : {"base64string", "cover.png", ""}) fixture.row("itemDetails", {{"itemTitle", cover}, {"imagePath", cover}});
    LegacyCatalogueOptions options;
    options.coverImages = true;
    std::vector<std::int64_t> progress;
    options.progress = [&](const LegacyMigrationProgress& p) { progress.push_back(p.done); };
    convert(options);
    EXPECT_EQ(result.coversDetected, 1);
    convert();
    EXPECT_EQ(result.coversDetected, 0);
    EXPECT_EQ(convert().toDoorBundle(), convert().toDoorBundle());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
