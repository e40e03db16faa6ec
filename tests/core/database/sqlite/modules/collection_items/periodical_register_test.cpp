#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "core/database/sqlite/modules/collection_items/catalogue_queries_seed.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/collection_items/periodical_register.h"
#include "core/database/sqlite/modules/collection_items/periodical_register_issues.h"
#include "core/database/sqlite/modules/collection_items/periodical_register_keys.h"
#include "core/database/sqlite/modules/material_types/material_type_tables.h"
#include "core/utils/text.h"
#include "features/collection_manager/domain/periodical_register_export.h"
#include "features/collection_manager/domain/periodical_register_rules.h"
#include "features/collection_manager/domain/periodical_register_texts.h"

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
    // Every order both ways, searches of each field and match, pages and one library: the pages a
    // change in how issues are chosen, ordered or counted would show.
    static std::vector<PeriodicalRegisterRequest> registerRequests() {
        std::vector<PeriodicalRegisterRequest> requests;
        for (const std::string key : {"", "title", "issueDate", "publicationDate", "library", "copyCount"}) {
            for (const bool ascending : {true, false}) {
                PeriodicalRegisterRequest request;
                request.sortKey = key;
                request.sortAsc = ascending;
                requests.push_back(request);
            }
        }
        for (const auto& [text, field, match] : std::vector<std::array<std::string, 3>>{
                 {"k1", "", ""}, {"5", "", "exact"}, {"2026-01", "issue", ""}, {"p1-", "accession", "starts"},
                 {"bran", "library", "starts"}, {"week", "title", ""}, {"12", "issue", "exact"}, {"12b", "issue", "exact"},
                 {"4", "issue", ""}, {"1", "issue", "starts"}, {"2026-01-02", "issue", "exact"},
                 {"2026-02", "", ""}, {"raw", "accession", "starts"}, {"12", "", ""}, {"p2-", "all", "starts"}}) {
            PeriodicalRegisterRequest request;
            request.search = text;
            request.searchField = field;
            request.searchMatch = match;
            requests.push_back(request);
        }
        // A search that keeps keyed and keyless issues, in every order, paged and in one library.
        for (const std::string key : {"", "title", "issueDate", "publicationDate", "library", "copyCount"}) {
            PeriodicalRegisterRequest request;
            request.search = "1";
            request.searchField = "issue";
            request.sortKey = key;
            requests.push_back(request);
        }
        PeriodicalRegisterRequest searchedPage;
        searchedPage.search = "p";  // every accession number
        searchedPage.limit = 2;
        searchedPage.offset = 1;
        requests.push_back(searchedPage);
        searchedPage.libraryId = "L2";
        searchedPage.offset = 0;
        requests.push_back(searchedPage);
        PeriodicalRegisterRequest paged;
        paged.limit = 2;
        paged.offset = 3;
        requests.push_back(paged);
        PeriodicalRegisterRequest oneLibrary;
        oneLibrary.libraryId = "L1";
        requests.push_back(oneLibrary);
        PeriodicalRegisterRequest beyond;  // no row, so the total is counted apart
        beyond.offset = 50;
        requests.push_back(beyond);
        return requests;
    }
    // Issues keyed by a number and by its text, blank and missing keys, a copy not received, one
    // marked no_arrival, metadata that is no JSON and a copy written straight into the table.
    struct AwkwardHoldings {
        std::string monthly, weekly;
    };
    AwkwardHoldings awkwardHoldings() {
        const Json at = "2026-02-01T09:00:00Z";
        const std::string monthly = holding(
            "Monthly", "L1",
            {with(received("k1"), Json{{"volumeNumber", 4}, {"issueNumber", "12B"}}), received("k1", "2026-05-01T00:00:00Z"),
             Json{{"periodicalIssueKey", "pk"}, {"periodicalStatus", "RECEIVED"}, {"coverDate", "2026-01-01"}},
             Json{{"issueGroupKey", ""}, {"periodicalIssueKey", ""}, {"receivedAt", at}, {"volumeNumber", "12"}},
             Json{{"issueGroupKey", 5}, {"receivedAt", at}, {"publishedDate", "2025-12-30"}},
             Json{{"issueGroupKey", "5"}, {"receivedAt", at}, {"issueDate", "2026-01-02"}, {"coverDate", "2026-09-09"}},
             with(received("k2"), Json{{"periodicalArrivalState", "no_arrival"}}), Json{{"periodicalStatus", "expected"}},
             with(received("k3"), Json{{"receivedAt", ""}, {"publicationDate", "2026-03-03"}})});
        const std::string weekly =
            holding("Weekly", "L2", {received("w1"), with(received("w2"), Json{{"issueNumber", 12}}), received("w2")});
        exec("UPDATE copies SET copy_metadata_json = 'not json' WHERE library_catalog_id = ? AND accession_number = ?",
             {weekly, "P2-3"});
        // A copy written straight into the table, not through the store.
        exec("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, "
             "copy_metadata_json, created_at, updated_at) VALUES ('raw-1', 'raw-1', ?, 'L2', ?, 'RAW-1', ?, "
             "'2026-01-01', '2026-01-01')",
             {kTenant, weekly, received("w1", "2026-06-01T00:00:00Z").dump()});
        return {monthly, weekly};
    }
    // The answers to every request of registerRequests().
    Json answers() {
        Json all = Json::array();
        for (const auto& request : registerRequests()) all.push_back(page(request));
        return all;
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
        // The day the organization received it (its zone is UTC here).
        EXPECT_EQ(item["arrivalDate"], "2026-03-01");
        EXPECT_EQ(item["status"], "received");
    }
}

TEST_F(PeriodicalRegisterTest, TheReceivedDayIsTheOrganizationsDayOfAnArrivalOrAnImportAndTheExportAgrees) {
    const struct {
        const char* zone;
        const char* instant;  // as the store's clock stamps it, in UTC
        const char* day;
        const char* shown;
    } cases[] = {
        {"America/New_York", "2026-12-19T01:30:00.000Z", "2026-12-18", "18/12/2026"},  // 20:30 the evening before
        {"Asia/Dhaka", "2026-12-18T18:10:00.000Z", "2026-12-19", "19/12/2026"},        // 00:10
        {"Asia/Dhaka", "2026-12-18T23:30:00.000Z", "2026-12-19", "19/12/2026"},        // 05:30
        {"UTC", "2026-12-19T00:00:00.000Z", "2026-12-19", "19/12/2026"},               // midnight starts the day
        {"UTC", "2026-12-18T23:59:59.999Z", "2026-12-18", "18/12/2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.instant);
        exec("DELETE FROM library_info");
        exec("INSERT INTO library_info (organization_id, timezone) VALUES (?, ?)", {kTenant, std::string(c.zone)});
        // One issue received on the page (its arrival stamp), one imported without a stamp of its
        // own: its copy's write time stands for the arrival.
        const std::string title = std::string("Evening Post ") + c.zone + " " + c.instant;
        const std::string id = holding(title, "L1", {received("arrived", c.instant), received("imported", "")});
        exec("UPDATE copies SET copy_metadata_json = json_remove(copy_metadata_json, '$.receivedAt'), created_at = ?, "
             "updated_at = ? WHERE library_catalog_id = ? AND json_extract(copy_metadata_json, '$.issueGroupKey') = "
             "'imported'",
             {std::string(c.instant), std::string(c.instant), id});
        PeriodicalRegisterRequest request;
        request.search = title;
        request.searchField = "title";
        request.searchMatch = "exact";
        const Json rows = page(request)["items"];
        ASSERT_EQ(rows.size(), 2u);
        const Json payload =
            periodical_register::exportPayload(rows, true, periodicalRegisterTextsEnglish(), "d/m/Y", "en");
        ASSERT_EQ(payload["rows"].size(), 2u);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i]["issueGroupKey"].dump());
            EXPECT_EQ(rows[i]["arrivalDate"], c.day);
            EXPECT_EQ(payload["rows"][i]["arrivalDate"], c.shown);
        }
    }
}

TEST_F(PeriodicalRegisterTest, IssuesKeyedByANumberAndByItsTextEachShowTheirOwnCopies) {
    // The number 5 and the text "5" are two issues; 5 and 5.0 are one. Both ways of reading the
    // copies (stored keys, metadata) must give each row its own copies and details.
    const Json at = "2026-02-01T09:00:00Z";
    const std::string quarterly = holding(
        "Quarterly", "L1",
        {Json{{"issueGroupKey", 5}, {"receivedAt", at}, {"volumeNumber", "1"}, {"vendor", "Alpha"}},
         Json{{"issueGroupKey", 5.0}, {"receivedAt", at}, {"volumeNumber", "1"}, {"vendor", "Alpha"}},
         Json{{"issueGroupKey", "5"}, {"receivedAt", "2026-01-01T09:00:00Z"}, {"volumeNumber", "2"},
              {"vendor", "Beta"}, {"issueDate", "2026-01-05"}}});
    // A copy without an issue key is keyed by its own id: the id "5" joins the text issue only.
    exec("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, "
         "copy_metadata_json, created_at, updated_at) VALUES ('5', 'raw-5', ?, 'L1', ?, 'RAW-5', ?, '2025-12-01', "
         "'2025-12-01')",
         {kTenant, quarterly, Json{{"periodicalStatus", "received"}, {"receivedAt", "2025-12-01T00:00:00Z"}}.dump()});
    const auto check = [&](const char* path) {
        SCOPED_TRACE(path);
        const Json result = page();
        ASSERT_EQ(result["total"], 2);
        ASSERT_EQ(result["items"].size(), 2u);
        // Newest arrival first: the numeric issue, then the text one.
        const Json& number = result["items"][0];
        const Json& text = result["items"][1];
        EXPECT_EQ(number["accessionNumbers"], (Json::array({"P1-1", "P1-2"})));
        EXPECT_EQ(number["copyCount"], 2);
        EXPECT_EQ(number["volumeNumber"], "1");
        EXPECT_EQ(number["vendor"], "Alpha");
        EXPECT_EQ(number["arrivalDate"], "2026-02-01");
        EXPECT_EQ(text["accessionNumbers"], (Json::array({"P1-3", "RAW-5"})));
        EXPECT_EQ(text["copyCount"], 2);
        EXPECT_EQ(text["volumeNumber"], "2");
        EXPECT_EQ(text["vendor"], "Beta");
        EXPECT_EQ(text["issueDate"], "2026-01-05");
        EXPECT_EQ(text["libraryCatalogId"], quarterly);
    };
    check("stored keys");
    exec("DROP TRIGGER copies_periodical_register_keys_update");
    check("metadata");
}

TEST_F(PeriodicalRegisterTest, IssuesKeyedByANumberAndByItsTextAreTickedAndExportedApart) {
    // The number 5 and the text "5" of one holding are two rows: ticking one exports that one only.
    // Only the number's id takes the marked form; a number no text key shares keeps the plain one.
    const std::string quarterly = holding(
        "Quarterly", "L1",
        {Json{{"issueGroupKey", 5}, {"receivedAt", "2026-02-01T09:00:00Z"}, {"volumeNumber", "1"}},
         Json{{"issueGroupKey", "5"}, {"receivedAt", "2026-01-01T09:00:00Z"}, {"volumeNumber", "2"}},
         Json{{"issueGroupKey", 7}, {"receivedAt", "2025-12-01T09:00:00Z"}, {"volumeNumber", "3"}}});
    // The text key may sit in another library of the holding: the id names no library.
    const std::string textCopy =
        row("SELECT id FROM copies WHERE library_catalog_id = ? ORDER BY accession_number LIMIT 1 OFFSET 1",
            {quarterly})->at("id").get<std::string>();
    exec("UPDATE copies SET library_id = 'L2' WHERE id = ?", {textCopy});

    const auto check = [&](const char* path, const std::string& numberId) {
        SCOPED_TRACE(path);
        const Json rows = page()["items"];
        ASSERT_EQ(ids(page()), (std::vector<std::string>{numberId, quarterly + "::5", quarterly + "::7"}));
        EXPECT_EQ(rows[0]["issueGroupKey"], "5");
        for (const std::size_t ticked : {0u, 1u}) {
            periodical_register::RegisterSelection selection;
            selection.tick(rows[ticked]["id"].get<std::string>(), true);
            EXPECT_FALSE(selection.allTicked(rows));
            const Json kept = selection.exportRows(rows);
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(kept[0]["volumeNumber"], rows[ticked]["volumeNumber"]);
            const Json payload = periodical_register::exportPayload(kept, true, periodicalRegisterTextsEnglish(),
                                                                    "d/m/Y", "en");
            ASSERT_EQ(payload["rows"].size(), 1u);
            EXPECT_EQ(payload["rows"][0]["issue"], ticked == 0 ? "1" : "2");
        }
        // Filtered to one library, the number keeps the id it has in every library.
        PeriodicalRegisterRequest request;
        request.libraryId = "L1";
        EXPECT_EQ(ids(page(request)), (std::vector<std::string>{numberId, quarterly + "::7"}));
    };
    check("stored keys", quarterly + "::5 (number)");
    // A text key that holds the marked form pushes the number's id further.
    exec("UPDATE copies SET copy_metadata_json = json_set(copy_metadata_json, '$.issueGroupKey', '5 (number)', "
         "'$.receivedAt', '2025-11-01T09:00:00Z') WHERE library_catalog_id = ? AND json_extract(copy_metadata_json, "
         "'$.issueGroupKey') = 7",
         {quarterly});
    ASSERT_EQ(ids(page()), (std::vector<std::string>{quarterly + "::5 (number) (number)", quarterly + "::5",
                                                      quarterly + "::5 (number)"}));
    exec("DROP TRIGGER copies_periodical_register_keys_update");
    exec("UPDATE copies SET copy_metadata_json = json_set(copy_metadata_json, '$.issueGroupKey', 7, '$.receivedAt', "
         "'2025-12-01T09:00:00Z') WHERE library_catalog_id = ? AND json_extract(copy_metadata_json, '$.issueGroupKey') "
         "= '5 (number)'",
         {quarterly});
    check("metadata", quarterly + "::5 (number)");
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
    // Only the listed fields are searched: neither a key name nor another member's value matches.
    for (const char* text : {"PRICEPERCOPY", "acme", "9.50", "received"}) {
        request.search = text;
        EXPECT_TRUE(page(request)["items"].empty()) << text;
    }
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

TEST_F(PeriodicalRegisterTest, SearchesKeepEveryIssueWithAMatchingCopyWhereverTheMatchIs) {
    // Matches sit in a holding's title, a library's name, one copy's issue number or one accession
    // number; decoys would match if % _ or the backslash were wildcards.
    const std::string alpha =
        holding("Alpha 50% Weekly", "L1",
                {with(received("a1"), Json{{"issueNumber", "zq_zq"}}), received("a1"), received("a2")});
    const std::string beta = holding("Beta Review", "L2",
                                     {with(received("b1"), Json{{"issueNumber", "zqXzq"}, {"volumeNumber", "7"}}),
                                      received("b2"), received("b2")});
    const std::string gamma = holding("Gamma", "L1", {received("c1")});
    exec("UPDATE copies SET accession_number = 'QJ\\K' WHERE library_catalog_id = ? AND accession_number = 'P2-2'",
         {beta});
    exec("UPDATE copies SET accession_number = 'QJK' WHERE library_catalog_id = ?", {gamma});
    const auto issues = [](const std::string& id, std::initializer_list<const char*> keys) {
        std::vector<std::string> list;
        for (const char* key : keys) list.push_back(id + "::" + key);
        return list;
    };
    const auto joined = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        std::sort(a.begin(), a.end());
        return a;
    };

    struct Case {
        std::string text, field, match;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"50%", "", "", issues(alpha, {"a1", "a2"})},                       // title, every issue of it
        {"0% w", "title", "starts", {}},                                   // not at the start
        {"alpha 50%", "title", "starts", issues(alpha, {"a1", "a2"})},
        {"5%", "", "", {}},                                                // % is no wildcard
        {"zq_zq", "", "", issues(alpha, {"a1"})},                          // one copy's issue number
        {"q_z", "", "", issues(alpha, {"a1"})},                            // _ is no wildcard
        {"j\\k", "", "", issues(beta, {"b2"})},                            // nor the backslash
        {"j\\k", "accession", "exact", {}},
        {"qj\\k", "accession", "exact", issues(beta, {"b2"})},
        {"qj", "accession", "starts", joined(issues(beta, {"b2"}), issues(gamma, {"c1"}))},
        {"ta", "title", "", issues(beta, {"b1", "b2"})},                   // shorter than a trigram
        {"7", "issue", "exact", issues(beta, {"b1"})},
        {"BRANCH", "", "", issues(beta, {"b1", "b2"})},                    // the library's name
        {"main", "library", "exact", joined(issues(alpha, {"a1", "a2"}), issues(gamma, {"c1"}))},
        {"gamma", "", "exact", issues(gamma, {"c1"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.field + " / " + c.match);
        PeriodicalRegisterRequest request;
        request.search = c.text;
        request.searchField = c.field;
        request.searchMatch = c.match;
        request.sortKey = "title";
        request.sortAsc = true;
        const Json result = page(request);
        std::vector<std::string> got = ids(result);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(result["total"], c.expected.size());
    }

    // A kept issue answers all its copies, not only the matching one.
    PeriodicalRegisterRequest oneCopy;
    oneCopy.search = "zq_zq";
    const Json matched = page(oneCopy);
    ASSERT_EQ(matched["items"].size(), 1u);
    EXPECT_EQ(matched["items"][0]["copyCount"], 2);
    EXPECT_EQ(matched["items"][0]["accessionNumbers"], (Json::array({"P1-1", "P1-2"})));

    // The actor's libraries still bound what a search finds.
    store().setCurrentActorContext(false, {"L1"}, std::string("staff-1"),
                                   std::vector<std::string>{"periodical_register.view"});
    oneCopy.search = "branch";
    EXPECT_TRUE(page(oneCopy)["items"].empty());
    oneCopy.search = "qj";
    EXPECT_EQ(ids(page(oneCopy)), issues(gamma, {"c1"}));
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

TEST_F(PeriodicalRegisterTest, StoredIssueKeysAnswerAsTheCopiesMetadataDoes) {
    const AwkwardHoldings held = awkwardHoldings();
    const std::string& monthly = held.monthly;
    const std::string& weekly = held.weekly;

    const auto keysExist = [&] {
        return store().withConnection(
            [](sqlite::Connection& db) { return collection::periodicalRegisterKeysExist(db); });
    };

    ASSERT_TRUE(keysExist());
    const Json stored = answers();
    // k1, pk, the keyless copy, 5, "5" and k3 in L1; w1 (with the raw copy) and w2 in L2.
    EXPECT_EQ(stored[0]["total"], 8);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE periodical_received = 1"), 10);

    // Without the triggers the register reads the metadata itself, and answers the same.
    exec("DROP TRIGGER copies_periodical_register_keys_update");
    ASSERT_FALSE(keysExist());
    EXPECT_EQ(answers(), stored);

    // A change made meanwhile leaves stale keys, which the next run checks and mends.
    exec("UPDATE copies SET copy_metadata_json = json_set(copy_metadata_json, '$.issueGroupKey', 'k9') WHERE "
         "library_catalog_id = ? AND accession_number = 'P1-1'",
         {monthly});
    Json changed = answers();
    EXPECT_NE(changed, stored);
    store().withConnection([](sqlite::Connection& db) { collection::ensurePeriodicalRegisterKeys(db); });
    ASSERT_TRUE(keysExist());
    EXPECT_EQ(answers(), changed);

    // A database keyed before the issue search columns (its triggers do not write them, and its
    // search index holds the metadata text) answers from the metadata; the next run adds and fills
    // them, makes triggers that keep them, and puts the index of the searched columns in the old
    // index's place.
    const auto registerIndexes = [&] {
        std::vector<std::string> names;
        for (const auto& index : rows("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE "
                                      "'idx_copies_periodical_register%' ORDER BY name")) {
            names.push_back(index["name"].get<std::string>());
        }
        return names;
    };
    const std::vector<std::string> currentIndexes{"idx_copies_periodical_register",
                                                  "idx_copies_periodical_register_copy_search"};
    EXPECT_EQ(registerIndexes(), currentIndexes);
    exec("DROP INDEX idx_copies_periodical_register_copy_search");
    exec("CREATE INDEX idx_copies_periodical_register_search ON copies(library_catalog_id, library_id, "
         "periodical_issue_key, id, tenant_id, accession_number, copy_metadata_json, deleted_at, periodical_received) "
         "WHERE deleted_at IS NULL AND periodical_received = 1");
    exec("DROP TRIGGER copies_periodical_register_keys_insert");
    exec("DROP TRIGGER copies_periodical_register_keys_update");
    for (const char* column : {"periodical_volume_number", "periodical_issue_number", "periodical_issue_date_member"}) {
        exec(std::string("ALTER TABLE copies DROP COLUMN ") + column);
    }
    exec("CREATE TRIGGER copies_periodical_register_keys_insert AFTER INSERT ON copies BEGIN SELECT 1; END");
    exec("CREATE TRIGGER copies_periodical_register_keys_update AFTER UPDATE OF copy_metadata_json ON copies BEGIN "
         "SELECT 1; END");
    ASSERT_FALSE(keysExist());
    EXPECT_EQ(answers(), changed);
    store().withConnection([](sqlite::Connection& db) { collection::ensurePeriodicalRegisterKeys(db); });
    ASSERT_TRUE(keysExist());
    EXPECT_EQ(registerIndexes(), currentIndexes);
    EXPECT_EQ(answers(), changed);
    // A database that also had the issue search index of its own loses it at the next run too.
    exec("CREATE INDEX idx_copies_periodical_register_issue_search ON copies(library_catalog_id, library_id, "
         "periodical_issue_key, id, tenant_id, periodical_volume_number, periodical_issue_number, "
         "periodical_issue_date_member, deleted_at, periodical_received) WHERE deleted_at IS NULL AND "
         "periodical_received = 1");
    store().withConnection([](sqlite::Connection& db) { collection::ensurePeriodicalRegisterKeys(db); });
    EXPECT_EQ(registerIndexes(), currentIndexes);
    PeriodicalRegisterRequest issueSearch;
    issueSearch.search = "77";
    issueSearch.searchField = "issue";
    issueSearch.searchMatch = "exact";
    EXPECT_EQ(page(issueSearch)["total"], 0);
    exec("UPDATE copies SET copy_metadata_json = json_set(copy_metadata_json, '$.issueNumber', '77') WHERE "
         "library_catalog_id = ? AND accession_number = 'P1-2'",
         {monthly});
    EXPECT_EQ(ids(page(issueSearch)), std::vector<std::string>{monthly + "::k1"});
    changed = answers();

    // An older database without the columns is filled once and answers the same; later writes
    // follow through the triggers.
    exec("DROP INDEX idx_copies_periodical_register_copy_search");
    exec("DROP INDEX idx_copies_periodical_register");
    exec("DROP TRIGGER copies_periodical_register_keys_insert");
    exec("DROP TRIGGER copies_periodical_register_keys_update");
    for (const char* name : {"insert", "update", "delete"}) {
        exec(std::string("DROP TRIGGER periodical_register_issues_v1_") + name);
    }
    for (const char* column : {"periodical_received", "periodical_issue_key", "periodical_received_at",
                               "periodical_issue_date", "periodical_publication_date"}) {
        exec(std::string("ALTER TABLE copies DROP COLUMN ") + column);
    }
    EXPECT_EQ(answers(), changed);
    store().withConnection([](sqlite::Connection& db) { collection::ensurePeriodicalRegisterKeys(db); });
    ASSERT_TRUE(keysExist());
    EXPECT_EQ(answers(), changed);
    exec("UPDATE copies SET copy_metadata_json = json_set(copy_metadata_json, '$.periodicalArrivalState', "
         "'no_arrival') WHERE library_catalog_id = ? AND json_valid(copy_metadata_json)",
         {weekly});
    EXPECT_EQ(page()["total"], 7);  // k9 now apart from k1 in L1, nothing left in L2
}

TEST_F(PeriodicalRegisterTest, AnAllFieldSearchFindsTheIssuesAPlainQueryOfTheListedFieldsFinds) {
    const AwkwardHoldings held = awkwardHoldings();
    // Values in members the search does not list, beside ones it does: a vendor and a note on
    // Weekly's copies (whose w2 also has issue number 12), and a subtitle on Monthly.
    exec("UPDATE copies SET copy_metadata_json = json_set(copy_metadata_json, '$.vendor', 'Acme 12', '$.note', "
         "'zq_zq') WHERE library_catalog_id = ? AND json_valid(copy_metadata_json)",
         {held.weekly});
    exec("UPDATE catalogs SET subtitle = 'Second Series' WHERE id = (SELECT catalog_id FROM library_catalogs WHERE "
         "id = ?)",
         {held.monthly});

    // The issues (holding, library, key) with a received copy that holds the text in a listed
    // field: a plain query reads every received copy (each holding here is a magazine), and the
    // text is compared here, outside SQL. An issue keyed by the number 5 and one keyed by "5" are
    // two issues with the same key text, so both sides are counted as lists.
    const auto plainIssues = [&](const std::string& text, const std::string& match) {
        const std::string lowered = toLowerAscii(text);
        const auto matches = [&](const Json& value) {
            const std::string v = value.is_string() ? toLowerAscii(value.get<std::string>()) : std::string();
            if (match == "exact") return v == lowered;
            if (match == "starts") return v.rfind(lowered, 0) == 0;
            return v.find(lowered) != std::string::npos;
        };
        std::set<std::string> typed;
        std::vector<std::string> issues;
        for (const auto& copy : rows(
                 "SELECT cp.library_catalog_id AS holding, cp.library_id, cp.issue_key, typeof(cp.issue_key) AS "
                 "type, c.primary_title, c.subtitle, l.name, cp.accession_number, "
                 "CAST(json_extract(cp.copy_metadata_json, '$.volumeNumber') AS TEXT) AS volume, "
                 "CAST(json_extract(cp.copy_metadata_json, '$.issueNumber') AS TEXT) AS number, "
                 "CAST(json_extract(cp.copy_metadata_json, '$.issueDate') AS TEXT) AS issue_date FROM (SELECT *, "
                 "COALESCE(NULLIF(json_extract(copy_metadata_json, '$.issueGroupKey'), ''), NULLIF(json_extract("
                 "copy_metadata_json, '$.periodicalIssueKey'), ''), id) AS issue_key FROM copies) cp JOIN "
                 "library_catalogs lc ON lc.id = cp.library_catalog_id JOIN catalogs c ON c.id = lc.catalog_id LEFT "
                 "JOIN libraries l ON l.id = cp.library_id WHERE cp.tenant_id = ? AND cp.deleted_at IS NULL AND lc.deleted_at IS NULL AND json_valid(cp.copy_metadata_json) AND LOWER(COALESCE("
                 "json_extract(cp.copy_metadata_json, '$.periodicalArrivalState'), '')) <> 'no_arrival' AND (LOWER("
                 "COALESCE(json_extract(cp.copy_metadata_json, '$.periodicalStatus'), '')) = 'received' OR COALESCE("
                 "json_extract(cp.copy_metadata_json, '$.receivedAt'), '') <> '')",
                 {kTenant})) {
            const std::vector<const char*> fields{"primary_title", "subtitle", "name", "accession_number",
                                                  "volume", "number", "issue_date"};
            if (std::none_of(fields.begin(), fields.end(), [&](const char* f) { return matches(copy[f]); })) continue;
            const std::string issue = copy["holding"].get<std::string>() + "|" + copy["library_id"].get<std::string>() +
                                      "|" + collection::scalarText(copy["issue_key"]);
            if (typed.insert(copy["type"].get<std::string>() + ":" + issue).second) issues.push_back(issue);
        }
        std::sort(issues.begin(), issues.end());
        return issues;
    };
    const auto registerIssues = [&](const std::string& text, const std::string& match) {
        PeriodicalRegisterRequest request;
        request.search = text;
        request.searchField = "all";
        request.searchMatch = match;
        const Json result = page(request);
        std::vector<std::string> issues;
        for (const auto& item : result["items"]) {
            issues.push_back(item["libraryCatalogId"].get<std::string>() + "|" + item["libraryId"].get<std::string>() +
                             "|" + item["issueGroupKey"].get<std::string>());
        }
        std::sort(issues.begin(), issues.end());
        EXPECT_EQ(result["total"], issues.size());
        return issues;
    };

    struct Case {
        std::string text, match;
        bool hits;
    };
    const std::vector<Case> cases{
        {"month", "starts", true},   // title
        {"series", "", true},        // subtitle
        {"bran", "starts", true},    // library name
        {"p1-", "starts", true},     // accession numbers
        {"raw-1", "exact", true},    // the copy written straight into the table
        {"5", "", true},             // P1-5, the copy keyed by the number 5, not the issue keyed by "5"
        {"4", "exact", true},        // a volume number stored as a number
        {"12", "exact", true},       // a volume "12" and an issue number 12
        {"12", "", true},            // and issue number "12B"
        {"12b", "exact", true},
        {"2026-01", "", true},       // the issue date 2026-01-02, not the cover date 2026-01-01
        {"2026-01-02", "exact", true},
        {"p2-3", "exact", false},    // a copy whose metadata is no JSON is not received
        {"2026-09", "", false},      // a cover date alone
        {"2026-02", "", false},      // an arrival time alone
        {"2025-12", "", false},      // a publication date alone
        {"k1", "", false},           // an issue key alone
        {"acme", "", false},         // a vendor
        {"zq_zq", "", false},        // a note
        {"vendor", "", false},       // a key name
        {"received", "", false},     // a status
    };
    const auto expectPlainAnswers = [&](const std::string& path) {
        SCOPED_TRACE(path);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text + " / " + c.match);
            const auto expected = plainIssues(c.text, c.match);
            EXPECT_EQ(!expected.empty(), c.hits);
            EXPECT_EQ(registerIssues(c.text, c.match), expected);
        }
    };
    expectPlainAnswers("kept issues");
    exec("DROP TRIGGER periodical_register_issues_v1_delete");
    expectPlainAnswers("stored keys");
    exec("DROP TRIGGER copies_periodical_register_keys_update");
    expectPlainAnswers("metadata");
}

TEST_F(PeriodicalRegisterTest, KeptIssuesAnswerAsTheCopiesDoAfterEveryKindOfWrite) {
    const Json at = "2026-02-01T09:00:00Z";
    const std::string monthly = holding(
        "Monthly", "L1",
        {with(received("k1"), Json{{"volumeNumber", 4}, {"issueNumber", "12B"}}), received("k1", "2026-05-01T00:00:00Z"),
         Json{{"issueGroupKey", 5}, {"receivedAt", at}, {"publishedDate", "2025-12-30"}},
         Json{{"issueGroupKey", 5}, {"receivedAt", "2026-02-02T09:00:00Z"}},
         Json{{"issueGroupKey", "5"}, {"receivedAt", at}, {"issueDate", "2026-01-02"}, {"coverDate", "2026-09-09"}},
         Json{{"periodicalStatus", "received"}, {"coverDate", "2026-01-01"}}, received("k2"),
         Json{{"periodicalStatus", "expected"}, {"issueGroupKey", "k1"}}});
    const std::string weekly =
        holding("Weekly", "L2", {received("w1"), with(received("w2"), Json{{"issueNumber", 12}}), received("w2")});
    // Monthly's copies are P1-1 to P1-8 in the order above, Weekly's P2-1 to P2-3.
    const auto copyId = [&](const std::string& accession) {
        return row("SELECT id FROM copies WHERE accession_number = ?", {accession})->at("id").get<std::string>();
    };
    const std::string keyless = copyId("P1-6");
    // Another copy keyed by the keyless copy's id is one issue with it, as the grouping has it.
    exec("UPDATE copies SET copy_metadata_json = json_set(copy_metadata_json, '$.issueGroupKey', ?) WHERE id = ?",
         {keyless, copyId("P2-1")});
    exec("UPDATE copies SET library_catalog_id = ?, library_id = 'L1' WHERE id = ?", {monthly, copyId("P2-1")});

    const auto issueRows = [&] {
        return Json(rows("SELECT tenant_id, library_catalog_id, library_id, issue_key, typeof(issue_key) AS type, "
                         "copy_count, arrival_date, issue_date, publication_date FROM periodical_register_issues ORDER "
                         "BY library_catalog_id, library_id, type, issue_key"));
    };
    const auto keptReady = [&] {
        return store().withConnection(
            [](sqlite::Connection& db) { return collection::periodicalRegisterIssuesReady(db); });
    };
    // The register with the kept issues answers as it does from the copies (with a trigger gone),
    // and the rows the triggers kept equal those counted again from every copy.
    const auto expectKeptAsCounted = [&](const std::string& step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(keptReady());
        const Json kept = answers();
        const Json keptRows = issueRows();
        exec("DROP TRIGGER periodical_register_issues_v1_delete");
        ASSERT_FALSE(keptReady());
        EXPECT_EQ(answers(), kept);
        store().withConnection([](sqlite::Connection& db) { collection::ensurePeriodicalRegisterKeys(db); });
        ASSERT_TRUE(keptReady());
        EXPECT_EQ(issueRows(), keptRows);
        EXPECT_EQ(answers(), kept);
    };

    expectKeptAsCounted("stored through the store");
    // k1, 5, "5", the keyless copy (with the copy keyed by its id) and k2 in Monthly;
    // w2 in Weekly.
    EXPECT_EQ(page()["total"], 6);

    exec("UPDATE copies SET copy_metadata_json = json_set(copy_metadata_json, '$.issueGroupKey', '5') WHERE id = ?",
         {copyId("P1-2")});
    expectKeptAsCounted("moved to another issue by its metadata");
    exec("UPDATE copies SET copy_metadata_json = json_set(copy_metadata_json, '$.issueDate', '2025-01-01', "
         "'$.publicationDate', '2025-02-02') WHERE id = ?",
         {copyId("P1-5")});
    expectKeptAsCounted("dates edited");
    exec("UPDATE copies SET library_catalog_id = ? WHERE id = ?", {weekly, copyId("P1-1")});
    expectKeptAsCounted("moved to another holding");
    exec("UPDATE copies SET library_id = 'L1' WHERE id = ?", {copyId("P2-2")});
    expectKeptAsCounted("moved to another library");
    exec("UPDATE copies SET deleted_at = '2026-06-01' WHERE id = ?", {copyId("P1-3")});
    expectKeptAsCounted("deleted");
    exec("UPDATE copies SET deleted_at = NULL WHERE id = ?", {copyId("P1-3")});
    expectKeptAsCounted("restored");
    exec("UPDATE copies SET copy_metadata_json = json_set(copy_metadata_json, '$.periodicalArrivalState', "
         "'no_arrival') WHERE id = ?",
         {copyId("P1-7")});
    exec("UPDATE copies SET copy_metadata_json = json_set(copy_metadata_json, '$.periodicalStatus', 'received') "
         "WHERE id = ?",
         {copyId("P1-8")});
    expectKeptAsCounted("no longer received, and newly received");
    exec("UPDATE copies SET updated_at = '2027-01-01T00:00:00Z' WHERE id = ?", {keyless});
    expectKeptAsCounted("a copy without a receivedAt written again");
    exec("UPDATE copies SET tenant_id = 'another-organization' WHERE id = ?", {copyId("P1-4")});
    expectKeptAsCounted("moved to another organization");
    exec("DELETE FROM copies WHERE id = ?", {copyId("P2-2")});
    expectKeptAsCounted("removed");
    // A copy written straight into the table, with its stored keys already set.
    exec("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, "
         "copy_metadata_json, periodical_received, periodical_issue_key, periodical_received_at, created_at, "
         "updated_at) VALUES ('raw-1', 'raw-1', ?, 'L2', ?, 'RAW-1', ?, 1, 'w2', '2026-06-01T00:00:00Z', "
         "'2026-01-01', '2026-01-01')",
         {kTenant, weekly, received("w2", "2026-06-01T00:00:00Z").dump()});
    expectKeptAsCounted("inserted with its keys");
    EXPECT_EQ(countWhere("SELECT copy_count FROM periodical_register_issues WHERE issue_key = 'w2'"), 2);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
