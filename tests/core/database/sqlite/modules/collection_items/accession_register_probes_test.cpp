#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/accession_register.h"
#include "core/database/sqlite/modules/collection_items/copy_search_index.h"
#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/database/sqlite/query_plan_check.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = collection::Json;

// The register's exact shelf location and "every field" searches, and its first read after a
// write, on a store as installations have it: every trigger, no statistics.
class RegisterValueSearchTest : public testing::ItemCreationStoreTest {
protected:
    RegisterValueSearchTest() {
        const auto create = [this](Json item) { creation().createCollectionItemRow(item); };
        // "Dune" held by both libraries: its L1 copy on shelf SH-A1 with barcode BC-1 and a vendor,
        // its L2 copy on shelf sh-a1 (another letter case), a deleted L2 copy on SH-A1 too.
        Json onShelf = shelved("ACC-1", "SH-A1");
        onShelf["barcode"] = "BC-1";
        onShelf["vendor"] = "Acme Books";
        create(payload("Dune", {"L1"}, Json::array({onShelf})));
        create(payload("Dune", {"L2"}, Json::array({shelved("ACC-2", "sh-a1"), shelved("GONE-1", "SH-A1")})));
        exec("UPDATE copies SET deleted_at = '2026-06-01T00:00:00Z' WHERE accession_number = 'GONE-1'");
        // A map on shelf Q1 (a code of two characters) in L1.
        Json map = payload("Atlas", {"L1"}, Json::array({shelved("ACC-3", "Q1")}));
        map["materialTypeKey"] = "map";
        map["materialTypeName"] = "Map";
        create(map);
        // The map's supplier is kept only in its holding's acquisition defaults.
        exec("UPDATE library_catalogs SET acquisition_defaults_json = json_set(CASE WHEN "
             "json_valid(acquisition_defaults_json) THEN acquisition_defaults_json ELSE '{}' END, "
             "'$.copyFields.supplier', 'Nile Supply') WHERE id = (SELECT library_catalog_id FROM copies WHERE "
             "accession_number = 'ACC-3')");
        for (int i = 1; i <= 6; ++i) {
            create(payload("Filler " + std::to_string(i), {"L1", "L2"}, copyRows(2, "F" + std::to_string(i) + "-")));
        }
        exec("DROP TABLE IF EXISTS sqlite_stat1");
        exec("DROP TABLE IF EXISTS sqlite_stat4");
    }

    static Json shelved(const std::string& accession, const std::string& shelf) {
        Json row = copyRow(accession);
        row["shelfLocation"] = shelf;
        return row;
    }

    static collection::AccessionRegisterRequest request(const std::string& library) {
        collection::AccessionRegisterRequest request;
        request.tenantId = kTenant;
        if (!library.empty()) request.libraryId = library;
        return request;
    }

    static collection::AccessionRegisterRequest exact(const std::string& field, const std::string& value,
                                                      const std::string& library) {
        auto asked = request(library);
        asked.search = value;
        if (!field.empty()) asked.searchField = field;
        asked.searchMatch = "exact";
        return asked;
    }

    // A search of `field` (every field when empty) that `match`es the value.
    static collection::AccessionRegisterRequest matching(const std::string& match, const std::string& value,
                                                         const std::string& library, const std::string& field = "") {
        auto asked = exact(field, value, library);
        asked.searchMatch = match;
        return asked;
    }

    static collection::AccessionRegisterRequest containing(const std::string& field, const std::string& value,
                                                           const std::string& library) {
        return matching("contains", value, library, field);
    }

    static collection::AccessionRegisterRequest onShelf(const std::string& shelf, const std::string& library) {
        auto asked = request(library);
        asked.shelfLocation = shelf;
        asked.shelfLocationMatch = "exact";
        return asked;
    }

    // "<library>:<accession number>" of each row, sorted, and the total.
    std::pair<std::vector<std::string>, long long> found(const collection::AccessionRegisterRequest& asked) {
        const Json answer = collectionItems().accessionRegister().getAccessionRegisterRows(asked);
        std::vector<std::string> rows;
        for (const auto& item : answer["items"]) {
            rows.push_back(item["libraryId"].get<std::string>() + ":" + item["accessionNumber"].get<std::string>());
        }
        std::sort(rows.begin(), rows.end());
        return {rows, answer["total"].get<long long>()};
    }

    // The plans that walk a whole organization, library or table among the statements of one
    // register read that name one of `markers`.
    std::vector<std::string> readFaults(const collection::AccessionRegisterRequest& asked,
                                        const std::vector<std::string>& markers, long long expected) {
        std::vector<std::string> statements;
        {
            const testing::StatementTrace recorded(store());
            EXPECT_EQ(found(asked).second, expected);
            statements = recorded.statements();
        }
        testing::keepStatementsNaming(statements, markers);
        EXPECT_GE(statements.size(), 2U);
        const std::set<std::string> tables = {"copies", "library_catalogs", "catalogs"};
        auto faults = testing::wholeOrganizationReads(store(), statements, tables);
        for (auto& scan : testing::wholeTableScans(store(), statements, tables)) faults.push_back(scan);
        return faults;
    }
};

// Each search finds the copies it found when it tested every copy: the shelf search compares the
// value as stored, the shelf filter trimmed and letter case aside, "every field" each column,
// the library's name, the material type, the copy's vendor and the one its holding's defaults keep.
TEST_F(RegisterValueSearchTest, AnExactShelfOrEveryFieldSearchFindsTheCopiesItNames) {
    const struct {
        collection::AccessionRegisterRequest asked;
        std::vector<std::string> rows;
    } cases[] = {
        {exact("shelfLocation", "SH-A1", ""), {"L1:ACC-1"}},
        {exact("shelfLocation", "sh-a1", ""), {"L2:ACC-2"}},
        {exact("shelfLocation", "SH-A", ""), {}},
        {exact("shelfLocation", "SH-A1", "L2"), {}},
        {exact("shelfLocation", "sh-a1", "L2"), {"L2:ACC-2"}},
        {exact("shelfLocation", "Q1", ""), {"L1:ACC-3"}},
        {onShelf(" sh-A1 ", ""), {"L1:ACC-1", "L2:ACC-2"}},
        {onShelf("SH-A1", "L1"), {"L1:ACC-1"}},
        {onShelf("SH-A", ""), {}},
        {exact("", "SH-A1", ""), {"L1:ACC-1"}},
        {exact("", "SH-A1", "L2"), {}},
        {exact("", "ACC-2", ""), {"L2:ACC-2"}},
        {exact("", "BC-1", ""), {"L1:ACC-1"}},
        {exact("", "Dune", ""), {"L1:ACC-1", "L2:ACC-2"}},
        {exact("", "Dune", "L2"), {"L2:ACC-2"}},
        {exact("", "dune", ""), {}},
        {exact("", "Acme Books", ""), {"L1:ACC-1"}},
        {exact("", "map", ""), {"L1:ACC-3"}},
        {exact("", "Nile Supply", ""), {"L1:ACC-3"}},
        {exact("", "Nile Supply", "L2"), {}},
        {exact("", "Nile", ""), {}},
        {exact("", "Q1", ""), {"L1:ACC-3"}},
        {exact("", "GONE-1", ""), {}},
        {exact("vendor", "Acme Books", ""), {"L1:ACC-1"}},
        {exact("vendor", "Acme Books", "L2"), {}},
        {exact("vendor", "acme books", ""), {}},
        {exact("vendor", "Acme", ""), {}},
        {exact("source", "Acme Books", ""), {}},
        {exact("vendor", "Nile Supply", ""), {"L1:ACC-3"}},
        {exact("vendor", "Nile Supply", "L2"), {}},
        {exact("source", "Nile Supply", ""), {}},
        {exact("vendor", "Dune", ""), {}},
        {containing("vendor", "cme boo", ""), {"L1:ACC-1"}},
        {containing("vendor", "cme Boo", "L2"), {}},
        {containing("vendor", "Acme%", ""), {}},
        {containing("source", "cme Boo", ""), {}},
        {containing("vendor", "ile Sup", ""), {"L1:ACC-3"}},
        {containing("source", "ile Sup", ""), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked.search.value_or("") + " / " + c.asked.shelfLocation.value_or("") + " in " +
                     c.asked.libraryId.value_or(""));
        const auto [rows, total] = found(c.asked);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(total, static_cast<long long>(c.rows.size()));
    }
    // A supplier the defaults keep from then on, deeper in a list, is found in its place.
    exec("UPDATE library_catalogs SET acquisition_defaults_json = json_set(acquisition_defaults_json, "
         "'$.copyFields.supplier', json('[{\"vendor\": \"Tigris Trade\"}]')) WHERE acquisition_defaults_json LIKE "
         "'%Nile Supply%'");
    EXPECT_EQ(found(exact("", "Nile Supply", "")).second, 0);
    EXPECT_EQ(found(exact("", "Tigris Trade", "")).first, std::vector<std::string>{"L1:ACC-3"});
    EXPECT_EQ(found(exact("vendor", "Tigris Trade", "")).first, std::vector<std::string>{"L1:ACC-3"});
    EXPECT_EQ(found(exact("vendor", "Nile Supply", "")).second, 0);
    // A source the holding keeps in its own data, at any depth.
    exec("UPDATE library_catalogs SET local_metadata_json = json_set(CASE WHEN json_valid(local_metadata_json) THEN "
         "local_metadata_json ELSE '{}' END, '$.dataFields.acquisition', json('{\"acquisitionSource\": \"Bequest\"}')) "
         "WHERE id = (SELECT library_catalog_id FROM copies WHERE accession_number = 'ACC-3')");
    // The holding's save refreshes its search row, as here.
    store().withConnection([](sqlite::Connection& db) {
        const auto holding = db.queryValue("SELECT library_catalog_id FROM copies WHERE accession_number = 'ACC-3'");
        collection::refreshCopySearchIndex(db, holding->toJson().get<std::string>());
    });
    EXPECT_EQ(found(exact("", "Bequest", "")).first, std::vector<std::string>{"L1:ACC-3"});
    EXPECT_EQ(found(exact("source", "Bequest", "")).first, std::vector<std::string>{"L1:ACC-3"});
    EXPECT_EQ(found(exact("vendor", "Bequest", "")).second, 0);
    // A library's name finds each of its copies; a librarian finds her library's copies only.
    EXPECT_EQ(found(exact("", "Branch", "")).second, 13);
    store().setCurrentActorContext(false, {"L1"}, std::string("l1-librarian"));
    EXPECT_EQ(found(exact("", "Dune", "")).first, std::vector<std::string>{"L1:ACC-1"});
    EXPECT_EQ(found(onShelf("sh-a1", "")).first, std::vector<std::string>{"L1:ACC-1"});
}

// A contains or starts search of every field finds the copies the test of every copy found:
// title words in any letter case, a part of an accession number, barcode, shelf, vendor, the
// supplier its holding's defaults keep, the material type and the library's name, in one library
// and for a librarian of one; a needle too short for the text index still tests every copy.
TEST_F(RegisterValueSearchTest, AContainsSearchOfEveryFieldFindsTheCopiesItsTestFinds) {
    const long long branch = found(exact("", "Branch", "")).second;
    const long long live = branch + found(exact("", "Main", "")).second;
    const struct {
        collection::AccessionRegisterRequest asked;
        std::vector<std::string> rows;
        long long total = -1;  // the rows' count unless given
    } cases[] = {
        {matching("contains", "dune", ""), {"L1:ACC-1", "L2:ACC-2"}},
        {matching("contains", "DUNE", "L2"), {"L2:ACC-2"}},
        {matching("contains", "cc-3", ""), {"L1:ACC-3"}},
        {matching("contains", "bc-1", ""), {"L1:ACC-1"}},
        {matching("contains", "h-a1", ""), {"L1:ACC-1", "L2:ACC-2"}},
        {matching("contains", "h-a1", "L1"), {"L1:ACC-1"}},
        {matching("contains", "acme", ""), {"L1:ACC-1"}},
        {matching("contains", "ile sup", ""), {"L1:ACC-3"}},
        {matching("contains", "MAP", ""), {"L1:ACC-3"}},
        {matching("contains", "ONE-1", ""), {}},
        {matching("contains", "no such copy", ""), {}},
        {matching("contains", "Q1", ""), {"L1:ACC-3"}},
        {matching("starts", "Dun", ""), {"L1:ACC-1", "L2:ACC-2"}},
        {matching("starts", "une", ""), {}},
        {matching("starts", "Nile", ""), {"L1:ACC-3"}},
        {matching("contains", "ranc", ""), {}, branch},
        {matching("contains", "vailab", ""), {}, live},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked.searchMatch.value_or("") + " " + c.asked.search.value_or("") + " in " +
                     c.asked.libraryId.value_or(""));
        const auto [rows, total] = found(c.asked);
        if (c.total < 0) {
            EXPECT_EQ(rows, c.rows);
            EXPECT_EQ(total, static_cast<long long>(c.rows.size()));
        } else {
            EXPECT_EQ(total, c.total);
            EXPECT_EQ(rows.size(), static_cast<std::size_t>(std::min<long long>(c.total, 100)));
        }
    }
    store().setCurrentActorContext(false, {"L1"}, std::string("l1-librarian"));
    EXPECT_EQ(found(matching("contains", "dune", "")).first, std::vector<std::string>{"L1:ACC-1"});
    EXPECT_EQ(found(matching("contains", "ranc", "")).second, 0);
}

// The count and page of each search read the copies by the shelf code's or the accession number's
// index or the holdings the search text names, in the organization and in one library, never
// every copy of either (a page in one library walked its accession order to the end); "every
// field" and the exact vendor and source searches read the holdings whose acquisition defaults keep
// the value by the value, never each holding of the organization (a contains search reads the
// organization's kept values, not its holdings).
TEST_F(RegisterValueSearchTest, AnExactShelfOrEveryFieldSearchIsReadByItsValue) {
    for (const char* library : {"", "L1"}) {
        SCOPED_TRACE(library);
        const long long both = *library ? 1 : 2;
        for (const auto& [asked, markers, expected] :
             {std::tuple{exact("shelfLocation", "SH-A1", library), std::vector<std::string>{"shelf_location = ?"}, 1LL},
              std::tuple{onShelf("sh-a1", library), std::vector<std::string>{"shelf_location)) = ?"}, both},
              std::tuple{exact("", "SH-A1", library), std::vector<std::string>{"holding_search_fts"}, 1LL},
              std::tuple{exact("accession", "ACC-1", library),
                         std::vector<std::string>{"cp.accession_number = ?", "probe.accession_number = ?"}, 1LL},
              std::tuple{exact("", "Dune", library), std::vector<std::string>{"holding_search_fts"}, both},
              std::tuple{matching("contains", "une", library), std::vector<std::string>{"holding_search_fts"}, both},
              std::tuple{matching("starts", "SH-", library), std::vector<std::string>{"holding_search_fts"}, both},
              std::tuple{exact("vendor", "Acme Books", library), std::vector<std::string>{"holding_search_fts"}, 1LL},
              std::tuple{exact("source", "Nile Supply", library), std::vector<std::string>{"holding_search_fts"}, 0LL},
              std::tuple{exact("vendor", "Nile Supply", library), std::vector<std::string>{"holding_search_fts"}, 1LL},
              std::tuple{containing("vendor", "ile Sup", library), std::vector<std::string>{"holding_search_fts"}, 1LL},
              std::tuple{containing("vendor", "cme Boo", library), std::vector<std::string>{"holding_search_fts"}, 1LL}}) {
            SCOPED_TRACE(asked.search.value_or(asked.shelfLocation.value_or("")));
            const auto faults = readFaults(asked, markers, expected);
            EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
        }
    }
}

// A pattern's candidates name their value indexes, so the check above passes their statements by;
// here each step of the count and page must read a copy by its rowid, its holding or a value index
// alone (never a copy row per copy of the organization or library), and a holding or record by
// its id or material type.
TEST_F(RegisterValueSearchTest, APatternSearchOfEveryFieldReadsCopiesByValueIndexesOrRowid) {
    for (const char* library : {"", "L1"}) {
        SCOPED_TRACE(library);
        std::vector<std::string> statements;
        {
            const testing::StatementTrace recorded(store());
            EXPECT_EQ(found(matching("contains", "une", library)).second, *library ? 1 : 2);
            statements = recorded.statements();
        }
        testing::keepStatementsNaming(statements, {"holding_search_fts"});
        ASSERT_GE(statements.size(), 2U);
        std::vector<std::string> faults;
        const auto steps = testing::readSteps(store(), statements, {"copies", "library_catalogs", "catalogs"});
        for (const auto& step : steps) {
            const bool byRowid = step.find("INTEGER PRIMARY KEY") != std::string::npos;
            const bool byValue = step.find("USING COVERING INDEX idx_copies_library_") != std::string::npos;
            const bool byHolding = step.find("(library_catalog_id=?") != std::string::npos ||
                                   step.find("(id=?") != std::string::npos ||
                                   step.find("material_type_key=?") != std::string::npos;
            if (step.rfind("SCAN ", 0) == 0 || !(byRowid || byValue || byHolding)) faults.push_back(step);
        }
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults) << "\n" << ::testing::PrintToString(steps);
    }
}

// After a write the register reads the holdings whose copies it cannot list again: the deleted
// ones from their own index and the noted breaks, never every holding.
TEST_F(RegisterValueSearchTest, TheFirstReadAfterAWriteReadsOnlyTheDeletedHoldingsAndTheBreaks) {
    exec("UPDATE library_catalogs SET deleted_at = '2026-06-01T00:00:00Z' WHERE id = (SELECT library_catalog_id "
         "FROM copies WHERE accession_number = 'ACC-3')");
    std::vector<std::string> statements;
    {
        const testing::StatementTrace recorded(store());
        EXPECT_EQ(found(request("L1")).first.size(), 13U);  // the deleted holding's copy is not listed
        statements = recorded.statements();
    }
    testing::keepStatementsNaming(statements, {"holding_listing_breaks"});
    ASSERT_EQ(statements.size(), 1U);
    const auto scans = testing::wholeTableScans(store(), statements, {"library_catalogs"});
    ASSERT_EQ(scans.size(), 1U);
    EXPECT_EQ(scans[0].rfind("SCAN lc USING INDEX idx_library_catalogs_deleted:", 0), 0U) << scans[0];
    EXPECT_EQ(found(request("L1")).second, 13);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
