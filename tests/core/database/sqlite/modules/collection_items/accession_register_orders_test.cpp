#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/database/sqlite/modules/collection_items/accession_register.h"
#include "core/database/sqlite/modules/collection_items/accession_register_type_order.h"
#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/database/sqlite/query_plan_check.h"
#include "core/database/sqlite/scoped_catalog_sql.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = collection::Json;

// The register's title, status, shelf, creation, library and type orders and its status filter on
// a store as installations have it (every trigger, no statistics): statuses, shelves and types in
// several letter cases and none, titles shared by two holdings, numbers that order differently
// with and without letter case, one number twice, a blank number, a deleted copy and a deleted
// holding.
class RegisterOrderTest : public testing::ItemCreationStoreTest {
protected:
    RegisterOrderTest() {
        const auto create = [this](const std::string& title, const std::vector<std::string>& libraries,
                                   const std::string& prefix, int copies) {
            Json item = payload(title, libraries, copyRows(copies, prefix));
            creation().createCollectionItemRow(item);
        };
        create("Dune", {"L1"}, "b-", 3);
        create("Dune", {"L2"}, "A-", 2);
        create("atlas", {"L1", "L2"}, "c-", 2);
        create("Zebra", {"L2"}, "Z-", 3);
        create("Middle", {"L1"}, "m-", 4);
        create("Gone", {"L1"}, "g-", 2);
        exec("UPDATE library_catalogs SET deleted_at = '2026-06-01T00:00:00Z' WHERE id IN (SELECT "
             "library_catalog_id FROM copies WHERE accession_number LIKE 'g-%')");
        exec("UPDATE copies SET deleted_at = '2026-06-01T00:00:00Z' WHERE accession_number = 'm-4'");
        exec("UPDATE copies SET accession_number = '', copy_metadata_json = json_remove(copy_metadata_json, "
             "'$.accessionNumber') WHERE accession_number = 'm-3'");
        // Statuses as older rows and imports left them, and shelves of every kind.
        int n = 0;
        for (const auto& row : rows("SELECT rowid AS r FROM copies ORDER BY rowid")) {
            static const std::vector<Json> statuses = {"available", "Available", "lost", nullptr, "DAMAGED", "available"};
            static const std::vector<Json> shelves = {"S-2", nullptr, "s-1", "S-10", "", "S-2", "B"};
            // Creation times in no other order the copies have, each shared by copies apart in
            // every other order (as one call's copies share theirs), one of them unknown.
            static const std::vector<std::string> times = {"2026-03-14T00:00:00Z", "2026-01-02T00:00:00Z",
                                                           "2026-07-30T00:00:00Z", "2026-01-02T00:00:01Z",
                                                           "2026-05-05T00:00:00Z"};
            const Json created = n == 4 ? Json(nullptr) : Json(times[(n * 3) % times.size()]);
            exec("UPDATE copies SET status = ?, shelf_location = ?, created_at = ? WHERE rowid = ?",
                 {value(statuses[n % statuses.size()]), value(shelves[n % shelves.size()]), value(created),
                  row["r"].get<long long>()});
            ++n;
        }
        // Libraries whose names order otherwise than their ids, two sharing a name (with one
        // accession number in both), one of no organization, and copies of a library that is gone.
        addLibrary("L3", kTenant, "Branch", "2026-01-05T00:00:00Z");
        exec("UPDATE copies SET library_id = 'L3' WHERE accession_number = 'c-1' AND library_id = 'L1'");
        exec("UPDATE copies SET library_id = 'L0' WHERE accession_number = 'A-1'");
        exec("UPDATE copies SET library_id = 'L7' WHERE accession_number IN ('Z-2', 'b-3')");
        // Material types in two letter cases and none; one number twice in a library.
        exec("UPDATE library_catalogs SET material_type_key = CASE (rowid % 4) WHEN 0 THEN 'book' WHEN 1 THEN 'DVD' "
             "WHEN 2 THEN NULL ELSE 'dvd' END");
        exec("UPDATE copies SET accession_number = 'b-1', copy_metadata_json = json_remove(copy_metadata_json, "
             "'$.accessionNumber') WHERE accession_number = 'b-2'");
        exec("DROP TABLE IF EXISTS sqlite_stat1");
        exec("DROP TABLE IF EXISTS sqlite_stat4");
    }

    static sqlite::Value value(const Json& json) {
        return json.is_null() ? sqlite::Value() : sqlite::Value(json.get<std::string>());
    }

    static collection::AccessionRegisterRequest asked(const std::string& sort, bool ascending) {
        collection::AccessionRegisterRequest request;
        request.tenantId = kTenant;
        if (!sort.empty()) request.sortKey = sort;
        request.sortAsc = ascending;
        return request;
    }

    // The accession numbers of every page of `limit` rows in turn, and the totals they gave.
    std::pair<std::vector<std::string>, std::vector<long long>> paged(collection::AccessionRegisterRequest request,
                                                                      int limit) {
        std::vector<std::string> numbers;
        std::vector<long long> totals;
        request.limit = limit;
        for (request.offset = 0; request.offset < 40; request.offset += limit) {
            const Json answer = collectionItems().accessionRegister().getAccessionRegisterRows(request);
            totals.push_back(answer["total"].get<long long>());
            for (const auto& item : answer["items"]) numbers.push_back(item["accessionNumber"].get<std::string>());
        }
        return {numbers, totals};
    }

    // The same rows by one plain query of every listed copy, in the register's order.
    std::vector<std::string> plain(const collection::AccessionRegisterRequest& request,
                                   const std::vector<std::string>& libraries) {
        const std::string direction = request.sortAsc ? " ASC" : " DESC";
        const std::string key = request.sortKey.value_or("");
        std::string order = "cp.accession_number COLLATE NOCASE" + direction + ", cp.id ASC";
        if (key == "title") order = ScopedCatalogSql::title() + direction + ", cp.accession_number ASC";
        if (key == "status") order = "cp.status" + direction + ", cp.accession_number ASC, cp.id ASC";
        if (key == "shelfLocation") order = "cp.shelf_location" + direction + ", cp.accession_number ASC";
        if (key == "createdAt") order = "cp.created_at" + direction + ", cp.accession_number ASC, cp.id ASC";
        if (key == "library") order = "l.name" + direction + ", cp.accession_number ASC, cp.id ASC";
        if (key == "materialType") order = "lc.material_type_key" + direction + ", cp.accession_number ASC, cp.id ASC";
        std::string where = "cp.tenant_id = ? AND cp.deleted_at IS NULL AND lc.deleted_at IS NULL";
        sqlite::Params args{std::string(kTenant)};
        if (!request.includeBlank) where += " AND cp.accession_number <> ''";
        if (request.status) {
            where += " AND LOWER(cp.status) = LOWER(?)";
            args.emplace_back(*request.status);
        }
        if (!libraries.empty()) {
            where += " AND cp.library_id IN (SELECT value FROM json_each(?))";
            args.emplace_back(Json(libraries).dump());
        }
        std::vector<std::string> numbers;
        for (const auto& row : rows("SELECT cp.accession_number AS n FROM copies cp INNER JOIN library_catalogs lc ON "
                                    "lc.id = cp.library_catalog_id INNER JOIN catalogs c ON c.id = lc.catalog_id "
                                    "LEFT JOIN libraries l ON l.id = cp.library_id WHERE " + where + " ORDER BY " + order,
                                    args)) {
            numbers.push_back(row["n"].get<std::string>());
        }
        return numbers;
    }
};

// Every order both ways, alone, in one library, for a librarian of one library, with a status
// filter in another letter case, one that finds nothing and with blank numbers: every page
// holds the plain query's rows in its order (ties broken by accession number as stored) and
// the total is its count.
TEST_F(RegisterOrderTest, EveryPageHoldsThePlainQuerysRowsInItsOrder) {
    for (const char* sort : {"title", "status", "shelfLocation", "createdAt", "library", "materialType", ""}) {
        for (const bool ascending : {true, false}) {
            for (const char* filter : {"none", "library", "librarian", "status", "lost", "nothing", "blank"}) {
                SCOPED_TRACE(std::string(sort) + (ascending ? " asc, " : " desc, ") + filter);
                auto request = asked(sort, ascending);
                std::vector<std::string> libraries;
                const std::string kind = filter;
                if (kind == "library") {
                    request.libraryId = "L2";
                    libraries = {"L2"};
                } else if (kind == "librarian") {
                    libraries = {"L1"};
                    store().setCurrentActorContext(false, {"L1"}, std::string("staff-1"),
                                                   std::vector<std::string>{"collections.view"}, std::string(kTenant));
                } else if (kind == "status") {
                    request.status = "AVAILABLE";
                } else if (kind == "lost") {
                    request.status = "Lost";
                } else if (kind == "nothing") {
                    request.status = "withdrawn";
                } else if (kind == "blank") {
                    request.includeBlank = true;
                }
                const auto expected = plain(request, libraries);
                for (const int limit : {1, 3, 40}) {
                    SCOPED_TRACE(limit);
                    const auto [numbers, totals] = paged(request, limit);
                    EXPECT_EQ(numbers, expected);
                    for (const auto total : totals) EXPECT_EQ(total, static_cast<long long>(expected.size()));
                }
                store().setCurrentActorContext(true, {}, std::string("admin"), std::nullopt, std::string(kTenant));
            }
        }
    }
}

// The type order's page is the same whether a type's copies are walked in chunks of one copy (a
// number shared by two copies of one library split across chunks), walked in one read, or sorted
// through the type's holdings because the walk gives up at once.
TEST_F(RegisterOrderTest, TheTypeOrderWalkedOrSortedGivesThePlainRows) {
    const std::string where =
        "cp.tenant_id = ? AND cp.deleted_at IS NULL AND cp.accession_number <> '' AND cp.library_catalog_id NOT IN "
        "(SELECT id FROM library_catalogs WHERE deleted_at IS NOT NULL)";
    const sqlite::Params args{std::string(kTenant)};
    for (const bool ascending : {true, false}) {
        std::vector<std::int64_t> expected;
        for (const auto& row : rows("SELECT cp.rowid AS r FROM copies cp INNER JOIN library_catalogs lc ON lc.id = "
                                    "cp.library_catalog_id WHERE " + where + " ORDER BY lc.material_type_key" +
                                        (ascending ? " ASC" : " DESC") + ", cp.accession_number ASC, cp.id ASC",
                                    args)) {
            expected.push_back(row["r"].get<std::int64_t>());
        }
        for (const auto& [name, walk] : {std::pair{"chunks of one", collection::RegisterTypeWalk{1, 4096}},
                                         std::pair{"one read", collection::RegisterTypeWalk{}},
                                         std::pair{"sorted", collection::RegisterTypeWalk{1, 1}}}) {
            for (const int limit : {1, 3, 40}) {
                SCOPED_TRACE(std::string(name) + (ascending ? " asc, " : " desc, ") + std::to_string(limit));
                std::vector<std::int64_t> paged;
                for (int offset = 0; offset < 40; offset += limit) {
                    store().withConnection([&](sqlite::Connection& db) {
                        const auto page = collection::registerTypePage(db, kTenant, ascending, where, args,
                                                                       std::nullopt, limit, offset, walk);
                        ASSERT_TRUE(page.has_value());
                        paged.insert(paged.end(), page->begin(), page->end());
                    });
                }
                EXPECT_EQ(paged, expected);
            }
        }
    }
}

// Without statistics neither the title, status, creation, library and type orders nor the status filter read
// the copies by a scan: each walks an index in its order (the title order the holdings' title
// index) and stops with the page, and a status no copy has is answered from the status index alone.
TEST_F(RegisterOrderTest, OrdersAndTheStatusFilterNeverScanTheCopies) {
    std::vector<std::tuple<std::string, collection::AccessionRegisterRequest>> cases;
    for (const char* sort : {"title", "status", "createdAt", "library", "materialType"}) {
        cases.emplace_back(sort, asked(sort, true));
        cases.emplace_back(std::string(sort) + " desc", asked(sort, false));
    }
    auto library = asked("title", false);
    library.libraryId = "L1";
    cases.emplace_back("one library by title", library);
    for (const char* status : {"available", "lost", "withdrawn"}) {
        auto filtered = asked("", true);
        filtered.status = status;
        cases.emplace_back(std::string("status ") + status, filtered);
    }
    for (const auto& [name, request] : cases) {
        SCOPED_TRACE(name);
        std::vector<std::string> statements;
        {
            const testing::StatementTrace recorded(store());
            collectionItems().accessionRegister().getAccessionRegisterRows(request);
            statements = recorded.statements();
        }
        testing::keepStatementsNaming(statements, {"copies"});
        ASSERT_FALSE(statements.empty());
        std::vector<std::string> scans;
        testing::forEachPlanStep(store(), statements, {"copies"}, "SCAN ",
                                 [&](sqlite::Connection&, const std::string& step, const std::string& sql) {
                                     scans.push_back(step + "  in  " + sql);
                                 });
        EXPECT_TRUE(scans.empty()) << ::testing::PrintToString(scans);
        if (name == "status withdrawn") {
            for (const auto& sql : statements) EXPECT_NE(sql.find("INDEXED BY idx_copies_register_status"), std::string::npos) << sql;
        }
        // The creation order is read on its own index whatever the planner would guess: sorting
        // the organization's copies by it reads every one of them.
        for (const auto& [sort, index] : {std::pair{"createdAt", "idx_copies_register_created"},
                                          std::pair{"library", "idx_copies_library_live_accession"},
                                          std::pair{"materialType", "idx_copies_library_live_accession"}}) {
            if (name.rfind(sort, 0) != 0) continue;
            EXPECT_TRUE(std::any_of(statements.begin(), statements.end(), [&](const std::string& sql) {
                return sql.find(std::string("INDEXED BY ") + index) != std::string::npos;
            })) << ::testing::PrintToString(statements);
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
