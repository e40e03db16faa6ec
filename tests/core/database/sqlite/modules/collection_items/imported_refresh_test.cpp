#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/summary_seed.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::Json;

class ImportedRefresh : public DerivedRowsStoreTest {
protected:
    void refreshImported(const Json& payload, const Json& copyRows) {
        inTransaction([&](sqlite::Connection& db) {
            collection::refreshImportedLibraryCatalogDerivedData(db, kTenant, kLibrary, "H1", "C1", payload, copyRows);
        });
    }
};

TEST_F(ImportedRefresh, BuildsBothRowsFromThePayloadAndCopyRows) {
    const Json payload{{"materialTypeKey", " book "},
                       {"title", "Payload title"},
                       {"isbn", "978-0-441-17271-9"},
                       {"publisher", "Chilton"},
                       {"dataFields", {{"basic", {{"isbn10", "bad"}, {"subtitle", "Part One"}}},
                                       {"publication", {{"publicationYear", "1965"}}}}}};
    const Json copyRows = Json::array({
        Json{{"accessionNumber", "A-1"}, {"barcode", "A-1"}, {"shelfLocation", "S1"}},
        Json{{"status", " Lost "}, {"rfidUid", "R-2"}, {"shelfLocation", "S1"}, {"lendingRestriction", "Reference Only"}},
        Json{{"status", ""}, {"remarks", "restricted until repaired"}},
    });
    refreshImported(payload, copyRows);

    const auto summary = *summaryRow("H1");
    EXPECT_EQ(summary["total_copies"], 3);
    EXPECT_EQ(summary["available_count"], 2);
    EXPECT_EQ(summary["issued_count"], 0);
    EXPECT_EQ(summary["lost_count"], 1);
    EXPECT_EQ(summary["attention_count"], 1);
    EXPECT_EQ(summary["restricted_count"], 1);
    EXPECT_EQ(summary["current_identifier_count"], 2);
    // A book without issue fields: each copy is an issue of its own.
    EXPECT_EQ(summary["current_periodical_issue_count"], 1);
    EXPECT_EQ(summary["status_summary"], "available");
    EXPECT_EQ(summary["status_text"], "|available|lost|");

    const auto index = *indexRow("H1");
    EXPECT_EQ(index["material_type_key"], "book");
    EXPECT_EQ(index["title_text"], "Payload title Part One");
    // An ISBN-10 key without a valid value falls back to the split isbn.
    EXPECT_EQ(index["identifier_text"], "ISBN-13 9780441172719");
    EXPECT_EQ(index["copy_identifier_text"], "A-1 R-2");
    EXPECT_EQ(index["shelf_text"], "S1");
    EXPECT_EQ(index["status_text"], "available lost");
    EXPECT_EQ(index["refreshed_at"], summary["refreshed_at"]);
    const auto searchText = index["search_text"].get<std::string>();
    EXPECT_EQ(searchText.rfind("Payload title Part One ISBN-13 9780441172719 Chilton 1965 ", 0), 0u) << searchText;
    EXPECT_NE(searchText.find("A-1 R-2 S1 available lost A-1 A-1 S1 Lost R-2"), std::string::npos) << searchText;
}

TEST_F(ImportedRefresh, RowsWithoutStatusAreAvailableAndCreatedAtSurvives) {
    refreshImported(Json{{"title", "T"}}, Json::array({Json::object(), Json{{"status", nullptr}}}));
    EXPECT_EQ((*summaryRow("H1"))["status_summary"], "available");
    EXPECT_EQ((*summaryRow("H1"))["available_count"], 2);
    exec("UPDATE library_catalog_copy_summary SET created_at = '2020-01-01T00:00:00Z'");
    exec("UPDATE copy_search_index SET created_at = '2020-01-02T00:00:00Z'");
    refreshImported(Json{{"title", "T"}}, Json::array());
    EXPECT_EQ((*summaryRow("H1"))["status_summary"], "no_copies");
    EXPECT_EQ((*summaryRow("H1"))["created_at"], "2020-01-01T00:00:00Z");
    EXPECT_EQ((*indexRow("H1"))["created_at"], "2020-01-02T00:00:00Z");
}

TEST_F(ImportedRefresh, CirculationStatusRowFailsWithNothingWritten) {
    EXPECT_THROW(refreshImported(Json{{"title", "T"}}, Json::array({Json{{"status", "Checked_Out"}}})), StateError);
    EXPECT_FALSE(summaryRow("H1"));
    EXPECT_FALSE(indexRow("H1"));
}

class RepairSearchIndex : public DerivedRowsStoreTest {};

TEST_F(RepairSearchIndex, BlankOrganizationDoesNotTouchTheDatabase) {
    store().close();
    const auto result = collection::repairCollectionSearchIndex(store(), "   ", "L1");
    EXPECT_EQ(result.toJson(),
              (Json{{"processed", 0}, {"total", 0}, {"limit", 500}, {"offset", 0}, {"hasMore", false}}));
    EXPECT_FALSE(store().isOpen());
}

TEST_F(RepairSearchIndex, RefreshesTheOldestPageOfLiveHoldings) {
    store().withConnection([&](sqlite::Connection& db) {
        sqlite::Transaction transaction(db);
        for (int i = 0; i < 750; ++i) {
            const std::string n = std::to_string(1000 + i);
            db.execute("INSERT INTO catalogs (id, primary_title) VALUES (?, ?)", {"C" + n, "Title " + n});
            db.execute("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, "
                       "updated_at) VALUES (?, ?, ?, ?, ?, ?)",
                       {"H" + n, "H" + n, kTenant, i % 2 == 0 ? "L1" : "L2", "C" + n,
                        "2026-01-01T00:00:00." + n + "Z"});
        }
        db.execute("INSERT INTO catalogs (id, primary_title) VALUES ('CX', 'X')");
        db.execute("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, "
                   "deleted_at, updated_at) VALUES ('HX', 'HX', ?, 'L1', 'CX', '2026-02-01', '2000-01-01')",
                   {kTenant});
        transaction.commit();
    });
    const auto result = collection::repairCollectionSearchIndex(store(), " local-organization ", "");
    EXPECT_EQ(result.toJson(),
              (Json{{"processed", 500}, {"total", 750}, {"limit", 500}, {"offset", 0}, {"hasMore", true}}));
    EXPECT_EQ(count("library_catalog_copy_summary"), 500);
    EXPECT_EQ(count("copy_search_index"), 500);
    EXPECT_TRUE(summaryRow("H1499"));
    EXPECT_FALSE(summaryRow("H1500"));

    // A library narrows the scope; a refresh does not change updated_at, so the page repeats.
    const auto library = collection::repairCollectionSearchIndex(store(), kTenant, " L2 ");
    EXPECT_EQ(library.processed, 375);
    EXPECT_EQ(library.total, 375);
    EXPECT_FALSE(library.hasMore);
    EXPECT_EQ(count("library_catalog_copy_summary"), 625);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
