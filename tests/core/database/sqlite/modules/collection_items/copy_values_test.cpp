#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/database/sqlite/modules/collection_items/copy_search_index.h"
#include "core/database/sqlite/modules/collection_items/copy_state.h"
#include "core/errors/errors.h"

// The copy status rule, metadata cleaning, the shared readers and the comparable copy state:
// no database involved.
namespace shelvora::collection {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(CopyStatusRule, NormalisesOrRefuses) {
    const std::vector<std::pair<Json, std::string>> stored = {
        {" On Loan ", "on loan"}, {"", "available"}, {nullptr, "available"}, {"   ", "available"},
        {"Lost", "lost"},         {"return_damaged", "return_damaged"},
        // Letters outside ASCII are lower-cased too.
        {"ÉGARÉ", "égaré"},       {"ПОТЕРЯН", "потерян"}};
    for (const auto& [input, expected] : stored) EXPECT_EQ(normalizeCopyInventoryStatus(input), expected) << input;

    for (const std::string refused : {"Issued", "ACTIVE", "open", " checked_out ", "fine_paid", "Hold_Queued"}) {
        try {
            normalizeCopyInventoryStatus(refused);
            ADD_FAILURE() << refused << " was accepted";
        } catch (const StateError& error) {
            EXPECT_STREQ(error.what(), "Copy status cannot be a circulation transaction state.");
        }
    }
}

TEST(CopyStatusRule, KeepsTheFirstEightyCharacters) {
    EXPECT_EQ(normalizeCopyInventoryStatus(std::string(60, 'A') + std::string(40, 'B')),
              std::string(60, 'a') + std::string(20, 'b'));
    // Characters, not bytes: a multi-byte character is never cut in half.
    std::string accented;
    for (int i = 0; i < 100; ++i) accented += "\xC3\xA9";  // é
    const auto status = normalizeCopyInventoryStatus(accented);
    EXPECT_EQ(status.size(), 160u);
    EXPECT_NO_THROW(Json(status).dump());
}

TEST(CopyMetadataCleaning, PageCounts) {
    const std::vector<std::pair<Json, Json>> accepted = {
        {"250", 250}, {250, 250}, {" 12 ", 12}, {"+7", 7}, {"0x10", 16}, {"100000", 100000},
        {"", nullptr}, {"  ", nullptr}, {nullptr, nullptr}};
    for (const auto& [input, expected] : accepted) {
        EXPECT_EQ(normalizeCollectionMetadataValue("numberOfPages", input), expected) << input;
        EXPECT_EQ(normalizeCollectionMetadataValue("page_count", input), expected) << input;
    }
    for (const Json& refused : {Json("0"), Json("100001"), Json("12.5"), Json("abc"), Json(12.5), Json("-3"),
                                Json(true), Json::array({1})}) {
        try {
            normalizeCollectionMetadataValue("Number of Pages", refused);
            ADD_FAILURE() << refused << " was accepted";
        } catch (const FormatError& error) {
            EXPECT_STREQ(error.what(), "Number of Pages must be a whole number from 1 to 100,000.");
        }
    }
}

TEST(CopyMetadataCleaning, DateOnlyValues) {
    EXPECT_EQ(normalizeCollectionMetadataValue("issueDate", "2024-05-06T10:00:00Z"), "2024-05-06");
    EXPECT_EQ(normalizeCollectionMetadataValue("acquisition_date", " 2024-05-06 "), "2024-05-06");
    EXPECT_EQ(normalizeCollectionMetadataValue("Date", "2024-05-06 and more"), "2024-05-06");
    EXPECT_EQ(normalizeCollectionMetadataValue("issueDate", "06/05/2024"), "06/05/2024");
    EXPECT_EQ(normalizeCollectionMetadataValue("issueDate", 20240506), 20240506);
    EXPECT_EQ(normalizeCollectionMetadataValue("remarks", "2024-05-06T10:00:00Z"), "2024-05-06T10:00:00Z");
    EXPECT_EQ(normalizeCollectionMetadataValue("dateOfReturn", "2024-05-06T10:00:00Z"), "2024-05-06T10:00:00Z");
}

TEST(CopyMetadataCleaning, DropsIdAndScopeKeysExactly) {
    Json metadata = {{"id", 1},          {"copyId", "c"},   {"copy_uuid", "u"}, {"tenantId", "t"},
                     {"library_id", "l"}, {"catalogId", "x"}, {"created_by", "a"}, {"deletedAt", "d"},
                     {"ID", "kept"},     {"remarks", "r"},   {"issueDate", "2024-05-06T01:00:00Z"}};
    sanitizeCopyMetadata(metadata);
    EXPECT_EQ(metadata, (Json{{"ID", "kept"}, {"remarks", "r"}, {"issueDate", "2024-05-06"}}));
}

TEST(CollectionValues, CatalogSubjectsKeepHeadingsWhileTheyStillReadAsTheSubject) {
    const Json headings = Json::array({"Baggins, Bilbo", "Hobbits Fiction."});
    EXPECT_EQ(catalogSubjects(Json{{"subject", "Baggins, Bilbo; Hobbits Fiction."}, {"subjectHeadings", headings}}),
              (std::vector<std::string>{"Baggins, Bilbo", "Hobbits Fiction."}));
    // The subject text edited since: its own words win, read as before.
    EXPECT_EQ(catalogSubjects(Json{{"subject", "Dragons, Elves"}, {"subjectHeadings", headings}}),
              (std::vector<std::string>{"Dragons", "Elves"}));
    EXPECT_EQ(catalogSubjects(Json{{"subject", "a, b"}}), (std::vector<std::string>{"a", "b"}));
}

// Every reader of a catalogue's ISBNs (item row, desk look-up, search, matching) goes through one
// reading: a blank or unreadable key never hides the value beside it.
TEST(CollectionValues, CatalogIsbnsReadEveryPlaceAnIsbnIsWritten) {
    struct Case {
        const char* what;
        Json basic;
        Json row;
        std::optional<std::string> isbn10;
        std::optional<std::string> isbn13;
    };
    const std::vector<Case> cases = {
        {"isbn only", Json{{"isbn", "978-0-14-044913-6"}}, Json(), std::nullopt, "9780140449136"},
        {"isbn13 only", Json{{"isbn13", "9780140449136"}}, Json(), std::nullopt, "9780140449136"},
        {"both", Json{{"isbn10", "0140449132"}, {"isbn13", "9780140449136"}}, Json(), "0140449132", "9780140449136"},
        {"blank isbn13 beside isbn", Json{{"isbn", "9780140449136"}, {"isbn13", ""}}, Json(), std::nullopt,
         "9780140449136"},
        {"ISBN-10 in isbn", Json{{"isbn", "0-14-044913-2"}, {"isbn13", ""}, {"isbn10", ""}}, Json(), "0140449132",
         std::nullopt},
        {"isbn as a map", Json{{"isbn", Json{{"input", "9780140449136"}}}}, Json(), std::nullopt, "9780140449136"},
        {"blank keys and the columns", Json{{"isbn13", ""}, {"isbn10", nullptr}},
         Json{{"isbn_13", "9780140449136"}, {"isbn_10", "0140449132"}}, "0140449132", "9780140449136"},
        {"the group before the columns", Json{{"isbn13", "9780306406157"}}, Json{{"isbn_13", "9780140449136"}},
         std::nullopt, "9780306406157"},
        {"nothing", Json::object(), Json(), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const IsbnPair isbns = catalogIsbns(c.basic, c.row);
        EXPECT_EQ(isbns.isbn10, c.isbn10) << c.what;
        EXPECT_EQ(isbns.isbn13, c.isbn13) << c.what;
    }
}

TEST(CollectionValues, SharedReaders) {
    EXPECT_EQ(stringList("a, b,,c "), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(stringList(Json::array({" a ", "", 3})), (std::vector<std::string>{" a ", "", "3"}));
    EXPECT_TRUE(stringList(nullptr).empty());
    EXPECT_EQ(mapFromJson("[1,2]"), Json::object());
    EXPECT_EQ(mapFromJson("not json"), Json::object());
    EXPECT_EQ(mapFromJson(R"( {"a":1} )"), (Json{{"a", 1}}));
    EXPECT_EQ(mapFromJson("\n\t{\"a\":[1, \" b \"]}\r\f\v"), (Json{{"a", Json::array({1, " b "})}}));
    EXPECT_EQ(mapFromJson(" \n "), Json::object());
    EXPECT_EQ(mapFromJson(R"({"a":1} x)"), Json::object());
    EXPECT_EQ(nullableText(Json("  x ")), "x");
    EXPECT_EQ(nullableText(Json(" ")), std::nullopt);
    EXPECT_EQ(normalizedKey("Shelf Location"), "shelflocation");
    EXPECT_EQ(normalizedKey("shelf_location"), "shelflocation");
}

TEST(CopyMetadataLendingRestriction, FirstNonBlankSpelling) {
    EXPECT_EQ(copyMetadataLendingRestriction(
                  Json{{"lendingRestriction", " "}, {"lending_restriction", " Reference only "}}),
              "Reference only");
    EXPECT_EQ(copyMetadataLendingRestriction(Json{{"lendingrestriction", "none"}}), "none");
    EXPECT_EQ(copyMetadataLendingRestriction(Json::object()), std::nullopt);
}

Json state(const Json& columns, const Json& metadata) {
    Json data = columns;
    data["copy_metadata_json"] = metadata.is_string() ? metadata : Json(metadata.dump());
    return copyStateFromData(data);
}

TEST(CopyState, ChangedFieldsAndEventType) {
    const Json base = {{"accession_number", "A1"}, {"shelf_location", "S1"}, {"status", "available"}};
    const Json meta = {{"condition", "Good"}, {"accessionNumber", "A1"}, {"language", "en"}};
    struct Case {
        const char* name;
        Json columns;
        Json metadata;
        std::vector<std::string> fields;
        std::optional<std::string> type;
    };
    const std::vector<Case> cases = {
        {"same values, other key order, other column copies", base,
         Json{{"language", "en"}, {"condition", "Good"}, {"accessionNumber", "OTHER"}}, {}, std::nullopt},
        {"condition only",
         base,
         Json{{"condition", "Worn"}, {"accessionNumber", "A1"}, {"language", "en"}},
         {"condition", "copy_metadata"},
         "condition_changed"},
        {"accession only", Json{{"accession_number", "A2"}, {"shelf_location", "S1"}, {"status", "available"}}, meta,
         {"accession_number"}, "metadata_updated"},
        {"status and shelf", Json{{"accession_number", "A1"}, {"shelf_location", "S2"}, {"status", "lost"}}, meta,
         {"shelf_location", "status"}, "status_changed"},
        {"shelf only", Json{{"accession_number", "A1"}, {"shelf_location", "S2"}, {"status", "available"}}, meta,
         {"shelf_location"}, "location_changed"},
        {"letter case of the status counts", Json{{"accession_number", "A1"}, {"shelf_location", "S1"}, {"status", "Available"}},
         meta, {"status"}, "status_changed"},
        {"empty text differs from null", Json{{"accession_number", "A1"}, {"shelf_location", "S1"}, {"status", "available"}, {"barcode", ""}},
         meta, {"barcode"}, "metadata_updated"},
        {"another field added", base,
         Json{{"condition", "Good"}, {"language", "en"}, {"extra", Json{{"b", 1}, {"a", 2}}}}, {"copy_metadata"},
         "metadata_updated"},
    };
    const auto before = state(base, meta);
    for (const auto& c : cases) {
        const auto after = state(c.columns, c.metadata);
        EXPECT_EQ(copyStateChangedFields(before, after), c.fields) << c.name;
        EXPECT_EQ(copyEventTypeForStateChange(before, after), c.type) << c.name;
    }
}

TEST(CopyState, MetadataFingerprint) {
    EXPECT_EQ(copyStateMetadataFingerprint(state(Json::object(), Json(""))), std::nullopt);
    EXPECT_EQ(copyStateMetadataFingerprint(copyStateFromData(Json::object())), std::nullopt);
    EXPECT_EQ(copyStateMetadataFingerprint(state(Json::object(), Json("{broken"))), "{broken");
    EXPECT_EQ(copyStateMetadataFingerprint(state(Json::object(), Json{{"b", {{"d", 1}, {"c", 2}}}, {"Status", "x"}, {"a", 1}})),
              R"({"a":1,"b":{"c":2,"d":1}})");
    // Broken metadata is compared by its text and never fails.
    EXPECT_EQ(copyStateChangedFields(state(Json::object(), Json("{broken")), state(Json::object(), Json("{broken "))),
              (std::vector<std::string>{"copy_metadata"}));
}

TEST(CopyRowsSerialize, ReadsCopyBackFromColumnsAndMetadata) {
    const Json copiesRow = {{"id", "c1"},
                            {"copy_uuid", nullptr},
                            {"library_id", "lib-1"},
                            {"accession_number", "A1"},
                            {"barcode", "B-column"},
                            {"qr_code", nullptr},
                            {"rfid_uid", nullptr},
                            {"shelf_location", "S1"},
                            {"status", "  "},
                            {"copy_metadata_json",
                             R"({"barcode":"B-meta","qrCode":null,"status":"lost","lending_restriction":"Ref","remarks":"r"})"},
                            {"created_at", "2025-01-01T00:00:00.000Z"},
                            {"updated_at", "2025-01-02T00:00:00.000Z"}};
    const auto row = serializeCopyRow(copiesRow);
    EXPECT_EQ(row["copyId"], "c1");
    EXPECT_EQ(row["copyUuid"], "c1");
    EXPECT_EQ(row["libraryId"], "lib-1");
    EXPECT_EQ(row["accessionNumber"], "A1");
    EXPECT_EQ(row["barcode"], "B-meta") << "the metadata's value wins when not null";
    EXPECT_TRUE(row["qrCode"].is_null());
    EXPECT_EQ(row["shelfLocation"], "S1");
    EXPECT_EQ(row["status"], "lost") << "a blank status column falls back to the metadata";
    EXPECT_EQ(row["lendingRestriction"], "Ref");
    EXPECT_EQ(row["remarks"], "r");
    EXPECT_EQ(row["createdAt"], "2025-01-01T00:00:00.000Z");
    EXPECT_EQ(row["updatedAt"], "2025-01-02T00:00:00.000Z");

    Json withStatus = copiesRow;
    withStatus["status"] = " damaged ";
    withStatus["copy_uuid"] = "u1";
    const auto second = serializeCopyRow(withStatus);
    EXPECT_EQ(second["status"], "damaged");
    EXPECT_EQ(second["copyUuid"], "u1");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::collection
