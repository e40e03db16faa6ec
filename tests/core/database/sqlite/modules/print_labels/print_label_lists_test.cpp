#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/scoped_catalog_sql.h"
#include "print_label_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class PrintLabelListsTest : public testing::PrintLabelStoreTest {};

TEST_F(PrintLabelListsTest, ANewListStoresEachCopyOnceWhateverTheIdsLookLike) {
    const auto copies = catalogue("Dune", {"D-1", "D-2"});
    Json payload = Json::object();
    payload["tenantId"] = kTenant;
    payload["name"] = "Spines";
    payload["copyIds"] = Json::array({" " + copies[0] + " ", copies[0], "", copies[1]});
    const auto counter = store().changeCounter();
    const Json detail = labels().createPrintLabelListRow(payload);
    EXPECT_EQ(store().changeCounter(), counter + 1);
    EXPECT_EQ(detail["list"]["items_count"], 2);
    EXPECT_EQ(detail["list"]["source_type"], "copies");
    EXPECT_EQ(detail["list"]["status"], "active");
    EXPECT_EQ(detail["meta"], (Json{{"total", 2}, {"page", 1}, {"per_page", 100}}));
    ASSERT_EQ(detail["items"].size(), 2u);
    EXPECT_EQ(detail["items"][0]["copy_id"], copies[0]);
    EXPECT_EQ(detail["items"][1]["copy_id"], copies[1]);
    const std::string listId = detail["list"]["id"].get<std::string>();
    EXPECT_TRUE(listId.rfind("local-print-label-list-", 0) == 0) << listId;
    const auto items = rows("SELECT id, copy_id FROM print_label_list_items WHERE list_id = ? ORDER BY copy_id", {listId});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["id"].get<std::string>().rfind("local-print-label-item-", 0), 0u);
    EXPECT_NE(items[0]["id"], items[1]["id"]);

    const auto listed = labels().getPrintLabelListRows(kTenant);
    ASSERT_EQ(listed.size(), 1u);
    std::vector<std::string> keys;
    for (auto it = listed[0].begin(); it != listed[0].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "tenant_id", "name", "description", "source_type", "status",
                                              "items_count", "last_generated_at", "created_at"}));
}

// The spine label binds the call number: every copy row carries the catalogue fields templates
// bind, read in the same query.
TEST_F(PrintLabelListsTest, TheDetailCarriesTheCatalogueFieldsTemplatesBindInAccessionOrder) {
    const auto dune = catalogue("Dune", {"b-2", "A-1"}, "813.54 HER");
    const auto emma = catalogue("Emma", {"C-3"}, "823.7 AUS");
    const std::string listId = makeList({emma[0], dune[0], dune[1]});
    const Json detail = labels().getPrintLabelListDetailRow(listId);
    ASSERT_EQ(detail["items"].size(), 3u);
    std::vector<std::string> order;
    for (const auto& item : detail["items"]) order.push_back(item["accession_number"].get<std::string>());
    EXPECT_EQ(order, (std::vector<std::string>{"A-1", "b-2", "C-3"}));
    const Json& first = detail["items"][0];
    EXPECT_EQ(first["title"], "Dune");
    EXPECT_EQ(first["subtitle"], "Dune subtitle");
    EXPECT_EQ(first["author"], "Frank Herbert");
    EXPECT_EQ(first["call_number"], "813.54 HER");
    EXPECT_EQ(first["issn"], "1234-5679");
    EXPECT_EQ(first["tenant_id"], kTenant);
    EXPECT_EQ(first["library_name"], "Main");
    EXPECT_EQ(first["material_type"], "book");
    EXPECT_EQ(first["barcode_value"], "A-1");
    EXPECT_EQ(detail["items"][2]["call_number"], "823.7 AUS");
    std::vector<std::string> keys;
    for (auto it = first.begin(); it != first.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"copy_id", "title", "material_type", "accession_number", "barcode",
                                              "qr_code", "barcode_value", "rfid_uid", "shelf_location",
                                              "library_name", "status", "subtitle", "author", "call_number",
                                              "isbn_13", "isbn_10", "issn", "tenant_id"}));
}

// A long list is read a few hundred copies at a time; the answer is the one a single ordered read
// gives, also where equal accession numbers straddle a batch edge, and each batch read uses an index.
TEST_F(PrintLabelListsTest, ALongListReadInBatchesEqualsOneOrderedRead) {
    std::vector<std::string> copies;
    for (int record = 0; record < 25; ++record) {
        std::vector<std::string> accessions;
        for (int copy = 0; copy < 100; ++copy) accessions.push_back("R" + std::to_string(record) + "-" + std::to_string(copy));
        const auto ids = catalogue("Record " + std::to_string(record), accessions);
        copies.insert(copies.end(), ids.begin(), ids.end());
    }
    // Shared accession numbers in two letter cases, spread over the ids' order.
    for (std::size_t i = 0; i < copies.size(); i += 7) {
        exec("UPDATE copies SET accession_number = ? WHERE id = ?", {i % 2 ? std::string("SAME") : std::string("same"), copies[i]});
    }
    exec("UPDATE copies SET accession_number = NULL WHERE id = ?", {copies[3]});
    const std::string listId = makeList(copies);

    const Json detail = labels().getPrintLabelListDetailRow(listId);
    ASSERT_EQ(detail["items"].size(), copies.size());
    const auto expected = rows("SELECT cp.id FROM copies cp JOIN library_catalogs lc ON lc.id = cp.library_catalog_id "
                               "JOIN catalogs c ON c.id = lc.catalog_id WHERE cp.id IN (SELECT copy_id FROM "
                               "print_label_list_items WHERE list_id = ?) ORDER BY lower(cp.accession_number), "
                               "c.primary_title, cp.id",
                               {listId});
    ASSERT_EQ(expected.size(), copies.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(detail["items"][i]["copy_id"], expected[i]["id"]) << "at " << i;
    }

    const std::string apartSql = "EXPLAIN QUERY PLAN SELECT c.id, " + ScopedCatalogSql::authorSource().sharedSql + ", " +
                                 ScopedCatalogSql::callNumberSource().sharedSql +
                                 " FROM catalogs c WHERE c.id IN (SELECT value FROM json_each('[]'))";
    for (const char* sql : {"EXPLAIN QUERY PLAN SELECT copy_id FROM print_label_list_items WHERE list_id = 'x' AND "
                            "tenant_id = 'y' AND copy_id > '' ORDER BY copy_id LIMIT 500",
                            "EXPLAIN QUERY PLAN SELECT cp.id FROM copies cp WHERE cp.tenant_id = 'y' AND "
                            "cp.deleted_at IS NULL AND cp.id IN (SELECT value FROM json_each('[]'))",
                            // The batch's records, each read once.
                            "EXPLAIN QUERY PLAN SELECT lc.id, c.primary_title FROM library_catalogs lc JOIN catalogs c "
                            "ON c.id = lc.catalog_id WHERE lc.deleted_at IS NULL AND lc.id IN (SELECT value FROM "
                            "json_each('[]'))",
                            // Author and call number of the records that have not overridden them.
                            apartSql.c_str()}) {
        std::string plan;
        for (const auto& step : rows(sql, {})) plan += step["detail"].get<std::string>() + "\n";
        SCOPED_TRACE(plan);
        EXPECT_EQ(plan.find("SCAN print_label_list_items"), std::string::npos);
        EXPECT_EQ(plan.find("SCAN cp"), std::string::npos);
        EXPECT_EQ(plan.find("SCAN lc"), std::string::npos);
        EXPECT_EQ(plan.find("SCAN c\n"), std::string::npos);
        EXPECT_EQ(plan.find("SCAN scoped_"), std::string::npos);
        // The call number's subquery orders the few call numbers of one record, never a batch.
        if (sql != apartSql.c_str()) EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos);
    }
}

// The library's overrides are applied from one read of the document per row; the fields equal what
// the shared override expressions answer, for every kind of stored document.
TEST_F(PrintLabelListsTest, TheLibrarysOverridesGiveWhatTheOverrideExpressionsGive) {
    const auto dune = catalogue("Dune", {"D-1"}, "813.54 HER");
    const std::string listId = makeList(dune);
    const std::vector<std::optional<std::string>> documents = {
        std::nullopt,
        "{}",
        "[1, 2]",
        R"({"dataFields":{"basic":{"title":"Local title","author":"Local author","isbn10":"0000000000"}}})",
        R"({"dataFields":{"basic":{"title":"","subtitle":null,"issn":"0000-0000"}}})",
        R"({"dataFields":{"basic":{"isbn13":9780000000001,"isbn10":1.5,"author":true,"subtitle":false}}})",
        R"({"dataFields":{"classification":{"callNumber":{"b":[1,"x"],"a":"y"}},"basic":"flat"}})",
        R"({"dataFields":{"basic":{"title":"বাংলা শিরোনাম","author":["A","B"]}}})",
        // What an import writes beside the fields: only dataFields.basic and .classification count.
        R"({"materialTypeName":"Book","basic":{"title":"Top"},"publication":{"basic":{"title":"Nested"}},)"
        R"("dataFields":{"custom":{"basic":{"title":"Custom"}},"publication":{"publisher":"P"},)"
        R"("basic":{"title":"Kept"},"classification":{"callNumber":"500 KEP"}}})",
    };
    const std::string expectedSql =
        "SELECT " + ScopedCatalogSql::title() + " AS title, " + ScopedCatalogSql::subtitle() + " AS subtitle, " +
        ScopedCatalogSql::author() + " AS author, " + ScopedCatalogSql::callNumber() + " AS call_number, " +
        ScopedCatalogSql::isbn13() + " AS isbn_13, " + ScopedCatalogSql::isbn10() + " AS isbn_10, " +
        ScopedCatalogSql::issn() +
        " AS issn FROM copies cp JOIN library_catalogs lc ON lc.id = cp.library_catalog_id "
        "JOIN catalogs c ON c.id = lc.catalog_id WHERE cp.id = ?";
    for (const auto& document : documents) {
        SCOPED_TRACE(document.value_or("NULL"));
        exec("UPDATE library_catalogs SET local_metadata_json = ? WHERE id = (SELECT library_catalog_id FROM copies "
             "WHERE id = ?)",
             {document, dune[0]});
        const Json detail = labels().getPrintLabelListDetailRow(listId);
        ASSERT_EQ(detail["items"].size(), 1u);
        const Json& item = detail["items"][0];
        EXPECT_FALSE(item.contains("label_basic_overrides"));
        EXPECT_FALSE(item.contains("label_classification_overrides"));
        const auto expected = rows(expectedSql, {dune[0]});
        ASSERT_EQ(expected.size(), 1u);
        for (auto it = expected[0].begin(); it != expected[0].end(); ++it) {
            EXPECT_EQ(item[it.key()], it.value()) << it.key();
        }
    }
}

// Copies of one record share its document and neighbouring records differ: each copy shows its own
// record's overrides (a record without any shows the shared values; author and call number, read
// apart, come from the shared record only where the library has not overridden them), and the page
// cache the detail enlarged for its reads is back to the usual size afterwards.
TEST_F(PrintLabelListsTest, EachCopyShowsItsOwnRecordsOverridesAndTheCacheSizeIsKept) {
    struct Record {
        const char* title;
        std::optional<std::string> document;
        const char* shown;
        const char* author;
        const char* callNumber;
    };
    const std::vector<Record> records = {
        {"Dune", R"j({"dataFields":{"basic":{"title":"Dune (local)","author":"Local Herbert"}}})j", "Dune (local)",
         "Local Herbert", "823 HER"},
        {"Emma", std::nullopt, "Emma", "Frank Herbert", "823 HER"},
        {"Ulysses", R"j({"dataFields":{"basic":{"title":"Ulysses (local)"}}})j", "Ulysses (local)", "Frank Herbert",
         "823 HER"},
        {"Walden", "{}", "Walden", "Frank Herbert", "823 HER"},
        {"Beloved", R"j({"dataFields":{"basic":{"title":"Beloved (local)","author":null},"classification":{"callNumber":"900 BEL"}}})j",
         "Beloved (local)", nullptr, "900 BEL"},
    };
    std::vector<std::string> copies;
    std::map<std::string, const Record*> recordOf;
    std::map<std::string, std::string> shownFor;
    for (std::size_t r = 0; r < records.size(); ++r) {
        std::vector<std::string> accessions;
        // Accession numbers interleave the records so neighbouring rows belong to different ones.
        for (int copy = 0; copy < 4; ++copy) accessions.push_back("A" + std::to_string(copy) + "-" + std::to_string(r));
        const auto ids = catalogue(records[r].title, accessions);
        for (const auto& id : ids) {
            shownFor[id] = records[r].shown;
            recordOf[id] = &records[r];
        }
        copies.insert(copies.end(), ids.begin(), ids.end());
    }
    const std::string listId = makeList(copies);
    for (std::size_t r = 0; r < records.size(); ++r) {
        exec("UPDATE library_catalogs SET local_metadata_json = ? WHERE id = (SELECT library_catalog_id FROM copies "
             "WHERE id = ?)",
             {records[r].document, copies[r * 4]});
    }
    const auto cacheSize = [&] { return rows("PRAGMA cache_size", {}).at(0).begin().value(); };
    const Json usual = cacheSize();
    const Json detail = labels().getPrintLabelListDetailRow(listId);
    ASSERT_EQ(detail["items"].size(), copies.size());
    for (const auto& item : detail["items"]) {
        const std::string copy = item["copy_id"].get<std::string>();
        SCOPED_TRACE(item["accession_number"].dump());
        EXPECT_EQ(item["title"], shownFor.at(copy));
        const Record& record = *recordOf.at(copy);
        EXPECT_EQ(item["author"], record.author ? Json(record.author) : Json());
        EXPECT_EQ(item["call_number"], record.callNumber);
    }
    EXPECT_EQ(cacheSize(), usual);
}

TEST_F(PrintLabelListsTest, ADeletedCopyStaysCountedInTheListButLeavesTheDetail) {
    const auto copies = catalogue("Dune", {"D-1"});
    const std::string listId = makeList(copies);
    exec("UPDATE copies SET deleted_at = '2026-02-01T00:00:00Z' WHERE id = ?", {copies[0]});
    EXPECT_EQ(labels().getPrintLabelListRows(kTenant)[0]["items_count"], 1);
    const Json detail = labels().getPrintLabelListDetailRow(listId);
    EXPECT_EQ(detail["list"]["items_count"], 0);
    EXPECT_TRUE(detail["items"].empty());
}

TEST_F(PrintLabelListsTest, TheBarcodeValueIsTheBarcodeElseTheQrCodeElseTheAccessionNumber) {
    const auto copies = catalogue("Dune", {"D-1", "D-2", "D-3"});
    exec("UPDATE copies SET barcode = 'BC-1', qr_code = 'QR-1' WHERE id = ?", {copies[0]});
    exec("UPDATE copies SET barcode = NULL, qr_code = 'QR-2' WHERE id = ?", {copies[1]});
    exec("UPDATE copies SET barcode = NULL, qr_code = NULL WHERE id = ?", {copies[2]});
    const Json detail = labels().getPrintLabelListDetailRow(makeList(copies));
    ASSERT_EQ(detail["items"].size(), 3u);
    EXPECT_EQ(detail["items"][0]["barcode_value"], "BC-1");
    EXPECT_EQ(detail["items"][1]["barcode_value"], "QR-2");
    EXPECT_EQ(detail["items"][2]["barcode_value"], "D-3");
}

TEST_F(PrintLabelListsTest, RenamingGeneratingAndDeletingKeepToTheList) {
    const std::string listId = makeList(catalogue("Dune", {"D-1"}));
    const Json renamed = labels().updatePrintLabelListRow(listId, "  ", std::nullopt);
    EXPECT_EQ(renamed["list"]["name"], "Label list");
    EXPECT_TRUE(renamed["list"]["description"].is_null());
    EXPECT_EQ(labels().updatePrintLabelListRow(listId, " Spines ", "Shelf A")["list"]["description"], "Shelf A");

    const Json generated = labels().generatePrintLabelListRow(listId, Json{{"template_id", "starter-spine-label"}});
    EXPECT_EQ(generated, (Json{{"status", "ready"}, {"list_id", listId}, {"template_id", "starter-spine-label"},
                               {"output_type", "pdf"}}));
    EXPECT_FALSE(labels().getPrintLabelListRows(kTenant)[0]["last_generated_at"].is_null());

    labels().deletePrintLabelListRow(listId);
    EXPECT_TRUE(labels().getPrintLabelListRows(kTenant).empty());
    EXPECT_EQ(row("SELECT status FROM print_label_lists WHERE id = ?", {listId})->at("status"), "archived");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM print_label_list_items WHERE list_id = ?", {listId}), 1);
}

TEST_F(PrintLabelListsTest, DeletingSeveralCountsOnlyActiveListsOfTheOrganization) {
    const auto copies = catalogue("Dune", {"D-1"});
    const std::string live = makeList(copies, "Live");
    const std::string archived = makeList(copies, "Archived");
    labels().deletePrintLabelListRow(archived);
    std::string foreign;
    {
        OtherOrganization other(store());
        foreign = makeList(copies, "Elsewhere", "other-org");
    }
    auto counter = store().changeCounter();
    EXPECT_EQ(labels().deletePrintLabelListRows({archived, " " + foreign, ""}, kTenant), 0);
    EXPECT_EQ(store().changeCounter(), counter);
    EXPECT_EQ(labels().deletePrintLabelListRows({" ", ""}, kTenant), 0);
    EXPECT_EQ(labels().deletePrintLabelListRows({live, live + " ", archived}, kTenant), 1);
    EXPECT_EQ(store().changeCounter(), counter + 1);
    EXPECT_EQ(row("SELECT status FROM print_label_lists WHERE id = ?", {foreign})->at("status"), "active");
}

// Another organization's list is not found by id, and a list never shows copies of another
// organization even when their ids were stored in it.
TEST_F(PrintLabelListsTest, AnotherOrganizationsListsAndCopiesAreNotFound) {
    const auto copies = catalogue("Dune", {"D-1"});
    std::string foreign;
    {
        OtherOrganization other(store());
        foreign = makeList(copies, "Elsewhere", "other-org");
        EXPECT_TRUE(labels().getPrintLabelListDetailRow(foreign)["items"].empty());
    }
    const Json detail = labels().getPrintLabelListDetailRow(foreign);
    EXPECT_EQ(detail["list"], (Json{{"id", foreign}, {"name", "Label list"}, {"items_count", 0}}));
    EXPECT_TRUE(detail["items"].empty());
    labels().updatePrintLabelListRow(foreign, "Taken", std::nullopt);
    labels().generatePrintLabelListRow(foreign, Json::object());
    labels().deletePrintLabelListRow(foreign);
    const auto stored = row("SELECT name, status, last_generated_at FROM print_label_lists WHERE id = ?", {foreign});
    EXPECT_EQ(stored->at("name"), "Elsewhere");
    EXPECT_EQ(stored->at("status"), "active");
    EXPECT_TRUE(stored->at("last_generated_at").is_null());
    // A caller cannot name another organization either.
    EXPECT_EQ(errorOf([&] { labels().getPrintLabelListRows("other-org"); }),
              "The current staff role cannot perform this action.");
}

TEST_F(PrintLabelListsTest, PreviewSamplesAreTheSameThreeRowsForAnyOrganization) {
    const auto counter = store().changeCounter();
    const Json samples = labels().refreshPrintLabelPreviewSampleRows("any-org")["samples"];
    EXPECT_EQ(store().changeCounter(), counter);
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples["ideal"]["copy_id"], "sample-GEN-00001");
    EXPECT_EQ(samples["ideal"]["title"], "Mahabharata");
    EXPECT_EQ(samples["min"]["barcode_value"], "A1");
    EXPECT_EQ(samples["max"]["accession_number"], "SCIENCE-REFERENCE-ACCESSION-0000000001");
    EXPECT_EQ(samples["max"]["tenant_id"], "any-org");
    EXPECT_EQ(samples["min"]["price"], "100.00");
    EXPECT_EQ(samples["ideal"].size(), 20u);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
