#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/accession_register.h"
#include "core/database/sqlite/modules/collection_items/accession_register_walk.h"
#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/database/sqlite/query_plan_check.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = collection::Json;

// Register searches of terms too short for the trigram indexes, on a store with every trigger and
// no statistics: numbers shared in other letter cases, a copy of a library no longer listed, a deleted copy,
// another organization's copy and a holding's supplier kept only in its defaults.
class RegisterShortTermTest : public testing::ItemCreationStoreTest {
protected:
    RegisterShortTermTest() {
        const auto create = [this](Json item) { creation().createCollectionItemRow(item); };
        Json vendor = copyRow("AB-7");
        vendor["vendor"] = "Acme 12%";
        create(payload("Dune", {"L1"}, Json::array({vendor, copyRow("AB-8"), copyRow("AB-9"), copyRow("X_1")})));
        create(payload("Abacus", {"L2"}, copyRows(9, "B-1")));
        for (int i = 1; i <= 5; ++i) {
            create(payload("Filler " + std::to_string(i), {"L1", "L2"}, copyRows(4, "F" + std::to_string(i) + "-")));
        }
        exec("UPDATE library_catalogs SET acquisition_defaults_json = json_set(CASE WHEN "
             "json_valid(acquisition_defaults_json) THEN acquisition_defaults_json ELSE '{}' END, "
             "'$.copyFields.supplier', 'Nile 12') WHERE id = (SELECT library_catalog_id FROM copies WHERE "
             "accession_number = 'F3-1' AND library_id = 'L2')");
        // Numbers shared in other letter cases, as an older import left them.
        exec("UPDATE copies SET accession_number = 'ab-7' WHERE accession_number = 'AB-8'");
        exec("UPDATE copies SET accession_number = 'Ab-7' WHERE accession_number = 'AB-9'");
        exec("UPDATE copies SET library_id = 'L-gone' WHERE accession_number = 'F2-2' AND library_id = 'L2'");
        exec("UPDATE copies SET deleted_at = '2026-06-01T00:00:00Z' WHERE accession_number = 'F4-1'");
        exec("UPDATE copies SET tenant_id = 'another-organization' WHERE accession_number = 'F5-1' AND library_id = "
             "'L1'");
        exec("DROP TABLE IF EXISTS sqlite_stat1");
        exec("DROP TABLE IF EXISTS sqlite_stat4");
    }

    static collection::AccessionRegisterRequest asking(const std::string& term, const std::string& field,
                                                       const std::string& library) {
        collection::AccessionRegisterRequest request;
        request.tenantId = kTenant;
        request.search = term;
        request.searchMatch = "contains";
        if (!field.empty()) request.searchField = field;
        if (!library.empty()) request.libraryId = library;
        return request;
    }

    // "<accession>@<library>" of each row in the answer's order, and the total.
    std::pair<std::vector<std::string>, long long> read(const collection::AccessionRegisterRequest& asked) {
        const Json answer = collectionItems().accessionRegister().getAccessionRegisterRows(asked);
        std::vector<std::string> rows;
        for (const auto& item : answer["items"]) {
            rows.push_back(item["accessionNumber"].get<std::string>() + "@" +
                           item["libraryId"].get<std::string>());
        }
        return {rows, answer["total"].get<long long>()};
    }

    // The same request read as one query: every copy here is numbered, so listing blank numbers
    // too changes nothing but the route.
    std::pair<std::vector<std::string>, long long> readAtOnce(collection::AccessionRegisterRequest asked) {
        asked.includeBlank = true;
        return read(asked);
    }
};

// Each short term gives the page and total the one query gives, in both directions, at several
// depths (a deep one read as one query, counted in ranges): a number or title part in many copies, letter case, a literal "%" or "_", a vendor and a
// supplier its holding's defaults keep, a term nothing holds, one library and a librarian of one.
TEST_F(RegisterShortTermTest, AShortTermsPageAndCountAreThoseOfOneRead) {
    ASSERT_EQ(read(asking("", "", "")).second, readAtOnce(asking("", "", "")).second);
    const struct {
        std::string term, field, library;
    } cases[] = {
        {"ab", "", ""},       {"AB", "", ""},       {"7", "", ""},         {"b-", "", "L2"},  {"1", "", ""},
        {"%", "", ""},        {"_", "", ""},        {"zq", "", ""},        {"12", "vendor", ""},
        {"12", "vendor", "L2"}, {"me", "vendor", ""}, {"Ni", "vendor", ""}, {"12", "source", ""}, {"en", "", "L1"},
    };
    for (const auto& c : cases) {
        for (const bool ascending : {true, false}) {
            for (const int offset : {0, 2, 9, 997}) {
                auto asked = asking(c.term, c.field, c.library);
                asked.sortAsc = ascending;
                asked.offset = offset;
                asked.limit = 4;
                SCOPED_TRACE(c.term + " in " + c.field + "/" + c.library + (ascending ? " up" : " down") + " from " +
                             std::to_string(offset));
                EXPECT_EQ(read(asked), readAtOnce(asked));
            }
        }
    }
    EXPECT_EQ(read(asking("%", "vendor", "")).second, 1);
    store().setCurrentActorContext(false, {"L1"}, std::string("l1-librarian"));
    for (const char* term : {"ab", "1", "12"}) {
        SCOPED_TRACE(term);
        EXPECT_EQ(read(asking(term, "", "")), readAtOnce(asking(term, "", "")));
    }
}

// A status filter with a short term: a status few copies have is read on the status index and its
// copies sorted, one many have is walked in ranges as without it, and one no copy has answers at
// once. Each gives the one query's page and total, with statuses stored in other letter cases.
TEST_F(RegisterShortTermTest, AStatusFilterWithAShortTermGivesTheOneReadsAnswer) {
    exec("UPDATE copies SET status = 'Lost' WHERE accession_number IN ('ab-7', 'F1-2')");
    exec("UPDATE copies SET status = 'lost' WHERE accession_number = 'B-13'");
    // More copies of one status than are sorted in one read.
    exec("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, status, "
         "created_at, updated_at) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5100) "
         "SELECT 'bulk-' || i, 'bulk-u-' || i, tenant_id, library_id, library_catalog_id, 'K-' || i, 'Shelved', "
         "created_at, updated_at FROM n, copies WHERE copies.accession_number = 'B-11'");
    const struct {
        std::string status;
        bool walked;
    } statuses[] = {{"LOST", false}, {"shelved", true}, {"withdrawn", false}};
    for (const auto& s : statuses) {
        for (const char* term : {"ab", "1", "-7", "zq"}) {
            for (const int offset : {0, 3, 1200}) {
                auto asked = asking(term, "", "");
                asked.status = s.status;
                asked.offset = offset;
                asked.limit = 4;
                SCOPED_TRACE(s.status + " " + term + " from " + std::to_string(offset));
                std::vector<std::string> statements;
                {
                    const testing::StatementTrace recorded(store());
                    EXPECT_EQ(read(asked), readAtOnce(asked));
                    statements = recorded.statements();
                }
                if (offset != 0) continue;
                bool walked = false;
                for (const auto& sql : statements) {
                    walked = walked || sql.find("INDEXED BY idx_copies_register_order") != std::string::npos;
                }
                EXPECT_EQ(walked, s.walked);
            }
        }
    }
    auto none = asking("ab", "", "");
    none.status = "withdrawn";
    EXPECT_EQ(read(none).second, 0);
    auto few = asking("ab", "", "");
    few.status = "lost";
    EXPECT_EQ(read(few).second, 2);
}

// Walked in ranges of any size (one entry, a few, past a run of equal numbers, all at once), the
// total and the copies a page is taken from give the one query's answer.
TEST_F(RegisterShortTermTest, AnyRangeSizeGivesTheSameCountAndPage) {
    collection::AccessionRegisterConditions conditions;
    conditions.copy = {"cp.tenant_id = ?", "cp.deleted_at IS NULL", "cp.accession_number <> ''"};
    conditions.copyArgs = {std::string(kTenant)};
    conditions.holding = {"(c.primary_title LIKE ? OR cp.accession_number LIKE ?)"};
    conditions.holdingArgs = {std::string("%u%"), std::string("%7%")};
    const std::string where =
        " FROM copies cp JOIN library_catalogs lc ON lc.id = cp.library_catalog_id JOIN catalogs c ON c.id = "
        "lc.catalog_id WHERE cp.tenant_id = ?1 AND cp.deleted_at IS NULL AND cp.accession_number <> '' AND "
        "lc.deleted_at IS NULL AND (c.primary_title LIKE ?2 OR cp.accession_number LIKE ?3)";
    const sqlite::Params args{std::string(kTenant), std::string("%u%"), std::string("%7%")};
    const auto rowids = [&](const std::string& sql, const sqlite::Params& params) {
        std::vector<std::int64_t> found;
        store().withConnection([&](sqlite::Connection& db) {
            for (const auto& row : db.query(sql, params)) found.push_back(row.at("r").get<std::int64_t>());
        });
        return found;
    };
    long long expected = 0;
    store().withConnection([&](sqlite::Connection& db) {
        expected = db.queryValue("SELECT COUNT(*)" + where, args)->toJson().get<long long>();
    });
    ASSERT_GT(expected, 10);
    for (const bool ascending : {true, false}) {
        const std::string order = std::string(" ORDER BY cp.accession_number COLLATE NOCASE ") +
                                  (ascending ? "ASC" : "DESC") + ", cp.id ASC";
        for (const long long entries : {1LL, 2LL, 3LL, 5LL, 100000LL}) {
            for (const std::int64_t offset : {0, 1, 6}) {
                SCOPED_TRACE(std::to_string(entries) + (ascending ? " up" : " down") + " from " + std::to_string(offset));
                const auto walk = collection::walkRegisterInRanges(store(), conditions, kTenant, std::nullopt,
                                                                   ascending, offset + 3, entries);
                EXPECT_EQ(walk.total, expected);
                sqlite::Params pageArgs = args;
                pageArgs.emplace_back(offset);
                const auto page = rowids("SELECT cp.rowid AS r" + where + order + " LIMIT 3 OFFSET ?4", pageArgs);
                const auto chosen = rowids(
                    "SELECT cp.rowid AS r FROM copies cp WHERE cp.rowid IN (SELECT value FROM json_each(?1))" + order +
                        " LIMIT 3 OFFSET ?2",
                    {Json(walk.pageCandidates).dump(), offset});
                EXPECT_EQ(chosen, page);
            }
        }
    }
}

// Without statistics every statement of the walk reads the copies along the register order index
// by organization and library, and each copy's holding and record by key: no scan, and no walk of
// the organization's copies in one read.
TEST_F(RegisterShortTermTest, TheWalksReadsFollowTheRegisterOrderByLibrary) {
    for (const char* library : {"", "L2"}) {
        SCOPED_TRACE(library);
        std::vector<std::string> statements;
        {
            const testing::StatementTrace recorded(store());
            EXPECT_EQ(read(asking("ab", "", library)).second, readAtOnce(asking("ab", "", library)).second);
            statements = recorded.statements();
        }
        testing::keepStatementsNaming(statements, {"idx_copies_register_order"});
        ASSERT_GE(statements.size(), 3U);
        std::vector<std::string> faults;
        const auto steps = testing::readSteps(store(), statements, {"copies", "library_catalogs", "catalogs"});
        for (const auto& step : steps) {
            // A range's statements bound it on the index; the first range and the libraries' steps
            // begin at the library's (or organization's) first entry.
            const bool alongTheOrder =
                step.find("INDEX idx_copies_register_order (tenant_id=? AND library_id") != std::string::npos ||
                step == "SEARCH copies USING COVERING INDEX idx_copies_register_order (tenant_id=?)";
            const bool byKey = step.find("INTEGER PRIMARY KEY") != std::string::npos ||
                               step.find("(id=?") != std::string::npos;
            if (step.rfind("SCAN ", 0) == 0 || !(alongTheOrder || byKey)) faults.push_back(step);
        }
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults) << "\n" << ::testing::PrintToString(steps);
    }
    // With ranges of a few entries, a later range's test starts at its first entry, not at the
    // library's.
    collection::AccessionRegisterConditions conditions;
    conditions.copy = {"cp.tenant_id = ?", "cp.deleted_at IS NULL", "cp.accession_number <> ''"};
    conditions.copyArgs = {std::string(kTenant)};
    std::vector<std::string> statements;
    {
        const testing::StatementTrace recorded(store());
        collection::walkRegisterInRanges(store(), conditions, kTenant, std::vector<std::string>{"L1"}, false, 1, 3);
        statements = recorded.statements();
    }
    testing::keepStatementsNaming(statements, {"COUNT(*)"});
    ASSERT_GE(statements.size(), 3U);
    const auto ranged = testing::readSteps(store(), {statements[1]}, {"copies"});
    ASSERT_FALSE(ranged.empty());
    EXPECT_NE(ranged[0].find("(tenant_id=? AND library_id=? AND (accession_number,id)>(?,?) AND (accession_number,id)<(?,?))"),
              std::string::npos)
        << ranged[0];
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
