#include <gtest/gtest.h>

#include <stdexcept>

#include "core/database/sqlite/modules/collection_items/summary_seed.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::Json;

class CopySummaryRefresh : public DerivedRowsStoreTest {
protected:
    CopySummaryRefresh() {
        addRecord("C1", "Dune", Json{{"subtitle", "Part One"}, {"publisher_name", "Chilton"}, {"isbn_10", " 0441172717 "},
                                     {"subjects_json", R"(["Science fiction"])"}});
        addHolding("H1", "C1");
    }

    Json counts(const std::string& holdingId) {
        const auto summary = summaryRow(holdingId);
        if (!summary) return nullptr;
        Json picked;
        for (const char* key : {"total_copies", "available_count", "issued_count", "lost_count", "damaged_count",
                                "withdrawn_count", "attention_count", "restricted_count", "current_identifier_count",
                                "current_periodical_issue_count", "status_summary", "status_text"}) {
            picked[key] = (*summary)[key];
        }
        return picked;
    }
};

TEST_F(CopySummaryRefresh, HoldingWithoutCopiesHasZeroCountsAndCatalogueTextsOnly) {
    addCopy("H1", {.id = "gone", .status = "Lost", .accession = "A-9", .deletedAt = "2026-02-01T00:00:00Z"});
    refresh("H1");

    EXPECT_EQ(counts("H1"), (Json{{"total_copies", 0}, {"available_count", 0}, {"issued_count", 0}, {"lost_count", 0},
                                  {"damaged_count", 0}, {"withdrawn_count", 0}, {"attention_count", 0},
                                  {"restricted_count", 0}, {"current_identifier_count", 0},
                                  {"current_periodical_issue_count", 0}, {"status_summary", "no_copies"},
                                  {"status_text", nullptr}}));
    const auto index = indexRow("H1");
    ASSERT_TRUE(index);
    EXPECT_EQ((*index)["title_text"], "Dune Part One");
    EXPECT_EQ((*index)["identifier_text"], "ISBN-10 0441172717");
    EXPECT_EQ((*index)["copy_identifier_text"], nullptr);
    EXPECT_EQ((*index)["shelf_text"], nullptr);
    EXPECT_EQ((*index)["status_text"], nullptr);
    EXPECT_EQ((*index)["search_text"], "Dune Part One ISBN-10 0441172717 Chilton Science fiction");
    EXPECT_EQ((*index)["material_type_key"], "book");
}

TEST_F(CopySummaryRefresh, CountsFollowStatusesAndOpenLoans) {
    struct Case {
        const char* name;
        std::vector<std::string> statuses;
        int openLoans;  // on the first copies, in order
        Json expected;  // available, issued, lost, attention, status_summary, status_text
    };
    const std::vector<Case> cases{
        {"three lost", {"Lost", "Lost", "Lost"}, 0, Json::array({0, 0, 3, 3, "lost", "|lost|"})},
        {"two available on loan", {"Available", "Available"}, 2, Json::array({0, 2, 0, 0, "unavailable", "|available|"})},
        {"available and damaged", {"Available", "Damaged"}, 0,
         Json::array({1, 0, 0, 1, "available", "|available|damaged|"})},
        // Loans of copies marked otherwise must not take the count below zero.
        {"more loans than available copies", {"Available", "Available", "Lost", "Damaged", "Withdrawn"}, 4,
         Json::array({0, 4, 1, 3, "unavailable", "|available|lost|damaged|withdrawn|"})},
    };
    int holding = 0;
    for (const auto& c : cases) {
        const std::string id = "HC" + std::to_string(++holding);
        addRecord("R" + id, "Record " + id);
        addHolding(id, "R" + id);
        for (std::size_t i = 0; i < c.statuses.size(); ++i) {
            const std::string copyId = id + "-copy" + std::to_string(i);
            addCopy(id, {.id = copyId, .status = c.statuses[i]});
            if (static_cast<int>(i) < c.openLoans) addLoan(id, copyId);
        }
        refresh(id);
        const auto summary = counts(id);
        EXPECT_EQ(Json::array({summary["available_count"], summary["issued_count"], summary["lost_count"],
                               summary["attention_count"], summary["status_summary"], summary["status_text"]}),
                  c.expected)
            << c.name;
    }
}

TEST_F(CopySummaryRefresh, OnlyOpenIssuesAndRenewalsOfThisHoldingCount) {
    addCopy("H1", {.id = "c1"});
    addCopy("H1", {.id = "c2"});
    addCopy("H1", {.id = "c3"});
    addLoan("H1", "c1", "Issue", "ISSUED");
    addLoan("H1", "c1", "renewal", "renewed", "2026-01-09T00:00:00Z");  // closed
    addLoan("H1", "c2", "reservation", "reserved");
    addLoan("H1", "c3", "issue", "issued", nullptr, "other-org", kLibrary);
    addLoan("H1", "c3", "issue", "issued", nullptr, kTenant, "L2");
    refresh("H1");
    EXPECT_EQ((*summaryRow("H1"))["issued_count"], 1);
    EXPECT_EQ((*summaryRow("H1"))["available_count"], 2);
}

TEST_F(CopySummaryRefresh, TokensCollapseBlanksWhileTheIndexKeepsStoredStatuses) {
    addCopy("H1", {.id = "c1", .status = "Under  Repair"});
    addCopy("H1", {.id = "c2", .status = "under repair"});
    addCopy("H1", {.id = "c3", .status = "On|Display"});
    refresh("H1");
    EXPECT_EQ((*summaryRow("H1"))["status_text"], "|under repair|on display|");
    const auto statusText = (*indexRow("H1"))["status_text"].get<std::string>();
    for (const char* stored : {"Under  Repair", "under repair", "On|Display"}) {
        EXPECT_NE(statusText.find(stored), std::string::npos) << stored;
    }
}

TEST_F(CopySummaryRefresh, RestrictedCountsTheLendingRestrictionField) {
    addCopy("H1", {.id = "c1", .metadata = Json{{"lendingRestriction", "Reference Only"}}});
    addCopy("H1", {.id = "c2", .metadata = Json{{"lending_restriction", "special approval"}}});
    addCopy("H1", {.id = "c3", .metadata = Json{{"lendingRestriction", "No Restriction"},
                                               {"remarks", "Restricted until repaired"}}});
    addCopy("H1", {.id = "c4", .metadata = Json{{"accessPermission", "Restricted"}}});
    addCopy("H1", {.id = "c5", .metadata = Json{{"lendingRestriction", "Restricted"}},
                   .deletedAt = "2026-02-01T00:00:00Z"});
    exec("UPDATE copies SET copy_metadata_json = 'not json Restricted' WHERE id = 'c4'");
    refresh("H1");
    EXPECT_EQ((*summaryRow("H1"))["restricted_count"], 2);
}

TEST_F(CopySummaryRefresh, CurrentIdentifierCopiesComeFromIdentifierRowsAndColumns) {
    addCopy("H1", {.id = "c1"});                                 // current identifier row only
    addCopy("H1", {.id = "c2", .barcode = "B-2"});               // column only
    addCopy("H1", {.id = "c3", .accession = "A-3"});             // both
    addCopy("H1", {.id = "c4"});                                 // a removed identifier only
    addCopy("H1", {.id = "c5", .accession = "A-5", .deletedAt = "2026-02-01T00:00:00Z"});
    addCopy("H1", {.id = "c6", .deletedAt = "2026-02-01T00:00:00Z"});  // deleted, identifier still current
    addIdentifier("H1", "c1", "rfid", "R-1");
    addIdentifier("H1", "c3", "accession", "A-3");
    addIdentifier("H1", "c4", "barcode_qr", "B-4", "2026-01-03T00:00:00Z");
    addIdentifier("H1", "c6", "accession", "A-6");
    refresh("H1");
    EXPECT_EQ((*summaryRow("H1"))["current_identifier_count"], 4);
    // Current identifier values win over the copy columns.
    const auto text = (*indexRow("H1"))["copy_identifier_text"].get<std::string>();
    EXPECT_NE(text.find("R-1"), std::string::npos);
    EXPECT_NE(text.find("A-6"), std::string::npos);
    EXPECT_EQ(text.find("B-2"), std::string::npos);
    EXPECT_EQ(text.find("B-4"), std::string::npos);
}

TEST_F(CopySummaryRefresh, CopyIdentifierTextFallsBackToCopyColumnsAccessionFirst) {
    addCopy("H1", {.id = "c1", .barcode = "B-1", .shelf = " Shelf 1 "});
    addCopy("H1", {.id = "c2", .accession = "A-2", .rfid = "R-2", .shelf = "Shelf 1"});
    addCopy("H1", {.id = "c3", .accession = "A-3", .qrCode = "A-3"});
    refresh("H1");
    const auto index = *indexRow("H1");
    const auto text = index["copy_identifier_text"].get<std::string>();
    // Accession numbers (in the database's order), barcodes, QR codes, RFIDs; a value in two
    // columns is listed twice.
    EXPECT_TRUE(text == "A-2 A-3 B-1 A-3 R-2" || text == "A-3 A-2 B-1 A-3 R-2") << text;
    EXPECT_EQ(index["shelf_text"], "Shelf 1 Shelf 1");
}

TEST_F(CopySummaryRefresh, SearchFieldsComeFromDataFieldsBeforeTheRecord) {
    struct Case {
        const char* name;
        Json localMetadata;
        Json identifierText;
        std::string titleText;
    };
    const std::vector<Case> cases{
        // An unreadable key hides nothing: the record's own ISBNs stand beside the group's.
        {"invalid isbn10 key", Json{{"dataFields", {{"basic", {{"isbn10", "12345678901"}}}}}}, "ISBN-10 0441172717",
         "Dune Part One"},
        {"hyphenated isbn", Json{{"dataFields", {{"basic", {{"isbn", "978-0-441-17271-9"}}}}}},
         "ISBN-10 0441172717 ISBN-13 9780441172719", "Dune Part One"},
        {"isbn map with clean", Json{{"dataFields", {{"basic", {{"isbn", {{"clean", "0441172717"}}}}}}}},
         "ISBN-10 0441172717", "Dune Part One"},
        {"title, issn and lccn", Json{{"dataFields", {{"basic", {{"title", " Dune "}, {"subtitle", nullptr},
                                                                   {"issn", "1234-5678"}}},
                                                        {"classification", {{"lccn", " 65-19233 "}}}}}},
         "ISBN-10 0441172717 ISSN 1234-5678 LCCN 65-19233", "Dune"},
        {"not a map", Json("[]"), "ISBN-10 0441172717", "Dune Part One"},
    };
    for (const auto& c : cases) {
        exec("UPDATE library_catalogs SET local_metadata_json = ? WHERE id = 'H1'",
             {c.localMetadata.is_string() ? c.localMetadata.get<std::string>() : c.localMetadata.dump()});
        refresh("H1");
        const auto index = *indexRow("H1");
        EXPECT_EQ(index["identifier_text"], c.identifierText) << c.name;
        EXPECT_EQ(index["title_text"], c.titleText) << c.name;
    }
}

TEST_F(CopySummaryRefresh, SearchTextHoldsSevenPartsInOrder) {
    exec("UPDATE catalogs SET metadata_json = ?, published_year = '1965' WHERE id = 'C1'",
         {R"({"edition":"First"})"});
    exec("UPDATE library_catalogs SET local_metadata_json = ? WHERE id = 'H1'",
         {R"({"dataFields":{"publication":{"publicationYear":" 1966 "}}})"});
    addCopy("H1", {.id = "c1", .status = "Lost", .metadata = Json{{"language", "English"}}, .accession = "A-1",
                   .shelf = "S-1"});
    refresh("H1");
    EXPECT_EQ((*indexRow("H1"))["search_text"],
              "Dune Part One ISBN-10 0441172717 Chilton 1966 Science fiction First 1966 A-1 S-1 Lost English");
}

TEST_F(CopySummaryRefresh, PeriodicalIssueCountOnlyForPeriodicals) {
    addRecord("C2", "Weekly");
    addHolding("J1", "C2", nullptr, " Journal ");
    addHolding("B1", "C2", nullptr, "book", Json{{"library_id", "L2"}});
    for (const char* holding : {"J1", "B1"}) {
        const std::string h = holding;
        addCopy(h, {.id = h + "-old", .metadata = Json{{"issueDate", "2026-01-01"}}});
        addCopy(h, {.id = h + "-new1", .metadata = Json{{"issueDate", "2026-02-01"}}, .createdAt = "2026-02-01T00:00:00Z"});
        addCopy(h, {.id = h + "-new2", .metadata = Json{{"issueDate", "2026-02-01"}}, .createdAt = "2026-02-02T00:00:00Z"});
        addCopy(h, {.id = h + "-none", .status = "missing",
                    .metadata = Json{{"issueDate", "2026-02-01"}, {"remarks", "No arrival recorded"}},
                    .shelf = "Not received", .createdAt = "2026-02-03T00:00:00Z"});
        refresh(h);
    }
    EXPECT_EQ((*summaryRow("J1"))["current_periodical_issue_count"], 2);
    EXPECT_EQ((*summaryRow("B1"))["current_periodical_issue_count"], 0);
}

TEST_F(CopySummaryRefresh, DeletedOrMissingHoldingsLoseTheirRows) {
    addHolding("H2", "C1", nullptr, "book", Json{{"library_id", "L2"}});
    addHolding("H3", "C1", nullptr, "book", Json{{"library_id", "L3"}});
    for (const char* id : {"H1", "H2", "H3"}) refresh(id);
    ASSERT_TRUE(summaryRow("H1") && indexRow("H1") && summaryRow("H2") && indexRow("H2"));

    exec("UPDATE library_catalogs SET deleted_at = '2026-02-01T00:00:00Z' WHERE id = 'H1'");
    exec("UPDATE library_catalogs SET deleted_at = '' WHERE id = 'H2'");
    exec("DELETE FROM library_catalogs WHERE id = 'H3'");
    for (const char* id : {"H1", "H2", "H3"}) {
        refresh(id);
        EXPECT_FALSE(summaryRow(id)) << id;
        EXPECT_FALSE(indexRow(id)) << id;
    }
}

TEST_F(CopySummaryRefresh, MissingRecordKeepsTheSummaryOnly) {
    refresh("H1");
    exec("DELETE FROM catalogs WHERE id = 'C1'");
    addCopy("H1", {.id = "c1"});
    refresh("H1");
    EXPECT_EQ((*summaryRow("H1"))["total_copies"], 1);
    EXPECT_FALSE(indexRow("H1"));
}

TEST_F(CopySummaryRefresh, EmptyScopeWritesNothingAndLeavesRowsAlone) {
    refresh("H1");
    const auto before = snapshot({"library_catalog_copy_summary", "copy_search_index"});
    exec("UPDATE library_catalogs SET library_id = '' WHERE id = 'H1'");
    addCopy("H1", {.id = "c1"});
    refresh("H1");
    EXPECT_EQ(snapshot({"library_catalog_copy_summary", "copy_search_index"}), before);
}

TEST_F(CopySummaryRefresh, ReplacingKeepsCreatedAt) {
    refresh("H1");
    exec("UPDATE library_catalog_copy_summary SET created_at = '2020-01-01T00:00:00Z', refreshed_at = 'old'");
    exec("UPDATE copy_search_index SET created_at = '2020-01-02T00:00:00Z', refreshed_at = 'old'");
    addCopy("H1", {.id = "c1"});
    refresh("H1");
    const auto summary = *summaryRow("H1");
    EXPECT_EQ(summary["created_at"], "2020-01-01T00:00:00Z");
    EXPECT_NE(summary["refreshed_at"], "old");
    EXPECT_EQ(summary["updated_at"], summary["refreshed_at"]);
    EXPECT_EQ(summary["total_copies"], 1);
    EXPECT_EQ((*indexRow("H1"))["created_at"], "2020-01-02T00:00:00Z");
    EXPECT_EQ((*indexRow("H1"))["shelf_text"], nullptr);

    // A blank creation time is taken as none; the changed texts reach the stored row.
    exec("UPDATE library_catalog_copy_summary SET created_at = '  '");
    exec("UPDATE copy_search_index SET created_at = ''");
    addCopy("H1", {.id = "c2", .status = "Lost", .shelf = "R-2"});
    refresh("H1");
    EXPECT_EQ((*summaryRow("H1"))["created_at"], (*summaryRow("H1"))["refreshed_at"]);
    EXPECT_EQ((*summaryRow("H1"))["lost_count"], 1);
    EXPECT_EQ((*indexRow("H1"))["created_at"], (*indexRow("H1"))["refreshed_at"]);
    EXPECT_EQ((*indexRow("H1"))["shelf_text"], "R-2");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_search_index"), 1);
}

TEST_F(CopySummaryRefresh, FailureLeavesNoDerivedRowBehind) {
    addCopy("H1", {.id = "c1", .status = "Lost", .accession = "A-1"});
    addLoan("H1", "c1");
    const int failures = expectAllOrNothing({"library_catalog_copy_summary", "copy_search_index"},
                                            [&] { refresh("H1"); });
    EXPECT_GT(failures, 8);
    EXPECT_TRUE(summaryRow("H1") && indexRow("H1"));
}

TEST_F(CopySummaryRefresh, ColumnTextAcceptsOnlyCopyColumns) {
    addCopy("H1", {.id = "c1", .accession = " A-1 ", .shelf = ""});
    store().withConnection([&](sqlite::Connection& db) {
        EXPECT_EQ(collection::activeCopyColumnText(db, "H1", "accession_number"), "A-1");
        EXPECT_EQ(collection::activeCopyColumnText(db, "H1", "shelf_location"), "");
        EXPECT_THROW(collection::activeCopyColumnText(db, "H1", "id FROM copies; --"), std::invalid_argument);
        EXPECT_EQ(collection::activeCopyStatusCount(db, "H1", {}), 0);
    });
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
