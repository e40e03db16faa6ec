#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/catalogue_queries_seed.h"
#include "core/database/sqlite/modules/collection_items/periodical_register.h"
#include "core/database/sqlite/modules/material_types/material_type_tables.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::PeriodicalRegisterRequest;

class PeriodicalRegisterTest : public CatalogueQueryTest {
protected:
    // A holding of `type` in the library with one copy per metadata map (merged into what the
    // store wrote); answers the holding's id.
    std::string holding(const std::string& title, const std::string& library, const std::vector<Json>& metadata,
                        const std::string& type = "magazine") {
        const std::string prefix = "P" + std::to_string(++_items) + "-";
        const Json item = itemWithTitle(title, {library}, copyRows(static_cast<int>(metadata.size()), prefix), type);
        const std::string id = item["id"].get<std::string>();
        const auto copies = rows("SELECT id FROM copies WHERE library_catalog_id = ? ORDER BY accession_number", {id});
        for (std::size_t i = 0; i < metadata.size(); ++i) {
            exec("UPDATE copies SET copy_metadata_json = json_patch(CASE WHEN json_valid(copy_metadata_json) THEN "
                 "copy_metadata_json ELSE '{}' END, ?) WHERE id = ?",
                 {metadata[i].dump(), copies[i]["id"].get<std::string>()});
        }
        return id;
    }
    static Json received(const std::string& key, const std::string& at = "2026-03-01T10:00:00Z") {
        Json meta{{"periodicalStatus", "received"}, {"receivedAt", at}};
        if (!key.empty()) meta["issueGroupKey"] = key;
        return meta;
    }
    static Json with(Json base, const Json& extra) {
        base.update(extra);
        return base;
    }
    Json page(PeriodicalRegisterRequest request = {}) {
        request.tenantId = kTenant;
        return collectionItems().periodicalRegister().getPeriodicalRegisterRows(request);
    }
    static std::vector<std::string> ids(const Json& result) {
        std::vector<std::string> list;
        for (const auto& row : result["items"]) list.push_back(row["id"].get<std::string>());
        return list;
    }
    void materialType(const std::string& key, const std::string& nature, const std::string& flow,
                      const std::string& copyFields = "") {
        store().withConnection([](sqlite::Connection& db) { material_types::ensureMaterialTypeTables(db); });
        exec("INSERT INTO collection_material_types (id, tenant_id, material_key, name, nature, record_flow, "
             "copy_fields_json) VALUES (?, ?, ?, ?, ?, ?, ?)",
             {"mt-" + key, kTenant, key, "Type " + key, nature, flow, copyFields});
    }
    int _items = 0;
};

}  // namespace

TEST_F(PeriodicalRegisterTest, ReceivedCopiesGroupIntoOneRowPerIssue) {
    const std::string daily = holding("Daily News", "L1",
                                      {received("2026-03-01"), received("2026-03-01"), received("2026-03-01"),
                                       received(""), Json{{"periodicalStatus", "expected"}},
                                       with(received("2026-03-02"), Json{{"periodicalArrivalState", "No_Arrival"}})});
    const std::string branch = holding("Daily News", "L2", {received("2026-03-01")});
    holding("A Book", "L1", {received("x")}, "book");
    const auto keyless = row("SELECT id FROM copies WHERE library_catalog_id = ? ORDER BY accession_number LIMIT 1 "
                             "OFFSET 3", {daily})->at("id").get<std::string>();

    PeriodicalRegisterRequest request;
    request.sortKey = "title";
    request.sortAsc = true;
    const Json result = page(request);
    EXPECT_EQ(result["total"], 3);
    EXPECT_EQ(result["matched"], 3);
    std::vector<std::string> expected{daily + "::2026-03-01", daily + "::" + keyless, branch + "::2026-03-01"};
    std::vector<std::string> got = ids(result);
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    for (const auto& item : result["items"]) {
        if (item["id"] != daily + "::2026-03-01") continue;
        EXPECT_EQ(item["copyCount"], 3);
        EXPECT_EQ(item["copyIds"].size(), 3u);
        EXPECT_EQ(item["accessionNumbers"], (Json::array({"P1-1", "P1-2", "P1-3"})));
        EXPECT_EQ(item["accessionNumber"], "P1-1");
        EXPECT_EQ(item["accessionEnabled"], true);
        EXPECT_EQ(item["libraryName"], "Main");
        EXPECT_EQ(item["title"], "Daily News");
        EXPECT_EQ(item["materialType"], "magazine");
        EXPECT_EQ(item["arrivalDate"], "2026-03-01T10:00:00Z");
        EXPECT_EQ(item["status"], "received");
    }
}

TEST_F(PeriodicalRegisterTest, MaterialTypeRowsDecideWhatIsAPeriodicalAndWhetherAccessionShows) {
    // Without the organization's type table the serial keys count as periodicals.
    const std::string magazine = holding("Weekly", "L1", {received("w1")});
    const std::string journal = holding("Lab Journal", "L1", {received("j1")}, "lab_journal");
    EXPECT_EQ(ids(page()), std::vector<std::string>{magazine + "::w1"});

    materialType("magazine", "Physical", "Non-periodical");
    materialType("lab_journal", "Academic", "PERIODICAL",
                 R"({"standard": [{"key": "accessionNumber", "visible": false}, {"key": "accessionNumber"}]})");
    const Json result = page();
    ASSERT_EQ(ids(result), std::vector<std::string>{journal + "::j1"});
    EXPECT_EQ(result["items"][0]["accessionEnabled"], false);
    EXPECT_TRUE(result["items"][0]["accessionNumber"].is_null());
    EXPECT_EQ(result["items"][0]["accessionNumbers"], Json::array());
}

TEST_F(PeriodicalRegisterTest, SearchesTakeTheTextLiterallyAndPagesAreClamped) {
    const std::string a = holding("Percent 100% Monthly", "L1",
                                  {with(received("i1"), Json{{"vendor", "Acme"}, {"pricePerCopy", "9.50"}}),
                                   with(received("i1"), Json{{"pricePerCopy", "10.00"}, {"volumeNumber", "7"}})});
    const std::string b = holding("Plain Monthly", "L2", {received("i2", "2026-04-01T00:00:00Z")});
    PeriodicalRegisterRequest request;
    request.search = "100%";
    EXPECT_EQ(ids(page(request)), std::vector<std::string>{a + "::i1"});
    request.search = "0_";
    EXPECT_TRUE(page(request)["items"].empty());
    // The whole metadata text is searched: a key name alone matches.
    request.search = "PRICEPERCOPY";
    EXPECT_EQ(ids(page(request)), std::vector<std::string>{a + "::i1"});
    request.searchField = "issue";
    request.searchMatch = "exact";
    request.search = "7";
    EXPECT_EQ(ids(page(request)), std::vector<std::string>{a + "::i1"});
    request.searchField = "library";
    request.searchMatch = "starts";
    request.search = "bran";
    EXPECT_EQ(ids(page(request)), std::vector<std::string>{b + "::i2"});

    // Prices compare by value; the stored text comes back.
    const Json first = page()["items"];
    const auto priced = std::find_if(first.begin(), first.end(), [&](const Json& r) { return r["id"] == a + "::i1"; });
    EXPECT_EQ((*priced)["pricePerCopy"], "10.00");
    EXPECT_EQ((*priced)["vendor"], "Acme");

    // Newest arrival first by default; an unknown sort key ("Title") orders by arrival too.
    request = {};
    request.sortKey = "Title";
    EXPECT_EQ(ids(page(request)), (std::vector<std::string>{b + "::i2", a + "::i1"}));
    request.sortAsc = true;
    EXPECT_EQ(ids(page(request)), (std::vector<std::string>{a + "::i1", b + "::i2"}));
    request.limit = 0;
    request.offset = -4;
    Json limited = page(request);
    EXPECT_EQ(limited["items"].size(), 1u);
    EXPECT_EQ(limited["total"], 2);
    EXPECT_EQ(limited["offset"], 0);
    request.limit = 250;
    request.offset = 5;
    limited = page(request);
    EXPECT_EQ(limited["limit"], 100);
    EXPECT_TRUE(limited["items"].empty());
    EXPECT_EQ(limited["total"], 2);
}

TEST_F(PeriodicalRegisterTest, ThePermissionAndTheActorsLibrariesAreChecked) {
    holding("Weekly", "L1", {received("w1")});
    holding("Weekly", "L2", {received("w1")});
    store().setCurrentActorContext(false, {"L1"}, std::string("staff-1"), std::vector<std::string>{"collection.view"});
    EXPECT_EQ(errorOf([&] { page(); }), "Periodical register access is not permitted.");

    store().setCurrentActorContext(false, {"L1"}, std::string("staff-1"),
                                   std::vector<std::string>{"periodical_register.view"});
    EXPECT_EQ(page()["total"], 1);
    PeriodicalRegisterRequest other;
    other.libraryId = "L2";
    EXPECT_EQ(errorOf([&] { page(other); }), "The current staff account cannot access this library.");

    store().setCurrentActorContext(false, {}, std::string("staff-1"),
                                   std::vector<std::string>{"periodical_register.view"});
    const Json none = page();
    EXPECT_TRUE(none["items"].empty());
    EXPECT_EQ(none["total"], 0);

    PeriodicalRegisterRequest blank;
    blank.tenantId = "  ";
    EXPECT_EQ(collectionItems().periodicalRegister().getPeriodicalRegisterRows(blank)["total"], 0);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
