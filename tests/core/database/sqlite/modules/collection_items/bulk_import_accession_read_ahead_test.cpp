#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "core/database/sqlite/modules/collection_items/accession_numbering.h"
#include "core/database/sqlite/modules/collection_items/bulk_import_accession_read_ahead.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/database/sqlite/modules/collection_items/numbering_seed.h"
#include "core/database/sqlite/query_plan_check.h"
#include "core/utils/text.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::AccessionKeySpan;
using collection::Json;

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    });
    return text;
}

// Every number the series draws next, in each order an accession index keeps, lies inside one of
// the spans, and no span runs across numbers of different lengths (which would take in most of
// the index).
TEST(AccessionReadAhead, TheSpansHoldEveryNextNumberInEachIndexOrder) {
    struct Case {
        const char* name;
        Json pattern;
        const char* seriesKey;
        long long last;
        std::size_t count;
        std::size_t spans;
    };
    const Json plain = {{"mode", "auto"}, {"prefix", ""}, {"postfix", ""}, {"totalDigits", 5}};
    const Json dressed = {{"mode", "auto"}, {"prefix", "acc"}, {"postfix", "b"}, {"totalDigits", 3}};
    const std::vector<Case> cases = {
        {"within the padding", plain, "accession||||-|5", 120, 70, 1},
        {"written in full past the padding", plain, "accession||||-|5", 1000079, 70, 1},
        {"across the padding's end", plain, "accession||||-|5", 99990, 70, 2},
        {"across a digit more", plain, "accession||||-|5", 999990, 20, 2},
        {"prefix, code, postfix, lower case", dressed, "accession|acc|SCI|b|-|3", 995, 10, 2},
        {"the first numbers", plain, "accession||||-|5", 0, 3, 1},
    };
    for (const auto& c : cases) {
        const auto spans = collection::nextAccessionKeySpans("L1", c.seriesKey, c.pattern, c.last, c.count);
        EXPECT_EQ(spans.size(), c.spans) << c.name;
        const auto parts = split(c.seriesKey, '|');
        for (std::size_t i = 1; i <= c.count; ++i) {
            const std::string text = collection::formatAutoAccession(c.pattern, c.last + static_cast<long long>(i),
                                                                     parts[2], parts[4]);
            const std::string normalized = collection::normalizeCopyIdentifier(text);
            const bool held = std::any_of(spans.begin(), spans.end(), [&](const AccessionKeySpan& span) {
                return span.libraryId == "L1" && span.first <= text && text <= span.last &&
                       span.firstNormalized <= normalized && normalized <= span.lastNormalized &&
                       span.firstFolded <= lowered(text) && lowered(text) <= span.lastFolded;
            });
            EXPECT_TRUE(held) << c.name << ": " << text;
        }
        for (const auto& span : spans) EXPECT_EQ(span.first.size(), span.last.size()) << c.name;
    }
    // A series kept under a key of another form, or no numbers wanted: nothing to read.
    EXPECT_TRUE(collection::nextAccessionKeySpans("L1", "barcode|x", plain, 5, 10).empty());
    EXPECT_TRUE(collection::nextAccessionKeySpans("L1", "accession||||-|5", plain, 5, 0).empty());
    EXPECT_TRUE(collection::nextAccessionKeySpans("L1", "accession||||-|5", Json("text"), 5, 10).empty());
}

class AccessionReadAheadStoreTest : public NumberingStoreTest {
protected:
    void addSeries(const std::string& library, long long last, const std::string& updatedAt) {
        const Json pattern = {{"mode", "auto"}, {"prefix", ""}, {"postfix", ""}, {"totalDigits", 5}};
        exec("INSERT INTO catalog_identifier_sequences (id, tenant_id, scope, scope_id, library_id, identifier_type, "
             "series_key, total_digits, last_number, pattern_json, created_at, updated_at) VALUES (?, ?, 'library', "
             "?, ?, 'accession', 'accession||||-|5', 5, ?, ?, ?, ?)",
             {"S-" + library, kTenant, library, library, last, pattern.dump(), updatedAt, updatedAt});
    }
};

// Each read takes its own accession index by the span or one of its ends, without statistics: a
// wrong name or a condition the partial index lacks would have the engine refuse it or walk the
// library. Every read counts index entries and never reads a row, not even through the indexes
// that lack a column of the table's terms: a row each entry would be hundreds of reads a refresh.
TEST_F(AccessionReadAheadStoreTest, EachReadSearchesItsIndexByTheSpanAndReadsNoRow) {
    const auto& statements = collection::accessionReadAheadStatements();
    const auto plans = statementPlans(store(), statements);
    ASSERT_EQ(plans.size(), 24u);
    std::map<std::string, int> readsOf;
    for (const auto& [sql, plan] : plans) {
        const auto named = sql.find("INDEXED BY ") + 11;
        const std::string index = sql.substr(named, sql.find(' ', named) - named);
        ++readsOf[index];
        EXPECT_NE(plan.find("INDEX " + index + " ("), std::string::npos) << sql << "\n" << plan;
        const char* bound = sql.find(" BETWEEN ? AND ?") != std::string::npos ? ">? AND"
                            : sql.find(" < ?") != std::string::npos        ? "<?)"
                                                                           : ">?)";
        EXPECT_NE(plan.find(bound), std::string::npos) << sql << "\n" << plan;
        EXPECT_EQ(plan.find("SCAN copies"), std::string::npos) << sql << "\n" << plan;
        EXPECT_EQ(plan.find("SCAN copy_identifiers"), std::string::npos) << sql << "\n" << plan;
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << sql << "\n" << plan;
    }
    EXPECT_EQ(readsOf.size(), 8u);
    for (const auto& [index, reads] : readsOf) EXPECT_EQ(reads, 3) << index;

    // The program opens the table (a deferred seek) but reads none of its columns and seeks no row.
    store().withConnection([&](sqlite::Connection& db) {
        std::set<long long> tableRoots;
        for (const auto& row : db.query("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND "
                                        "name IN ('copies', 'copy_identifiers')")) {
            tableRoots.insert(row.value("rootpage", 0LL));
        }
        ASSERT_EQ(tableRoots.size(), 2u);
        for (const auto& sql : statements) {
            std::set<long long> tableCursors;
            std::vector<std::string> rowReads;
            const sqlite::Params values(static_cast<std::size_t>(std::count(sql.begin(), sql.end(), '?')),
                                        std::string("10001"));
            for (const auto& row : db.query("EXPLAIN " + sql, values)) {
                const std::string opcode = row.value("opcode", "");
                const long long cursor = row.value("p1", 0LL);
                if (opcode == "OpenRead" && tableRoots.contains(row.value("p2", 0LL))) tableCursors.insert(cursor);
                const bool readsRow = opcode == "Column" || opcode == "SeekRowid" || opcode == "NotExists" ||
                                      opcode == "Rowid" || opcode == "FinishSeek";
                if (readsRow && tableCursors.contains(cursor)) rowReads.push_back(opcode);
            }
            EXPECT_TRUE(rowReads.empty()) << sql << ": " << rowReads.front();
        }
    });
}

// Only the series the job drew from (written since it began) are read ahead, each index once per
// span, and a series again only once its next numbers pass what was read for several holds.
TEST_F(AccessionReadAheadStoreTest, OnlyTheSeriesDrawnFromAreReadAheadForSeveralHoldsAtOnce) {
    for (int i = 1; i <= 12; ++i) writeCopy(copiesRow("CP" + std::to_string(i), "L1", "1000" + std::to_string(i)));
    addSeries("L1", 1000, "2026-03-01T10:00:05Z");
    addSeries("L2", 40, "2026-02-01T00:00:00Z");
    collection::AccessionsReadAhead done;
    const auto ranges = [&](const std::string& since) {
        StatementTrace trace(store());
        store().withConnection(
            [&](sqlite::Connection& db) { collection::readAheadNextAccessions(db, kTenant, since, 60, done); });
        return std::count_if(trace.statements().begin(), trace.statements().end(),
                             [](const std::string& sql) { return sql.find("INDEXED BY") != std::string::npos; });
    };
    // L1's next numbers, 1001 to 1480, are of one length: one span, three reads of each of eight
    // indexes.
    EXPECT_EQ(ranges("2026-03-01T10:00:06"), 0);
    EXPECT_EQ(ranges("2026-03-01T10:00:00"), 24);
    EXPECT_EQ(done.at("S-L1"), 1480);
    EXPECT_EQ(ranges("2026-03-01T10:00:00"), 0);
    // A hold drew 400 numbers: the next 60 are still read; 21 more, and they are not.
    exec("UPDATE catalog_identifier_sequences SET last_number = 1420 WHERE id = 'S-L1'");
    EXPECT_EQ(ranges("2026-03-01T10:00:00"), 0);
    exec("UPDATE catalog_identifier_sequences SET last_number = 1421 WHERE id = 'S-L1'");
    EXPECT_EQ(ranges("2026-03-01T10:00:00"), 24);
    // L2's series too, drawn from earlier in the job: a span each.
    done.clear();
    EXPECT_EQ(ranges("2026-01-01T00:00:00"), 48);
    long long held = 0;
    store().withConnection([&](sqlite::Connection& db) {
        held = db.queryValue(collection::accessionReadAheadStatements()[0], {kTenant, "L1", "10001", "10012"})
                   ->toJson()
                   .get<long long>();
    });
    // The copies 10001 to 10009 and 100010 to 100012 all sort between "10001" and "10012".
    EXPECT_EQ(held, 12);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
