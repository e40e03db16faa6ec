#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/accession_register.h"
#include "core/database/sqlite/modules/collection_items/collection_list_query.h"
#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/query_plan_check.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = collection::Json;

// The register's and the collections list's exact identifier searches across the organization (no
// library chosen) on a store as installations have it: every trigger, the tallies, no statistics.
class OrganizationExactSearchTest : public testing::ItemCreationStoreTest {
protected:
    OrganizationExactSearchTest() {
        inTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
        // A copy of L2 numbered ACC-7 with barcode BC-7, since deleted; then one book held by both
        // libraries, each holding's copy numbered ACC-7 with barcode BC-7; a copy of L1 with QR code
        // QR-7.
        Json gone = payload("Gone", {"L2"}, Json::array({copyRow("GONE-1")}));
        creation().createCollectionItemRow(gone);
        exec("UPDATE copies SET accession_number = 'ACC-7', barcode = 'BC-7', rfid_uid = 'RF-7', deleted_at = "
             "'2026-06-01T00:00:00Z' WHERE accession_number = 'GONE-1'");
        Json shared = payload("Shared", {"L1", "L2"}, Json::array({identified("ACC-7", "BC-7", "RF-7")}));
        creation().createCollectionItemRow(shared);
        Json qr = copyRow("ACC-8");
        qr["qrCode"] = "QR-7";
        Json own = payload("Own", {"L1"}, Json::array({qr, copyRow("ACC-9")}));
        creation().createCollectionItemRow(own);
        // Records by ISBN: one held by both libraries (its ISBNs typed hyphenated, the ISBN-10 with a
        // lower-case check digit); one whose L2 holding overrides its ISBN-13;
        // one whose L2 holding is deleted.
        const auto create = [this](Json item) { creation().createCollectionItemRow(item); };
        create(withIsbns(payload("Isbn", {"L1", "L2"}, copyRows(1, "I-")),
                                                     "978-0-306-40615-7", "0-8044-2957-x"));
        create(withIsbns(payload("Override", {"L1", "L2"}, copyRows(1, "O-")),
                                                     "9781111111110", ""));
        exec("UPDATE library_catalogs SET local_metadata_json = '{\"dataFields\":{\"basic\":{\"isbn13\":"
             "\"978-2222222229\"}}}' WHERE library_id = 'L2' AND catalog_id = (SELECT id FROM catalogs WHERE "
             "primary_title = 'Override')");
        create(withIsbns(payload("Dropped", {"L1", "L2"}, copyRows(1, "D-")),
                                                     "9783333333336", ""));
        exec("UPDATE library_catalogs SET deleted_at = '2026-06-01T00:00:00Z' WHERE library_id = 'L2' AND "
             "catalog_id = (SELECT id FROM catalogs WHERE primary_title = 'Dropped')");
        for (int i = 1; i <= 6; ++i) {
            Json filler = payload("Filler " + std::to_string(i), {"L1", "L2"}, copyRows(2, "F" + std::to_string(i) + "-"));
            creation().createCollectionItemRow(filler);
        }
        exec("DROP TABLE IF EXISTS sqlite_stat1");
        exec("DROP TABLE IF EXISTS sqlite_stat4");
    }

    static Json identified(const std::string& accession, const std::string& barcode, const std::string& rfid) {
        Json row = copyRow(accession);
        row["barcode"] = barcode;
        row["rfidUid"] = rfid;
        return row;
    }

    static Json withIsbns(Json item, const std::string& isbn13, const std::string& isbn10) {
        if (!isbn13.empty()) item["dataFields"]["basic"]["isbn13"] = isbn13;
        if (!isbn10.empty()) item["dataFields"]["basic"]["isbn10"] = isbn10;
        return item;
    }

    static collection::AccessionRegisterRequest exact(const std::string& field, const std::string& value,
                                                      const std::string& library = "") {
        collection::AccessionRegisterRequest request;
        request.tenantId = kTenant;
        request.search = value;
        request.searchField = field;
        request.searchMatch = "exact";
        if (!library.empty()) request.libraryId = library;
        return request;
    }

    static collection::CollectionListFilter listed(const std::string& field, const std::string& value,
                                                   const std::string& library = "") {
        collection::CollectionListFilter filter;
        filter.search = value;
        filter.searchField = field;
        filter.searchMatch = "exact";
        if (!library.empty()) filter.libraryId = library;
        return filter;
    }

    // "<library>:<title>" of each holding the list finds, sorted, and its count; a row of one
    // library's list without a holding (the organization's record) is "<library>:record".
    std::pair<std::vector<std::string>, long long> holdings(const collection::CollectionListFilter& filter) {
        auto& list = collectionItems().itemList();
        std::vector<std::string> found;
        for (const auto& id : list.getCollectionItemIds(kTenant, filter, 100, 0)) {
            const auto named = row("SELECT lc.library_id || ':' || c.primary_title AS name FROM library_catalogs lc "
                                   "JOIN catalogs c ON c.id = lc.catalog_id WHERE lc.id = ?",
                                   {id});
            found.push_back(named ? named->at("name").get<std::string>() : filter.libraryId.value_or("") + ":record");
        }
        std::sort(found.begin(), found.end());
        return {found, list.countCollectionItemRows(kTenant, filter)};
    }

    // The plans that walk a whole organization or table among the list's page, count and ids of an
    // exact search that finds `expected` holdings, of the statements naming one of `markers` (kept
    // in `read` when given).
    std::vector<std::string> listReadFaults(const std::string& field, const std::string& value,
                                            const std::vector<std::string>& markers, long long expected = 2,
                                            std::vector<std::string>* read = nullptr) {
        std::vector<std::string> statements;
        {
            const testing::StatementTrace recorded(store());
            collection::CollectionItemPageRequest request;
            request.tenantId = kTenant;
            request.limit = 25;
            request.filter = listed(field, value);
            EXPECT_EQ(collectionItems().itemList().getCollectionItemRows(request).size(),
                      static_cast<std::size_t>(expected));
            EXPECT_EQ(holdings(listed(field, value)).second, expected);
            statements = recorded.statements();
        }
        testing::keepStatementsNaming(statements, markers);
        if (read) *read = statements;
        EXPECT_GE(statements.size(), 3U);
        const std::set<std::string> tables = {"copies", "library_catalogs", "catalogs"};
        auto faults = testing::wholeOrganizationReads(store(), statements, tables);
        for (auto& scan : testing::wholeTableScans(store(), statements, tables)) faults.push_back(scan);
        return faults;
    }

    // "<library>:<accession number>" of each row, in the register's order, and the total.
    std::pair<std::vector<std::string>, long long> found(const collection::AccessionRegisterRequest& request) {
        const Json answer = collectionItems().accessionRegister().getAccessionRegisterRows(request);
        std::vector<std::string> rows;
        for (const auto& item : answer["items"]) {
            rows.push_back(item["libraryId"].get<std::string>() + ":" + item["accessionNumber"].get<std::string>());
        }
        return {rows, answer["total"].get<long long>()};
    }
};

// Each search finds the same copies as before its probe went library by library: the live
// copies of every library with that exact value, in each identifier column the field names.
TEST_F(OrganizationExactSearchTest, AnExactIdentifierFindsTheLiveCopiesOfEveryLibrary) {
    const struct {
        const char* field;
        const char* value;
        const char* library;
        std::vector<std::string> rows;
    } cases[] = {
        {"accession", "ACC-7", "", {"L1:ACC-7", "L2:ACC-7"}},
        {"accession", "acc-7", "", {}},
        {"accession", "ACC-9", "", {"L1:ACC-9"}},
        {"accession", "ACC-", "", {}},
        {"accession", "ACC-7", "L2", {"L2:ACC-7"}},
        {"barcode", "BC-7", "", {"L1:ACC-7", "L2:ACC-7"}},
        {"barcode", "BC-7", "all", {"L1:ACC-7", "L2:ACC-7"}},
        {"barcode", "QR-7", "", {"L1:ACC-8"}},
        {"rfid", "RF-7", "", {"L1:ACC-7", "L2:ACC-7"}},
        {"rfid", "RF-", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value + " in " + c.library);
        auto [rows, total] = found(exact(c.field, c.value, c.library));
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(total, static_cast<long long>(c.rows.size()));
    }
    // The collections list finds the holdings of those copies.
    const struct {
        const char* field;
        const char* value;
        std::vector<std::string> holdings;
    } listCases[] = {
        {"accession", "ACC-7", {"L1:Shared", "L2:Shared"}},
        {"accession", "acc-7", {"L1:Shared", "L2:Shared"}},
        {"accession", "ACC-8", {"L1:Own"}},
        {"accession", "ACC-", {}},
        {"barcode", "BC-7", {"L1:Shared", "L2:Shared"}},
        {"barcode", "QR-7", {"L1:Own"}},
        {"rfid", "RF-7", {"L1:Shared", "L2:Shared"}},
    };
    for (const auto& c : listCases) {
        SCOPED_TRACE(std::string("list ") + c.field + " " + c.value);
        const auto [found, count] = holdings(listed(c.field, c.value));
        EXPECT_EQ(found, c.holdings);
        EXPECT_EQ(count, static_cast<long long>(c.holdings.size()));
    }
    // A librarian of one library finds that library's copies and holdings only.
    store().setCurrentActorContext(false, {"L1"}, std::string("l1-librarian"));
    auto [rows, total] = found(exact("accession", "ACC-7"));
    EXPECT_EQ(rows, std::vector<std::string>{"L1:ACC-7"});
    EXPECT_EQ(total, 1);
    EXPECT_EQ(holdings(listed("accession", "ACC-7")).first, std::vector<std::string>{"L1:Shared"});
}

// The count and the page of each search read the copies by the value within each library (the
// list: the holdings named by the identifiers' value index), never every live copy or holding of
// the organization (the partial index of live accession numbers, the organization's accession
// order, the dashboard's creation order, the list's title indexes).
TEST_F(OrganizationExactSearchTest, AnExactIdentifierIsReadByItsValueNotByTheOrganization) {
    const std::set<std::string> tables = {"copies", "library_catalogs", "catalogs"};
    for (const auto& [field, value] : {std::pair{"accession", "ACC-7"}, {"barcode", "BC-7"}, {"rfid", "RF-7"}}) {
        SCOPED_TRACE(field);
        std::vector<std::string> statements;
        {
            const testing::StatementTrace recorded(store());
            EXPECT_EQ(found(exact(field, value)).second, 2);
            statements = recorded.statements();
        }
        // The search's own count and page (the register's other reads are the same for any search).
        testing::keepStatementsNaming(statements, {"cp.accession_number = ?", "cp.barcode = ?", "cp.rfid_uid = ?",
                                                   "probe.accession_number = ?", "probe.barcode = ?",
                                                   "probe.rfid_uid = ?"});
        EXPECT_GE(statements.size(), 2U);
        auto faults = testing::wholeOrganizationReads(store(), statements, tables);
        for (auto& scan : testing::wholeTableScans(store(), statements, tables)) faults.push_back(scan);
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    }
    // The list's page, count and ids of the holdings with a copy of that value.
    for (const auto& [field, value] : {std::pair{"accession", "ACC-7"}, {"barcode", "BC-7"}, {"rfid", "RF-7"}}) {
        SCOPED_TRACE(std::string("list ") + field);
        const auto faults = listReadFaults(field, value, {"ci.value"});
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    }
}

// The list's exact ISBN and identifier searches find the holdings whose scoped value (the holding's
// override, else its record's ISBN) equals the search, letter case aside; hyphens are compared as
// stored. A deleted holding is never found; one library's list shows the record it does not hold.
TEST_F(OrganizationExactSearchTest, AnExactIsbnFindsTheHoldingsWhoseScopedValueItIs) {
    const struct {
        const char* field;
        const char* value;
        const char* library;
        std::vector<std::string> holdings;
    } cases[] = {
        {"isbn13", "978-0-306-40615-7", "", {"L1:Isbn", "L2:Isbn"}},
        {"isbn13", "9780306406157", "", {}},
        {"isbn13", "978-0-306-40615", "", {}},
        {"isbn10", "0-8044-2957-X", "", {"L1:Isbn", "L2:Isbn"}},
        {"isbn10", "0-8044-2957-x", "", {"L1:Isbn", "L2:Isbn"}},
        {"isbn10", "080442957x", "", {}},
        {"isbn13", "9781111111110", "", {"L1:Override"}},
        {"isbn13", "978-2222222229", "", {"L2:Override"}},
        {"isbn13", "9782222222229", "", {}},
        {"isbn13", "9783333333336", "", {"L1:Dropped"}},
        {"identifier", "978-0-306-40615-7", "", {"L1:Isbn", "L2:Isbn"}},
        {"identifier", "0-8044-2957-X", "", {"L1:Isbn", "L2:Isbn"}},
        {"identifier", "978-2222222229", "", {"L2:Override"}},
        {"identifier", "ACC-7", "", {"L1:Shared", "L2:Shared"}},
        {"isbn13", "978-0-306-40615-7", "L2", {"L2:Isbn"}},
        {"isbn13", "9781111111110", "L2", {}},
        {"isbn13", "978-2222222229", "L2", {"L2:Override"}},
        {"isbn13", "9783333333336", "L2", {"L2:record"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value + " in " + c.library);
        const auto [found, count] = holdings(listed(c.field, c.value, c.library));
        EXPECT_EQ(found, c.holdings);
        EXPECT_EQ(count, static_cast<long long>(c.holdings.size()));
    }
    store().setCurrentActorContext(false, {"L1"}, std::string("l1-librarian"));
    EXPECT_EQ(holdings(listed("isbn13", "978-0-306-40615-7")).first, std::vector<std::string>{"L1:Isbn"});
    EXPECT_EQ(holdings(listed("identifier", "978-2222222229")).second, 0);
}

// The list's page, count and ids of an exact ISBN or identifier search across the organization read
// the holdings whose text holds the value, never every live holding of the organization.
TEST_F(OrganizationExactSearchTest, AnExactIsbnIsReadByItsValueNotByTheOrganization) {
    for (const auto& [field, value] :
         {std::pair{"isbn13", "978-0-306-40615-7"}, {"isbn10", "0-8044-2957-X"}, {"identifier", "978-0-306-40615-7"}}) {
        SCOPED_TRACE(field);
        const auto faults = listReadFaults(field, value, {"$.dataFields.basic.isbn1", "holding_search_fts"});
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    }
}

// An exact ISBN reads the records by their ISBN indexes (each spelling of its letters) and the
// holdings that keep an ISBN of their own by theirs: the text index's lists of the ISBN's common
// trigrams ("978" is in nearly every holding) grow with the store.
TEST_F(OrganizationExactSearchTest, AnExactIsbnReadsNoTextIndexListOfItsTrigrams) {
    for (const auto& [field, value, expected] : {std::tuple{"isbn13", "978-0-306-40615-7", 2LL},
                                                 std::tuple{"isbn10", "0-8044-2957-x", 2LL},
                                                 std::tuple{"isbn13", "978-2222222229", 1LL}}) {
        SCOPED_TRACE(value);
        std::vector<std::string> statements;
        const auto faults =
            listReadFaults(field, value, {"$.dataFields.basic.isbn1", "holding_search_fts"}, expected, &statements);
        for (const auto& sql : statements) EXPECT_EQ(sql.find("holding_search_fts"), std::string::npos) << sql;
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
