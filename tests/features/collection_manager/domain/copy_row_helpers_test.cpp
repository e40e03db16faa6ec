#include <gtest/gtest.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/copy_cell_values.h"
#include "features/collection_manager/domain/copy_row_helpers.h"
#include "features/collection_manager/domain/session_collection_row.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

Json parsed(const char* text) { return Json::parse(text); }

}  // namespace

TEST(CopyRowIdentityTest, TemporaryIdsArePassedOverOnlyUnderCopyIdKeys) {
    struct Case {
        const char* row;
        const char* identity;
    };
    const Case cases[] = {
        {R"({"copyId": "copy-1734412345678901", "copyUuid": "u-1"})", "u-1"},
        {R"({"copyId": "copy-1734412345678901"})", ""},
        {R"({"copyId": "COPY-17-AB", "uuid": "u-2"})", "u-2"},
        {R"({"copyId": "copy-17-ab-cd"})", "copy-17-ab-cd"},
        {R"({"copy_id": "copy-5", "id": "copy-6"})", "copy-6"},
        {R"({"copyId": "  ", "copy_id": null, "id": 42})", "42"},
        {R"({"status": "Available"})", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(copyRowIdentity(parsed(c.row)), c.identity) << c.row;
}

TEST(ReconcileSavedCopyRowsTest, MatchesByIdentityThenPositionAndKeepsEnteredDates) {
    const Json submitted = parsed(R"([
        {"copyId": "c-2", "accessionNumber": "A2", "remarks": "edited"},
        {"copyId": "copy-1734412345678901", "accessionNumber": "", "issueDate": "2026-01-01", "note": "mine"},
        {"accessionNumber": "", "date": ""}])");
    const Json saved = parsed(R"([
        {"copyId": "c-2", "accessionNumber": "A2", "remarks": "stored"},
        {"copyId": "c-9", "accessionNumber": "LIB-0009", "issueDate": ""},
        {"copyId": "c-10", "accessionNumber": "LIB-0010", "date": "2026-03-03"},
        {"copyId": "c-2", "accessionNumber": "A2"},
        {"copyId": "c-11", "accessionNumber": "LIB-0011"}])");
    const Json shown = reconcileSavedCopyRows(submitted, saved, {"issueDate", "date"});
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0]["remarks"], "stored");  // saved values win
    EXPECT_EQ(shown[1]["copyId"], "c-9");      // a new row takes the saved row at its position
    EXPECT_EQ(shown[1]["accessionNumber"], "LIB-0009");
    EXPECT_EQ(shown[1]["issueDate"], "2026-01-01");  // blank saved date: the entered one stays
    EXPECT_EQ(shown[1]["note"], "mine");             // keys only the user had stay
    EXPECT_EQ(shown[2]["date"], "2026-03-03");       // blank entered date: the saved one shows
    EXPECT_EQ(shown[3]["copyId"], "c-11");           // unmatched saved row appended, the repeat of c-2 dropped
}

TEST(ReconcileSavedCopyRowsTest, AStoredRowIsNotTakenByANewRowBeforeIt) {
    // The new row comes first, the store answers the stored copy first.
    const Json submitted = parsed(R"([{"accessionNumber": "N1"}, {"copyId": "c-2"}])");
    const Json saved = parsed(R"([{"copyId": "c-2", "accessionNumber": "A2"}, {"id": "c-9", "accessionNumber": "N1"}])");
    const Json shown = reconcileSavedCopyRows(submitted, saved, {});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]["id"], "c-9");  // its position was taken: it pairs with the unclaimed saved row
    EXPECT_EQ(shown[1]["accessionNumber"], "A2");
}

TEST(CopyRowHelpersTest, DateKeysDefaultsAndPageCount) {
    const auto keys = copyDateFieldKeys({parsed(R"({"key": " acquired ", "type": " Date Picker "})"),
                                         parsed(R"({"key": "", "type": "date"})"),
                                         parsed(R"({"key": "note", "type": "Text"})")});
    EXPECT_TRUE(keys.count("acquired"));
    EXPECT_TRUE(keys.count("issueDate"));
    EXPECT_FALSE(keys.count("note"));
    EXPECT_EQ(keys.size(), 6u);

    const Json defaults = copyDefaultsForNewRow(parsed(R"({"copyId": "c", "uuid": "u", "accessionNumber": "A",
        "barcode": "B", "qr_code": "Q", "rfidUid": "R", "created_at": "t", "libraryId": "L", "status": "Lost",
        "digitalAccess": {"x": 1}})"));
    EXPECT_EQ(defaults, parsed(R"({"libraryId": "L", "status": "Lost", "digitalAccess": {"x": 1}})"));

    const Json data = parsed(R"({"basic": {"numberOfPages": " 320 "}})");
    EXPECT_EQ(copyDefaultsWithCatalogPageNumber(Json{{"numberOfPages", " "}}, data)["numberOfPages"], " 320 ");
    EXPECT_EQ(copyDefaultsWithCatalogPageNumber(Json{{"numberOfPages", 12}}, data)["numberOfPages"], 12);
    EXPECT_FALSE(copyDefaultsWithCatalogPageNumber(Json::object(), Json::object()).contains("numberOfPages"));
}

TEST(CopyRowHelpersTest, LibraryOfANewRow) {
    const std::vector<CopyLibraryOption> libraries{{"L1", "Main"}, {" L2 ", "Branch"}};
    const Json rows = parsed(R"([{"libraryId": "L2"}, {"library_id": "gone"}, {"libraryId": ""}])");
    EXPECT_EQ(selectCopyLibraryId(Json::object(), libraries, {}, rows), "L2");
    EXPECT_EQ(selectCopyLibraryId(Json{{"library_id", "L1"}}, libraries, {}, Json::array()), "L1");
    EXPECT_EQ(selectCopyLibraryId(Json::object(), libraries, {"other", "L2"}, Json::array()), "L2");
    EXPECT_EQ(selectCopyLibraryId(Json::object(), libraries, {}, Json::array()), "L1");
    EXPECT_EQ(selectCopyLibraryId(Json{{"libraryId", "X"}}, {}, {}, Json::array()), "X");  // nothing selectable
    EXPECT_EQ(selectCopyLibraryId(Json::object(), {}, {}, Json::array()), "");

    EXPECT_EQ(withCopyLibraryDefault(Json{{"libraryId", "L2"}}, "L1", libraries)["libraryId"], "L2");
    EXPECT_EQ(withCopyLibraryDefault(Json{{"libraryId", "gone"}}, "L1", libraries)["libraryId"], "L1");
    EXPECT_EQ(withCopyLibraryDefault(Json{{"libraryId", "gone"}}, "nope", libraries)["libraryId"], "gone");
    EXPECT_EQ(normalizeSelectableLibraryId(" L2 ", libraries), "L2");
}

TEST(CopyRowHelpersTest, CopyFieldsOfAnItem) {
    const Json stored = parsed(R"({"id": "r1", "typeKey": "book", "copyFields": {"standard": {"shelf": "A", "note": ""}}})");
    const auto bookFields = copyDialogFields(sessionRowFromPersisted(stored), {});
    ASSERT_FALSE(bookFields.empty());
    for (const Json& field : bookFields) {
        EXPECT_NE(field["key"], "branch");
        EXPECT_NE(field.value("visible", true), false);
    }

    const auto countOnly = CollectionMaterialTypePreset::fromJson(
        parsed(R"({"key": "kit", "name": "Kit", "advancedConfig": {"copyTrackingMode": "countOnly"}})"));
    Json kitItem = stored;
    kitItem["typeKey"] = "kit";
    const auto kitFields = copyDialogFields(sessionRowFromPersisted(kitItem), {countOnly});
    ASSERT_EQ(kitFields.size(), 2u);
    EXPECT_EQ(kitFields[0], parsed(R"({"key": "shelf", "label": "shelf", "type": "Text", "visible": true})"));
    kitItem.erase("copyFields");
    EXPECT_TRUE(copyDialogFields(sessionRowFromPersisted(kitItem), {countOnly}).empty());
}

TEST(CopyCellValuesTest, SelectValuesAndFileChecks) {
    const std::vector<std::string> items{"Available", "Under Repair", " Lost "};
    EXPECT_EQ(canonicalCopyDropdownValue("available", items), "Available");
    EXPECT_EQ(canonicalCopyDropdownValue("under_repair", items), "Under Repair");
    EXPECT_EQ(canonicalCopyDropdownValue("UNDER--REPAIR", items), "Under Repair");
    EXPECT_EQ(canonicalCopyDropdownValue("Lost", items), "Lost");
    EXPECT_EQ(canonicalCopyDropdownValue("Missing", items), std::nullopt);
    EXPECT_EQ(canonicalCopyDropdownValue("  ", items), std::nullopt);

    const Json documents = parsed(R"({"type": "File", "acceptedExtensions": ["pdf", ".Epub", ""]})");
    EXPECT_EQ(copyFileExtensions(documents, "acceptedExtensions"), (std::vector<std::string>{".pdf", ".epub"}));
    EXPECT_EQ(filePickerAllowedExtensions(documents), (std::vector<std::string>{"pdf", "epub"}));
    struct Case {
        const Json* field;
        const char* name;
        bool allowed;
    };
    const Json blocked = parsed(R"({"type": "File", "blockedExtensions": [".exe"]})");
    const Case cases[] = {{&documents, "Report.PDF", true},  {&documents, "book.epub", true},
                          {&documents, "dump.tar.gz", false}, {&documents, "README", false},
                          {&documents, "name.", false},       {&blocked, "tool.EXE", false},
                          {&blocked, "song.mp3", true},       {&blocked, "noextension", false}};
    for (const auto& c : cases) EXPECT_EQ(isAllowedCopyFile(*c.field, c.name), c.allowed) << c.name;

    EXPECT_EQ(chosenCopyFileValue("Book.PDF", "/home/u/Book.PDF", "k-1"),
              parsed(R"({"name": "Book.PDF", "extension": "pdf", "resourceKey": "k-1", "sourcePath": "/home/u/Book.PDF"})"));
    EXPECT_FALSE(chosenCopyFileValue("Book.PDF", " ", "k-1").contains("sourcePath"));
}

TEST(SessionCollectionRowTest, MappingOfStoredItems) {
    const auto onlyCatalog = sessionRowFromPersisted(parsed(R"({"catalogId": "cat-1"})"), 77);
    EXPECT_EQ(onlyCatalog.id, "cat-1");
    EXPECT_EQ(onlyCatalog.catalogId, "cat-1");
    EXPECT_EQ(onlyCatalog.typeKey, "book");
    EXPECT_EQ(onlyCatalog.type, "");
    EXPECT_EQ(onlyCatalog.identifiers, "-");
    EXPECT_EQ(sessionRowFromPersisted(Json::object(), 77).id, "row-77");

    const auto row = sessionRowFromPersisted(parsed(R"({
        "id": "r1", "title": "   ", "materialTypeName": "Book", "libraryIds": ["L1", "", 5],
        "libraryNames": ["Main", "Branch"], "copyRows": [{"copyId": "a"}, {"copyId": "b"}, "x", {"copyId": "c"}],
        "identifiers": "-", "isbn_13": "9780306406157",
        "dataFields": {"basic": {"issn": " 1234-5678 ", "coverImage": {"url": ""}, "itemImage": "cover.png"}},
        "owningLibraries": [{"id": " L1 ", "name": " Main "}, {"id": "L2"}, "x"],
        "duplicate": "true", "accessionSettings": [1]})"));
    EXPECT_EQ(row.title, "Book");
    EXPECT_EQ(row.type, "Book");
    EXPECT_EQ(row.libraryIds, (std::vector<std::string>{"L1", "5"}));
    EXPECT_EQ(row.libraryAccess, "Main, Branch");
    EXPECT_EQ(row.copies, 3);
    EXPECT_EQ(row.currentIssuesCount, 3);
    EXPECT_EQ(row.identifiers, "isbn13: 9780306406157 / issn: 1234-5678");
    EXPECT_EQ(row.imageUrl, "cover.png");
    EXPECT_EQ(row.owningLibraries, (std::vector<CollectionOwningLibrary>{{"L1", "Main"}}));
    EXPECT_FALSE(row.duplicate);
    EXPECT_EQ(row.accessionSettings, Json::object());

    EXPECT_EQ(sessionRowFromPersisted(parsed(R"({"id": "r", "copies": "abc"})")).currentIssuesCount, 0);
    EXPECT_EQ(sessionRowFromPersisted(parsed(R"({"id": "r", "copies": 3.0})")).copies, 0);
    const auto periodical = sessionRowFromPersisted(parsed(R"({"id": "r", "copies": 5, "currentIssuesCount": 2,
        "imageUrl": "", "coverUrl": "c.jpg", "isbn10": "0306406152", "isbn13": "9780306406157"})"));
    EXPECT_EQ(periodical.copies, 5);
    EXPECT_EQ(periodical.currentIssuesCount, 2);
    EXPECT_EQ(periodical.imageUrl, "c.jpg");
    EXPECT_EQ(periodical.identifiers, "isbn10: 0306406152 / isbn13: 9780306406157");

    const auto changed = periodical.copyWith({.copies = 0});
    EXPECT_EQ(changed.copies, 0);
    EXPECT_EQ(changed.currentIssuesCount, 2);
    EXPECT_EQ(changed.imageUrl, "c.jpg");

    EXPECT_THROW(sessionRowFromPersisted(parsed(R"({"copyRows": {"a": 1}})")), std::invalid_argument);
    EXPECT_THROW(sessionRowFromPersisted(parsed(R"({"libraryNames": "Main"})")), std::invalid_argument);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
