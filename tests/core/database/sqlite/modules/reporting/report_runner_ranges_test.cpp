#include "core/database/sqlite/modules/reporting/report_runner.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <tuple>
#include <functional>
#include <set>

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/modules/reporting/packed_value_rows.h"
#include "core/database/sqlite/modules/reporting/report_datasets.h"
#include "core/database/sqlite/modules/reporting/report_partial_sums.h"
#include "core/database/sqlite/modules/reporting/report_runner_fixture.h"
#include "core/reports/report_export_progress.h"
#include "core/services/reporting_definition_catalog.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using ReportRunner::PartialSums;
using testing::ReportRunnerTest;
using testing::tracedStatements;

// Rows kept packed give back each value as it was added, of its own kind, whatever the rows
// beside it hold: an empty text is not NULL, a text may hold a NUL, a real keeps its fraction.
TEST(ReportPackedRowsTest, EachRowReadsBackAsItWasAdded) {
    const std::vector<std::vector<sqlite::Value>> rows = {
        {sqlite::Value("A-0001"), sqlite::Value(), sqlite::Value(-9007199254740993LL), sqlite::Value(2.5)},
        {},
        {sqlite::Value(""), sqlite::Value(std::string("a\0b", 3)), sqlite::Value(sqlite::Blob{std::string("\x01\x00", 2)})},
        {sqlite::Value(std::string(70000, 'x')), sqlite::Value(0), sqlite::Value("রহিম প্রধান")},
    };
    ReportRunner::PackedValueRows packed;
    for (const auto& row : rows) packed.append(row);
    ASSERT_EQ(packed.size(), rows.size());
    std::vector<sqlite::Value> values{sqlite::Value("left over")};
    // Read out of order, as report order reads them.
    for (const std::size_t index : {3u, 0u, 2u, 1u, 0u}) {
        SCOPED_TRACE(index);
        packed.read(index, values);
        ASSERT_EQ(values.size(), rows[index].size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(values[i].storage().index(), rows[index][i].storage().index()) << i;
            EXPECT_EQ(values[i].toJson(), rows[index][i].toJson()) << i;
        }
    }
}

TEST(ReportPartialSumsTest, PartsAddUpAsOneSumPerKey) {
    PartialSums sums(2);
    // NULL is a key of its own; an integer and a real of one value are one key, a text another.
    sums.add(sqlite::Value(1), {sqlite::Value(2), sqlite::Value()});
    sums.add(sqlite::Value(1.0), {sqlite::Value(3), sqlite::Value()});
    sums.add(sqlite::Value("1"), {sqlite::Value(1), sqlite::Value(5)});
    sums.add(sqlite::Value(), {sqlite::Value(), sqlite::Value(0.5)});
    sums.add(sqlite::Value(), {sqlite::Value(4), sqlite::Value(2)});
    const auto groups = sums.groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_TRUE(groups[0].key.isNull());
    EXPECT_EQ(groups[0].sums[0].toJson(), 4);
    EXPECT_EQ(groups[0].sums[1].toJson(), 2.5);
    EXPECT_EQ(groups[1].sums[0].toJson(), 5);
    // A sum over no values stays NULL, as SUM gives.
    EXPECT_TRUE(groups[1].sums[1].isNull());
    EXPECT_EQ(groups[2].key.toJson(), "1");
    EXPECT_EQ(sums.total(0).toJson(), 10);
    EXPECT_EQ(sums.total(1).toJson(), 7.5);
    EXPECT_TRUE(PartialSums(1).total(0).isNull());
    EXPECT_THROW(PartialSums::plus(sqlite::Value(9223372036854775807LL), sqlite::Value(1)), StateError);
}

// The figures of a dataset of one row a record are added up over ranges of its rows, and those of
// a grouped dataset with a range key over its groups' parts: each must be a sum (of ones or of
// values), which adds up exactly; a distinct count or a largest value would not. Other grouped
// datasets (members by their loans) are never read in ranges.
TEST(ReportPartialSumsTest, EveryFigureReadInRangesIsASum) {
    for (const auto& d : ReportDatasets::all()) {
        if (d.groupBy.empty() ? d.rowSql.empty() : d.groupRangeKey.empty()) continue;
        for (const auto& figure : d.figures) {
            SCOPED_TRACE(d.name + " " + figure.key);
            const bool sum = figure.sql.starts_with("SUM(") || figure.sql.starts_with("COALESCE(SUM(");
            EXPECT_TRUE(sum) << figure.sql;
            for (const char* other : {"DISTINCT", "MAX(", "MIN(", "AVG(", "COUNT("}) {
                EXPECT_EQ(figure.sql.find(other), std::string::npos) << figure.sql;
            }
        }
    }
}

// A summary over a table wider than one range is read in ranges of its rows, and one the
// per-holding tally serves in ranges of holdings, library by library; the parts are added up
// here. Its answer is the one statement's, for every report of the copies, loans and members, over
// rows that leave ranges empty (rows deleted from the table), groups whose rows lie in many ranges
// and in both libraries (a title held by each), rows the run never counts (deleted copies and
// holdings, another organization's) between those it does, and ranges of one row or holding up.
class ReportRangesTest : public ReportRunnerTest {
protected:
    ReportRangesTest() {
        addTitle("cat-d", "Zoology", "lc-d", "lib-main", "journal", "Science");
        exec("UPDATE library_catalogs SET reporting_department = 'Science' WHERE id IN ('lc-b', 'lc-c')");
        // Algebra held by both libraries, and a deleted holding whose copies are never counted.
        addTitle("cat-a", "Algebra", "lc-e", "lib-branch", "book", "Mathematics");
        addTitle("cat-f", "Forestry", "lc-f", "lib-main", "journal", "Science");
        exec("UPDATE library_catalogs SET deleted_at = '2025-07-01T00:00:00Z' WHERE id = 'lc-f'");
        const char* holdings[] = {"lc-a", "lc-b", "lc-c", "lc-d", "lc-e", "lc-f"};
        const char* statuses[] = {"available", "Lost", "lost", "damaged", "missing", "Available", "issued"};
        const char* locations[] = {"Shelf 1", "shelf 1", "SHELF 2", "", "Shelf 3"};
        for (int i = 1; i <= 60; ++i) {
            const std::string holding = holdings[i % 6];
            const std::string library = holding == "lc-c" || holding == "lc-e" ? "lib-branch" : "lib-main";
            // Added over two months across a month end, on the organization's clock and in UTC.
            char created[32];
            std::snprintf(created, sizeof created, "2025-%02d-%02dT%02d:30:00.000Z", 1 + i % 2, 1 + i % 28,
                          i % 3 == 0 ? 18 : 5);
            addCopy("cp-" + std::to_string(i), holding, library, statuses[i % 7], created, "t1",
                    i % 5 == 0 ? std::optional<std::string>(R"({"price":")" + std::to_string(i) + R"(.25"})")
                               : std::nullopt,
                    i % 6 == 0 ? std::nullopt : std::optional<std::string>(locations[i % 5]));
        }
        addCopy("cp-other", "lc-other", "lib-other", "lost", "2025-01-10T10:00:00.000Z", "t2");
        // Rows that are never counted, between those that are, and gaps of several rows.
        exec("UPDATE copies SET deleted_at = '2025-07-01T00:00:00Z' WHERE id IN ('cp-7', 'cp-31')");
        exec("UPDATE copies SET tenant_id = 't2', library_id = 'lib-other', library_catalog_id = 'lc-other' WHERE id = "
             "'cp-22'");
        exec("DELETE FROM copies WHERE id IN ('cp-12', 'cp-13', 'cp-14', 'cp-15', 'cp-16', 'cp-40')");

        for (int i = 1; i <= 12; ++i) {
            char expiry[16];
            std::snprintf(expiry, sizeof expiry, "2026-%02d-%02d", 1 + i % 2, 1 + i * 2);
            addMember("m-" + std::to_string(i), "Member " + std::to_string(i),
                      i % 4 == 0 ? std::nullopt : std::optional<std::string>(expiry), i % 3 == 0 ? "lib-branch" : "lib-main",
                      i % 5 == 0 ? "suspended" : "active");
        }
        exec("DELETE FROM members WHERE id = 'm-6'");
        const char* types[] = {"issue", "renewal", "return", "issue"};
        for (int i = 1; i <= 40; ++i) {
            if (i == 12 || i == 13) continue;
            char opened[32];
            char due[32];
            std::snprintf(opened, sizeof opened, "2026-01-%02dT%02d:00:00.000Z", 1 + i % 30, i % 2 == 0 ? 20 : 9);
            std::snprintf(due, sizeof due, "2026-01-%02dT18:00:00.000Z", 1 + (i * 7) % 31);
            const bool open = i % 3 != 0;
            addLoan("ln-" + std::to_string(i), "cp-" + std::to_string(1 + i % 11), "m-" + std::to_string(1 + i % 12),
                    types[i % 4], open ? "issued" : "returned", opened, due,
                    open ? std::nullopt : std::optional<std::string>(due), i % 5 == 0 ? "lib-branch" : "lib-main");
        }
        // Measured, as a large store is: an index of the organization or library alone then finds no
        // fewer rows than reading the table does, and the plans read the tables whole.
        exec("ANALYZE");
    }

    ~ReportRangesTest() override {
        ReportRunner::setSummaryRowSpanForTesting(_span);
        ReportRunner::setTallyKeySpanForTesting(_keySpan);
    }

    // Runs the collection request in one statement (a range wider than the table, every tally
    // whole), then in ranges of 1, 2 and 7 rows, holdings or titles: each answers as the one
    // statement does, but for the run's own time (a page of a shown run, "rows_only", answers no
    // figures). Counts in `ranged` the runs of which one statement is picked out by `isRanged`;
    // `check` sees each run's statements.
    void expectRangesAnswerAsOneStatement(
        const Json& request, int& ranged, const std::function<bool(const std::string&)>& isRanged,
        const std::function<void(long long, const std::vector<std::string>&)>& check = {}) {
        SCOPED_TRACE(request.dump());
        ReportRunner::setSummaryRowSpanForTesting(1'000'000'000);
        ReportRunner::setTallyKeySpanForTesting(0);
        const Json expected = run("collection", request);
        for (const long long span : {1, 2, 7}) {
            SCOPED_TRACE(span);
            ReportRunner::setSummaryRowSpanForTesting(span);
            ReportRunner::setTallyKeySpanForTesting(span);
            Json result;
            const auto statements = tracedStatements(store(), [&] { result = run("collection", request); });
            for (const char* part : {"kpis", "comparison", "groups", "chart", "pagination", "rows", "applied"}) {
                ASSERT_EQ(result.value(part, Json("absent")), expected.value(part, Json("absent"))) << part;
            }
            if (check) check(span, statements);
            ranged += std::any_of(statements.begin(), statements.end(), isRanged);
        }
    }

    long long _span = ReportRunner::summaryRowSpanForTesting();
    long long _keySpan = ReportRunner::tallyKeySpanForTesting();
};

TEST_F(ReportRangesTest, ASummaryReadInRangesEqualsTheOneStatement) {
    // Requests that no tally serves (a search, a period, a group of copy fields), some the kept
    // tally serves, and some only the per-holding one does (a group by title, a filter by record).
    const std::vector<Json> variants = {
        {{"date_preset", "all"}},
        {{"date_preset", "custom"}, {"date_from", "2025-01-20"}, {"date_to", "2025-02-10"}, {"compare_previous", true}},
        {{"date_preset", "custom"}, {"date_from", "2026-01-01"}, {"date_to", "2026-01-31"}},
        {{"search", "a"}, {"date_preset", "all"}, {"group_by", "location"}},
        {{"library_id", "lib-branch"}, {"date_preset", "all"}},
        {{"filters", {{"copy_status", Json::array({"lost", "available"})}}}, {"group_by", "location"}},
        {{"filters", {{"subject", "Science"}}}, {"date_preset", "this_year"}},
        {{"date_preset", "all"}, {"group_by", "title"}},
        {{"filters", {{"catalog_id", "cat-a"}}}, {"date_preset", "all"}},
        {{"filters", {{"subject", "Science"}}}, {"date_preset", "all"}, {"library_ids", Json::array({"lib-branch"})}},
    };
    std::vector<std::pair<std::string, ReportDefinition>> reports;
    for (const std::string module : {"collection", "circulation", "members"}) {
        for (const auto& definition : ReportingDefinitionCatalog::forModule(module)) reports.emplace_back(module, definition);
    }
    int ranged = 0;
    int keyRanged = 0;
    for (const auto& [module, definition] : reports) {
        for (const auto& variant : variants) {
            Json request = variant;
            request["report_key"] = definition.key;
            request["_defer_audit"] = true;
            SCOPED_TRACE(request.dump());
            ReportRunner::setSummaryRowSpanForTesting(_span);
            ReportRunner::setTallyKeySpanForTesting(0);
            const Json expected = run(module, request);
            for (const long long span : {1, 2, 7}) {
                SCOPED_TRACE(span);
                ReportRunner::setSummaryRowSpanForTesting(span);
                ReportRunner::setTallyKeySpanForTesting(span);
                Json result;
                const auto statements = tracedStatements(store(), [&] { result = run(module, request); });
                // Everything but the run's own time.
                for (const char* part : {"kpis", "comparison", "groups", "chart", "pagination", "rows", "applied"}) {
                    ASSERT_EQ(result[part], expected[part]) << part;
                }
                for (const auto& sql : statements) {
                    if (sql.find("rowid BETWEEN ") != std::string::npos) {
                        ++ranged;
                        break;
                    }
                }
                for (const auto& sql : statements) {
                    if (sql.find("cp.library_catalog_id > ") != std::string::npos &&
                        sql.find("GROUP BY cp.library_id, cp.library_catalog_id") != std::string::npos) {
                        ++keyRanged;
                        break;
                    }
                }
            }
        }
    }
    // Most reports over the copies, loans and members are read in ranges at these sizes.
    EXPECT_GE(ranged, 300);
    EXPECT_GE(keyRanged, 100);
}

// Where another library holds most of the copies, a summary of the others finds their rows through
// an index searched by the organization and library alone: it reads them in key ranges of the
// report index, one library at a time, and answers as the one statement does.
TEST_F(ReportRangesTest, ASummaryOfLibrariesFoundByTheirIndexIsReadInKeyRanges) {
    exec("INSERT INTO libraries (id, tenant_id, name) VALUES ('lib-annex', 't1', 'Annex')");
    addTitle("cat-x", "Xylology", "lc-x", "lib-annex", "book", "Science");
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO copies (id, "
         "tenant_id, library_id, library_catalog_id, status, shelf_location, created_at) SELECT 'annex-' || i, 't1', "
         "'lib-annex', 'lc-x', 'available', 'Annex ' || (i % 4), '2025-02-01T00:00:00Z' FROM n");
    exec("ANALYZE");
    const std::vector<Json> variants = {
        {{"library_id", "lib-branch"}, {"date_preset", "all"}},
        {{"library_ids", Json::array({"lib-main", "lib-branch"})}, {"date_preset", "all"}, {"group_by", "location"}},
        {{"library_id", "lib-main"}, {"search", "a"}, {"date_preset", "all"}},
    };
    int keyRanged = 0;
    for (const auto& definition : ReportingDefinitionCatalog::forModule("collection")) {
        for (const auto& variant : variants) {
            Json request = variant;
            request["report_key"] = definition.key;
            request["_defer_audit"] = true;
            expectRangesAnswerAsOneStatement(request, keyRanged, [](const std::string& sql) {
                return sql.find("AND cp.id > ") != std::string::npos && sql.find("\"__weight\"") != std::string::npos;
            });
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_GE(keyRanged, 30);
}

// A grouped run (titles and copies per category, per department and subject, per title) over more
// holdings than one range reads its groups in ranges of whole titles over every permitted library
// at once, so a title held by two libraries is counted once in its group. Each group's parts are
// added up: figures, the page, its sort and its cells answer as one statement does, over groups
// that span many ranges, groups told apart only by an empty text against none, a holding deleted
// under a live title, and pages past the first.
TEST_F(ReportRangesTest, AGroupedRunReadInRangesOfWholeTitlesEqualsTheOneStatement) {
    for (int i = 0; i < 9; ++i) {
        const std::string n = std::to_string(i);
        addTitle("cat-g" + n, "Geology " + n, "lc-g" + n, i % 3 == 0 ? "lib-branch" : "lib-main", "book", "Mathematics");
        addCopy("g-" + n, "lc-g" + n, i % 3 == 0 ? "lib-branch" : "lib-main", i % 2 ? "lost" : "available");
        addCopy("h-" + n, "lc-g" + n, i % 3 == 0 ? "lib-branch" : "lib-main", "available");
    }
    // The same title held by both libraries under one category, a group of an empty category, and
    // groups of an empty department and of none.
    addTitle("cat-g1", "Geology 1", "lc-g1b", "lib-branch", "book", "Mathematics");
    addCopy("g-1b", "lc-g1b", "lib-branch", "available");
    exec("UPDATE library_catalogs SET recorded_category = '', reporting_department = '' WHERE id IN ('lc-g2', 'lc-g4')");
    exec("UPDATE library_catalogs SET reporting_department = NULL WHERE id IN ('lc-g3', 'lc-g5')");
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM library_catalogs WHERE id LIKE 'lc-g%' AND recorded_category = ''"), 2);
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM library_catalogs WHERE id LIKE 'lc-g%' AND reporting_department IS NULL"), 2);
    exec("ANALYZE");

    // Checked against a plain count: the groups of the categories, with their distinct titles.
    const auto plain = rows(
        "SELECT lc.material_type_key AS m, lc.recorded_category AS c, COUNT(DISTINCT lc.catalog_id) AS t, COUNT(*) AS n "
        "FROM copies cp JOIN library_catalogs lc ON lc.id = cp.library_catalog_id WHERE cp.tenant_id = 't1' AND "
        "cp.deleted_at IS NULL AND lc.deleted_at IS NULL AND cp.no_arrival = 0 GROUP BY 1, 2");
    ReportRunner::setSummaryRowSpanForTesting(2);
    const Json categories = run("collection", {{"report_key", "collection.category_summary"}, {"date_preset", "all"},
                                               {"per_page", 100}, {"_defer_audit", true}});
    std::multiset<std::string> expected;
    long long titles = 0;
    for (const auto& row : plain) {
        expected.insert(Json({{"material_type", row.at("m")}, {"category", row.at("c")}, {"titles", row.at("t")},
                              {"copies", row.at("n")}})
                            .dump());
        titles += row.at("t").get<long long>();
    }
    std::multiset<std::string> shown;
    for (const auto& row : categories["rows"]) shown.insert(row.dump());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(categories["kpis"][0]["value"], plain.size());
    EXPECT_EQ(categories["kpis"][1]["value"], titles);
    // The departments: one without a name and one of an empty name are two groups, each shown once.
    const auto departments = rows(
        "SELECT lc.reporting_department AS d, COUNT(DISTINCT lc.catalog_id) AS t, COUNT(*) AS n, "
        "COALESCE(SUM(cp.acquisition_cost_minor), 0) AS a FROM copies cp JOIN library_catalogs lc ON lc.id = "
        "cp.library_catalog_id WHERE cp.tenant_id = 't1' AND cp.deleted_at IS NULL AND lc.deleted_at IS NULL AND "
        "cp.no_arrival = 0 GROUP BY 1");
    std::multiset<std::string> expectedDepartments;
    for (const auto& row : departments) {
        expectedDepartments.insert(Json({{"department", row.at("d")}, {"subject", nullptr}, {"titles", row.at("t")},
                                         {"volumes", row.at("n")}, {"acquisition_cost", row.at("a")}})
                                       .dump());
    }
    ASSERT_GE(departments.size(), 3u);
    for (const long long span : {2LL, 1'000'000'000LL}) {
        ReportRunner::setSummaryRowSpanForTesting(span);
        const Json result = run("collection", {{"report_key", "collection.department_summary"}, {"date_preset", "all"},
                                               {"_defer_audit", true}});
        std::multiset<std::string> shownDepartments;
        for (const auto& row : result["rows"]) shownDepartments.insert(row.dump());
        EXPECT_EQ(shownDepartments, expectedDepartments) << span;
    }

    const std::vector<Json> variants = {
        {{"date_preset", "all"}},
        {{"date_preset", "all"}, {"per_page", 10}, {"page", 2}, {"sort", {{{"field", "titles"}, {"direction", "desc"}}}}},
        {{"date_preset", "all"}, {"sort", {{{"field", "category"}, {"direction", "desc"}}, {{"field", "copies"}}}}},
        {{"date_preset", "all"}, {"per_page", 10}, {"page", 2}, {"rows_only", true}},
        {{"date_preset", "all"}, {"sort", {{{"field", "total_copies"}, {"direction", "desc"}}, {{"field", "title"}}}}},
        {{"date_preset", "custom"}, {"date_from", "2025-01-20"}, {"date_to", "2025-02-10"}, {"compare_previous", true}},
        {{"library_ids", Json::array({"lib-branch"})}, {"date_preset", "all"}, {"search", "geo"}},
        {{"filters", {{"copy_status", "lost"}}}, {"date_preset", "all"}, {"_action", "preview"}},
    };
    int ranged = 0;
    for (const char* key : {"collection.category_summary", "collection.department_summary", "collection.title_register"}) {
        for (const auto& variant : variants) {
            Json request = variant;
            request["report_key"] = key;
            request["_defer_audit"] = true;
            expectRangesAnswerAsOneStatement(
                request, ranged,
                [](const std::string& sql) {
                    return sql.find("AND lc.catalog_id > ") != std::string::npos && sql.find("GROUP BY") != std::string::npos;
                },
                [](long long span, const std::vector<std::string>& statements) {
                    // Every library holds more than two titles: no statement reads every group at once.
                    for (const auto& sql : statements) {
                        if (span <= 2) EXPECT_EQ(sql.find("SELECT COUNT(*) AS \"__count\""), std::string::npos) << sql;
                    }
                });
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_GE(ranged, 60);
}

// A shown page whose ids one statement would find only by sorting every row of the permitted
// libraries (no index gives its order) is read in the summary's ranges, each answering its first
// rows in report order; the page kept from them is the one statement's, on any page and sort.
TEST_F(ReportRangesTest, APageSortedOverEveryRowIsKeptFromTheRangesFirstRows) {
    const std::vector<Json> variants = {
        {{"date_preset", "all"}, {"group_by", "location"}, {"per_page", 10}, {"page", 2},
         {"sort", {{{"field", "location"}, {"direction", "desc"}}, {{"field", "status"}}}}},
        {{"date_preset", "all"}, {"per_page", 10}, {"page", 3}, {"rows_only", true},
         {"sort", {{{"field", "title"}}}}},
        {{"library_ids", Json::array({"lib-main", "lib-branch"})}, {"date_preset", "all"}, {"per_page", 10},
         {"sort", {{{"field", "status"}, {"direction", "desc"}}}}},
        {{"date_preset", "all"}, {"per_page", 10}, {"page", 9}},
    };
    int ranged = 0;
    for (const char* key : {"collection.by_location", "collection.accession_register", "collection.catalog_summary",
                            "collection.catalogue_register"}) {
        for (const auto& variant : variants) {
            Json request = variant;
            request["report_key"] = key;
            request["_defer_audit"] = true;
            expectRangesAnswerAsOneStatement(request, ranged, [](const std::string& sql) {
                return sql.starts_with("SELECT \"__id\", \"__row\"") && sql.find(" LIMIT ") != std::string::npos &&
                       (sql.find("rowid BETWEEN ") != std::string::npos || sql.find(".id > ") != std::string::npos);
            });
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_GE(ranged, 24);
}

// A long export of few of the table's rows, but more than a thousand that an index finds
// scattered over it, reads them in table order as a dense one does: the same rows in the same order
// as one query, and no statement fetching them all by their positions.
TEST_F(ReportRangesTest, AnExportOfManyScatteredRowsIsReadInTableOrder) {
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 44000) INSERT INTO copies (id, "
         "tenant_id, library_id, library_catalog_id, status, shelf_location, accession_number, created_at) SELECT "
         "'bulk-' || i, 't1', 'lib-main', 'lc-a', CASE WHEN i % 40 = 0 THEN 'damaged' ELSE 'available' END, "
         "CASE i % 3 WHEN 0 THEN NULL WHEN 1 THEN 'shelf ' || (i % 7) ELSE 'Shelf ' || (i % 5) END, 'B' || i, "
         "'2025-03-01T00:00:00Z' FROM n");
    const std::string damaged = "lower(IFNULL(cp.status, '')) IN ('damaged', 'repair', 'under_repair')";
    const auto expected = rows("SELECT cp.accession_number AS a, cp.shelf_location AS l FROM copies cp JOIN "
                               "library_catalogs lc ON lc.id = cp.library_catalog_id WHERE cp.tenant_id = 't1' AND "
                               "cp.deleted_at IS NULL AND lc.deleted_at IS NULL AND cp.no_arrival = 0 AND " + damaged +
                               " ORDER BY cp.shelf_location COLLATE NOCASE DESC, cp.id");
    ASSERT_GT(expected.size(), 1000u);
    ASSERT_LT(expected.size() * 32, static_cast<std::size_t>(scalar("SELECT MAX(rowid) FROM copies")));
    Json result;
    const auto statements = tracedStatements(store(), [&] {
        result = run("collection", {{"report_key", "collection.damaged_copies"},
                                    {"date_preset", "all"},
                                    {"columns", {"accession_number", "location"}},
                                    {"sort", {{{"field", "location"}, {"direction", "desc"}}}},
                                    {"_action", "csv"},
                                    {"_defer_audit", true}});
    });
    ASSERT_EQ(result["rows"].size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(result["rows"][i], Json({{"accession_number", expected[i]["a"]}, {"location", expected[i]["l"]}})) << i;
    }
    int ranges = 0;
    for (const auto& sql : statements) {
        EXPECT_EQ(sql.find("AND cp.rowid IN ("), std::string::npos);
        ranges += sql.find("AND cp.rowid BETWEEN ") != std::string::npos && sql.find(" LIMIT 500") != std::string::npos;
    }
    EXPECT_GE(ranges, 9);
}

// An export handed on page by page holds the rows of one page at a time: the result comes first
// without its rows (its total, figures and columns as the whole run's), then the pages, none longer
// than 2,000 rows, whose rows joined are the whole run's in the same order, whichever way the run
// reads them (in table order, by its ids, in ranges of whole groups).
TEST_F(ReportRangesTest, AnExportHandedOnPageByPageHasTheWholeRunsRowsInItsOrder) {
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) INSERT INTO copies (id, "
         "tenant_id, library_id, library_catalog_id, status, shelf_location, accession_number, created_at) SELECT "
         "'bulk-' || i, 't1', CASE WHEN i % 9 = 0 THEN 'lib-branch' ELSE 'lib-main' END, CASE i % 3 WHEN 0 THEN "
         "'lc-a' WHEN 1 THEN 'lc-b' ELSE 'lc-d' END, CASE WHEN i % 4 = 0 THEN 'damaged' ELSE 'available' END, "
         "CASE i % 3 WHEN 0 THEN NULL WHEN 1 THEN 'shelf ' || (i % 7) ELSE 'Shelf ' || (i % 5) END, 'B' || i, "
         "'2025-03-01T00:00:00Z' FROM n");
    const struct {
        const char* name;
        Json request;
    } cases[] = {
        {"every copy, by location", {{"report_key", "collection.accession_register"},
                                      {"sort", {{{"field", "location"}, {"direction", "desc"}}}}}},
        {"scattered damaged copies", {{"report_key", "collection.damaged_copies"},
                                       {"columns", {"accession_number", "location", "title"}},
                                       {"sort", {{{"field", "location"}}}}}},
        {"one library by its ids", {{"report_key", "collection.accession_register"}, {"library_id", "lib-branch"}}},
        {"grouped by title", {{"report_key", "collection.catalog_summary"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json request = c.request;
        request["date_preset"] = "all";
        request["_action"] = "csv";
        request["_defer_audit"] = true;
        const Json whole = run("collection", request);
        ASSERT_GT(whole["rows"].size(), 0u);
        Json begun;
        Json joined = Json::array();
        std::size_t pages = 0;
        const ReportRunner::RowPages handOn{[&](const Json& result) {
                                                EXPECT_TRUE(begun.is_null()) << "begun twice";
                                                EXPECT_EQ(joined.size(), 0u) << "rows before the result";
                                                begun = result;
                                            },
                                            [&](Json&& rows) {
                                                ++pages;
                                                EXPECT_LE(rows.size(), 2000u);
                                                for (auto& row : rows) joined.push_back(std::move(row));
                                            }};
        const Json answered = reporting().runLocalReport(kTenant, kOwner, "collection", request, &handOn);
        ASSERT_FALSE(begun.is_null());
        EXPECT_EQ(begun["rows"], Json::array());
        EXPECT_EQ(answered["rows"], Json::array());
        for (const char* part : {"kpis", "groups", "chart", "pagination", "applied", "column_formats"}) {
            EXPECT_EQ(begun.value(part, Json("absent")), whole.value(part, Json("absent"))) << part;
        }
        EXPECT_EQ(pages, (whole["rows"].size() + 1999) / 2000);
        ASSERT_EQ(joined.size(), whole["rows"].size());
        for (std::size_t i = 0; i < joined.size(); ++i) ASSERT_EQ(joined[i], whole["rows"][i]) << i;
    }
}

// A long export read in table order over more than two ranges of the table reads them on two
// connections of its own, on two threads, and none on the store's: its pages hold the rows one
// connection reads, in the run's order, whichever connection read each row and however many of
// its own could be opened (the store's connection stands in for those that could not).
class ReportTwoConnectionReadTest : public ReportRangesTest {
protected:
    ReportTwoConnectionReadTest() {
        // Four ranges of the table and more; each holding's copies lie in several of them.
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 18000) INSERT INTO copies (id, "
             "tenant_id, library_id, library_catalog_id, status, shelf_location, accession_number, created_at) SELECT "
             "'bulk-' || i, 't1', CASE WHEN i % 9 = 0 THEN 'lib-branch' ELSE 'lib-main' END, CASE i % 4 WHEN 0 THEN "
             "'lc-a' WHEN 1 THEN 'lc-b' WHEN 2 THEN 'lc-d' ELSE 'lc-f' END, CASE WHEN i % 4 = 0 THEN 'damaged' ELSE "
             "'available' END, CASE i % 3 WHEN 0 THEN NULL WHEN 1 THEN 'shelf ' || (i % 7) ELSE 'Shelf ' || (i % 5) "
             "END, 'B' || i, '2025-03-01T00:00:00Z' FROM n");
    }

    static Json exportRequest(Json request) {
        request["date_preset"] = "all";
        request["_action"] = "csv";
        request["_defer_audit"] = true;
        return request;
    }

    // The rows the export hands on, with `openReader` as the second connection's opening.
    Json exportedRows(const Json& request, std::function<sqlite::Connection()> openReader) {
        Json joined = Json::array();
        ReportRunner::RowPages handOn{[](const Json&) {}, [&](Json&& rows) {
                                          for (auto& row : rows) joined.push_back(std::move(row));
                                      }};
        handOn.openReader = std::move(openReader);
        reporting().runLocalReport(kTenant, kOwner, "collection", request, &handOn);
        return joined;
    }

    // A read-only connection to the store's file, whose statements `onStatement` sees as they start.
    sqlite::Connection openTraced(std::function<void()>* onStatement) {
        sqlite::Connection reader = store().openPortableDatabase(*store().databasePath(), true, true);
        const auto trace = [](unsigned, void* hook, void*, void*) {
            (*static_cast<std::function<void()>*>(hook))();
            return 0;
        };
        sqlite3_trace_v2(reader.handle(), SQLITE_TRACE_STMT, trace, onStatement);
        return reader;
    }
};

TEST_F(ReportTwoConnectionReadTest, RowsComeInTheRunsOrderWhicheverConnectionReadThem) {
    const Json requests[] = {
        exportRequest({{"report_key", "collection.accession_register"},
                       {"sort", {{{"field", "location"}, {"direction", "desc"}}}}}),
        // Sorted by the holding's title: the shared records, read by both connections, decide.
        exportRequest({{"report_key", "collection.accession_register"},
                       {"columns", {"accession_number", "title", "location"}},
                       {"sort", {{{"field", "title"}}}}}),
        exportRequest({{"report_key", "collection.summary"}, {"filters", {{"copy_status", "damaged"}}}}),
    };
    const auto isRange = [](const std::string& sql) {
        return sql.find("AND cp.rowid BETWEEN ") != std::string::npos && sql.find(" LIMIT 500") != std::string::npos;
    };
    for (const auto& request : requests) {
        SCOPED_TRACE(request.dump());
        const Json whole = run("collection", request)["rows"];
        ASSERT_GT(whole.size(), 2000u);
        int opened = 0;
        std::atomic<int> readerStatements = 0;
        std::function<void()> counted = [&] { ++readerStatements; };
        Json traced;
        const auto onStore = tracedStatements(store(), [&] {
            traced = exportedRows(request, [&] {
                ++opened;
                return openTraced(&counted);
            });
        });
        EXPECT_EQ(opened, 2);
        EXPECT_GT(readerStatements.load(), 0);
        EXPECT_EQ(std::count_if(onStore.begin(), onStore.end(), isRange), 0) << "a range read under the store's lock";
        ASSERT_EQ(traced, whole);
        // The store's own opening (as an export to a file has it), one reader beside the store's
        // connection, and none to be had.
        EXPECT_EQ(exportedRows(request, {}), whole);
        int tries = 0;
        const Json besideStore = exportedRows(request, [&]() -> sqlite::Connection {
            if (++tries > 1) throw std::runtime_error("no second reader");
            return store().openPortableDatabase(*store().databasePath(), true, true);
        });
        EXPECT_EQ(besideStore, whole);
        EXPECT_EQ(exportedRows(request, []() -> sqlite::Connection { throw std::runtime_error("no file"); }), whole);
    }
}

// A failure on either connection, or a stop asked for while the rows are read, ends the export
// with that error before any row is handed on: never a shorter run that looks whole.
TEST_F(ReportTwoConnectionReadTest, AFailureOrAStopOnEitherConnectionEndsTheExportBeforeAnyRow) {
    const Json request = exportRequest({{"report_key", "collection.accession_register"}});
    // Once the watched connection has run a while, it asks for the stop or fails its statement.
    struct Watch {
        std::atomic<int> steps = 0;
        bool stop = false;
        ReportExportProgress* progress = nullptr;
    };
    const auto watch = [](void* hook) {
        auto& watched = *static_cast<Watch*>(hook);
        if (++watched.steps < 200) return 0;
        if (!watched.stop) return 1;
        watched.progress->cancel();
        return 0;
    };
    for (const bool stop : {false, true}) {
        for (const int watchedReader : {1, 2}) {
            SCOPED_TRACE(std::string(stop ? "a stop" : "a failure") + " on reader " + std::to_string(watchedReader));
            ReportExportProgress progress;
            const ReportExportProgressScope scope(progress);
            Watch watched;
            watched.stop = stop;
            watched.progress = &progress;
            std::size_t handed = 0;
            ReportRunner::RowPages handOn{[](const Json&) {}, [&](Json&&) { ++handed; }};
            // The first opened reads from the table's end on the second thread, the other from its start.
            int opened = 0;
            handOn.openReader = [&] {
                sqlite::Connection reader = store().openPortableDatabase(*store().databasePath(), true, true);
                if (++opened == watchedReader) sqlite3_progress_handler(reader.handle(), 50, watch, &watched);
                return reader;
            };
            bool stopped = false;
            bool failed = false;
            try {
                reporting().runLocalReport(kTenant, kOwner, "collection", request, &handOn);
            } catch (const ReportExportCancelled&) {
                stopped = true;
            } catch (const std::exception&) {
                failed = true;
            }
            EXPECT_GE(watched.steps.load(), 200) << "the watched connection never read";
            EXPECT_EQ(stopped, stop);
            EXPECT_EQ(failed, !stop);
            EXPECT_EQ(handed, 0u);
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
