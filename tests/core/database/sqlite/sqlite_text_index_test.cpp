#include "core/utils/clock.h"
#include "core//database/sqlite/sqlite_text_index.h"
#include "core/database/sqlite/text_index_merge_pause.h"
#include "core/database/sqlite/text_index_merge_reads.h"
#include "core/database/sqlite/text_index_merge_steps.h"
#include "core/database/sqlite/text_index_structure.h"
#include "core/database/sqlite/text_index_writes_apart.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration_registry.h"

namespace shelvora::sqlite {
namespace SHELVORA_UNIT_ID {
namespace {

// A trigram index over a content table, kept in step by triggers, as the catalogue's search text is.
void createSearchText(Connection& db, const std::string& name) {
    db.execute("CREATE TABLE " + name + "_text (id INTEGER PRIMARY KEY, body TEXT)");
    db.execute("CREATE VIRTUAL TABLE " + name + "_fts USING fts5(body, content='" + name +
               "_text', content_rowid='id', tokenize='trigram case_sensitive 0')");
    db.execute("CREATE TRIGGER " + name + "_ai AFTER INSERT ON " + name + "_text BEGIN INSERT INTO " + name +
               "_fts (rowid, body) VALUES (NEW.id, NEW.body); END");
    db.execute("CREATE TRIGGER " + name + "_ad AFTER DELETE ON " + name + "_text BEGIN INSERT INTO " + name + "_fts (" +
               name + "_fts, rowid, body) VALUES ('delete', OLD.id, OLD.body); END");
    db.execute("CREATE TRIGGER " + name + "_au AFTER UPDATE ON " + name + "_text BEGIN INSERT INTO " + name + "_fts (" +
               name + "_fts, rowid, body) VALUES ('delete', OLD.id, OLD.body); INSERT INTO " + name +
               "_fts (rowid, body) VALUES (NEW.id, NEW.body); END");
}

// Fills the text in separate transactions, with updates and deletes between them, so the index
// holds several segments and deletions that a merge has to apply.
void fillInBatches(Connection& db, const std::string& name) {
    const std::string text = name + "_text";
    for (int batch = 0; batch < 3; ++batch) {
        db.execute("BEGIN");
        db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) INSERT INTO " + text +
                   " (id, body) SELECT ? * 1000 + i, 'Title ' || (? * 1000 + i) || char(10) || 'Author ' || (i % 7) || "
                   "char(10) || 'ACC-' || printf('%07d', ? * 1000 + i) FROM n",
                   {batch, batch, batch});
        db.execute("COMMIT");
        if (batch == 0) continue;
        db.execute("DELETE FROM " + text + " WHERE id % 5 = 0 AND id < ? * 1000", {batch});
        db.execute("UPDATE " + text + " SET body = 'Das Große Buch \"Zitat\" ' || id WHERE id % 11 = 0 AND id < ? * 1000",
                   {batch});
    }
}

long long segmentCount(Connection& db, const std::string& fts) {
    return db.queryValue("SELECT COUNT(DISTINCT segid) FROM " + fts + "_idx")->toJson().get<long long>();
}

// The rows each search answers, in rowid order.
std::vector<std::string> answers(Connection& db, const std::string& fts) {
    static const std::vector<std::string> kTerms = {
        "\"title 1\"",  "\"itle 2012\"", "\"author 3\"", "\"acc-0001399\"", "\"große\"", "\"\"\"zitat\"\"\"",
        "\"nowhere\"", "\"-00013\"",   "\"e 1\" NOT \"author 1\"", "\"uch\" OR \"author 5\""};
    std::vector<std::string> result;
    for (const auto& term : kTerms) {
        std::string line = term + ":";
        for (const auto& row : db.query("SELECT rowid FROM " + fts + " WHERE " + fts + " MATCH ? ORDER BY rowid", {term})) {
            line += std::to_string(row.at("rowid").get<long long>()) + ",";
        }
        result.push_back(line);
    }
    return result;
}

TEST(SqliteTextIndex, MergedIndexAnswersTheSameRowsFromOneSegment) {
    auto db = Connection::openInMemory();
    createSearchText(db, "probe");
    fillInBatches(db, "probe");
    ASSERT_GE(segmentCount(db, "probe_fts"), 2);
    const auto before = answers(db, "probe_fts");
    // Every term answers something except the one that names nothing.
    EXPECT_EQ(std::count_if(before.begin(), before.end(), [](const auto& line) { return line.back() == ':'; }), 1);

    mergeTextIndexSegments(db, "probe_fts");

    EXPECT_EQ(segmentCount(db, "probe_fts"), 1);
    EXPECT_EQ(answers(db, "probe_fts"), before);
    EXPECT_NO_THROW(db.execute("INSERT INTO probe_fts (probe_fts) VALUES ('integrity-check')"));
    // Later edits keep working on the merged index.
    db.execute("DELETE FROM probe_text WHERE id = 2012");
    db.execute("INSERT INTO probe_text (id, body) VALUES (9001, 'Title 2012 again')");
    EXPECT_EQ(answers(db, "probe_fts")[1], "\"itle 2012\":9001,");
    EXPECT_NO_THROW(db.execute("INSERT INTO probe_fts (probe_fts) VALUES ('integrity-check')"));
}

long long configValue(Connection& db, const std::string& fts, const std::string& key) {
    const auto value = db.queryValue("SELECT v FROM " + fts + "_config WHERE k = ?", {key});
    return value ? value->toJson().get<long long>() : -1;
}

// A fill under TextIndexBulkFill leaves fewer segments on the way, answers every search as a plain
// fill does once both are merged, and puts the index's own settings back, a chosen one included.
TEST(SqliteTextIndex, BulkFillAnswersAsAPlainFillAndPutsTheSettingsBack) {
    auto db = Connection::openInMemory();
    createSearchText(db, "plain");
    createSearchText(db, "bulk");
    db.execute("INSERT INTO bulk_fts (bulk_fts, rank) VALUES ('automerge', 8)");
    const auto fill = [&](const std::string& name) {
        db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) INSERT INTO " + name +
                   "_text (id, body) SELECT i, 'Title ' || i || char(10) || 'Author ' || (i % 7) || char(10) || "
                   "'ACC-' || printf('%07d', i) || char(10) || hex(randomblob(120)) FROM n");
    };
    db.execute("BEGIN");
    fill("plain");
    {
        TextIndexBulkFill bulk(db, "bulk_fts");
        EXPECT_EQ(configValue(db, "bulk_fts", "automerge"), 0);
        fill("bulk");
        db.execute("INSERT INTO bulk_text (id, body) VALUES (9001, 'Das Große Buch \"Zitat\"')");
        db.execute("INSERT INTO plain_text (id, body) VALUES (9001, 'Das Große Buch \"Zitat\"')");
        db.execute("DELETE FROM bulk_text WHERE id % 5 = 0");
        db.execute("DELETE FROM plain_text WHERE id % 5 = 0");
        EXPECT_LT(segmentCount(db, "bulk_fts"), segmentCount(db, "plain_fts"));
        mergeTextIndexSegments(db, "bulk_fts");
        bulk.restore();
    }
    mergeTextIndexSegments(db, "plain_fts");
    db.execute("COMMIT");
    EXPECT_EQ(answers(db, "bulk_fts"), answers(db, "plain_fts"));
    EXPECT_EQ(configValue(db, "bulk_fts", "automerge"), 8);
    EXPECT_EQ(configValue(db, "bulk_fts", "hashsize"), 1024 * 1024);
    EXPECT_NO_THROW(db.execute("INSERT INTO bulk_fts (bulk_fts) VALUES ('integrity-check')"));

    // A fill that fails on the way gets the usual settings back all the same.
    {
        TextIndexBulkFill bulk(db, "plain_fts");
        EXPECT_ANY_THROW(fill("plain"));  // every id is taken
    }
    EXPECT_EQ(configValue(db, "plain_fts", "automerge"), 4);
    EXPECT_EQ(configValue(db, "plain_fts", "hashsize"), 1024 * 1024);
}

// The store's notes table, as every migrated store has it.
void createNotes(Connection& db) {
    db.execute("CREATE TABLE sys_metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at INTEGER NOT NULL)");
}

TextIndexMergePause::InTransaction transactionsOf(Connection& db) {
    return [&db](const std::function<void(Connection&)>& work) {
        db.execute("BEGIN");
        try {
            work(db);
        } catch (...) {
            db.execute("ROLLBACK");
            throw;
        }
        db.execute("COMMIT");
    };
}

// Forty short transactions of twenty rows each into `name`'s text, as an import's holds write.
void writeInShortTransactions(Connection& db, const std::string& name, int from) {
    for (int batch = 0; batch < 40; ++batch) {
        db.execute("BEGIN");
        db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) INSERT INTO " + name +
                       "_text (id, body) SELECT ? + ? * 20 + i, 'Title ' || (? + ? * 20 + i) || char(10) || 'ACC-' || "
                       "printf('%07d', ? * 20 + i) FROM n",
                   {from, batch, from, batch, batch});
        db.execute("COMMIT");
    }
}

long long pauseNotes(Connection& db) {
    return db.queryValue("SELECT COUNT(*) FROM sys_metadata WHERE key LIKE 'text_index_merge_pause:%'")->toJson().get<long long>();
}

// While paused, commits merge nothing, not even a level past the usual crisis size (16), which at
// library size held the store for seconds; the steps merge in bounded pieces, and finish() puts
// the index's own settings back (a chosen one too) and merges what they ask for. The answers are
// those of an index that merged as usual.
TEST(SqliteTextIndex, PausedMergesWaitForTheStepsAndTheSettingsComeBack) {
    auto db = Connection::openInMemory();
    createNotes(db);
    createSearchText(db, "usual");
    createSearchText(db, "paused");
    db.execute("INSERT INTO paused_fts (paused_fts, rank) VALUES ('automerge', 6)");
    writeInShortTransactions(db, "usual", 0);
    {
        TextIndexMergePause pause(transactionsOf(db), "paused_fts");
        EXPECT_EQ(configValue(db, "paused_fts", "automerge"), 0);
        EXPECT_EQ(pauseNotes(db), 1);
        writeInShortTransactions(db, "paused", 0);
        const long long unmerged = segmentCount(db, "paused_fts");
        EXPECT_EQ(unmerged, 40);
        EXPECT_LT(segmentCount(db, "usual_fts"), 16);
        for (int step = 0; step < 8; ++step) pause.step();
        EXPECT_LT(segmentCount(db, "paused_fts"), unmerged);
        pause.finish();
        EXPECT_EQ(pauseNotes(db), 0);
    }
    EXPECT_EQ(configValue(db, "paused_fts", "automerge"), 6);
    EXPECT_EQ(configValue(db, "paused_fts", "usermerge"), 4);
    EXPECT_EQ(configValue(db, "paused_fts", "crisismerge"), 16);
    EXPECT_LT(segmentCount(db, "paused_fts"), 16);
    EXPECT_EQ(answers(db, "paused_fts"), answers(db, "usual_fts"));
    EXPECT_NO_THROW(db.execute("INSERT INTO paused_fts (paused_fts) VALUES ('integrity-check')"));
}

// A pause that ends without finish() (a failed rewrite) puts the settings back without merging; a
// note a stopped program left behind is put back by endStoppedTextIndexMergePause, while the note
// of a pause still running is left alone. Without the index, nothing happens.
TEST(SqliteTextIndex, APauseLeftBehindIsPutBackAndARunningOneIsLeftAlone) {
    auto db = Connection::openInMemory();
    createNotes(db);
    createSearchText(db, "probe");
    {
        TextIndexMergePause pause(transactionsOf(db), "probe_fts");
        endStoppedTextIndexMergePause(db, "probe_fts");
        EXPECT_EQ(configValue(db, "probe_fts", "automerge"), 0);
        writeInShortTransactions(db, "probe", 0);
    }
    EXPECT_EQ(configValue(db, "probe_fts", "automerge"), 4);
    EXPECT_EQ(segmentCount(db, "probe_fts"), 40);
    EXPECT_EQ(pauseNotes(db), 0);

    // The program ended during a pause of an index whose automerge was 7.
    db.execute("INSERT INTO sys_metadata (key, value, updated_at) VALUES ('text_index_merge_pause:probe_fts', "
               "'{\"token\": \"gone\", \"automerge\": 7, \"usermerge\": 4, \"crisismerge\": 16}', 0)");
    db.execute("INSERT INTO probe_fts (probe_fts, rank) VALUES ('automerge', 0)");
    db.execute("INSERT INTO probe_fts (probe_fts, rank) VALUES ('crisismerge', 64)");
    endStoppedTextIndexMergePause(db, "probe_fts");
    EXPECT_EQ(configValue(db, "probe_fts", "automerge"), 7);
    EXPECT_EQ(configValue(db, "probe_fts", "crisismerge"), 16);
    EXPECT_EQ(pauseNotes(db), 0);

    EXPECT_NO_THROW(endStoppedTextIndexMergePause(db, "missing_fts"));
    EXPECT_NO_THROW(TextIndexMergePause(transactionsOf(db), "missing_fts").finish());
    EXPECT_EQ(pauseNotes(db), 0);
}

TEST(SqliteTextIndex, MigrationMergesTheSearchIndexesAndSkipsMissingOnes) {
    const auto all = SqliteMigrationRegistry::all();
    const auto found = std::find_if(all.begin(), all.end(), [](const auto& migration) {
        return migration->id() == "2026_12_18_000010_search_text_index_merge";
    });
    ASSERT_NE(found, all.end());

    auto empty = Connection::openInMemory();
    EXPECT_NO_THROW((*found)->up(empty, systemClockInstance()));
    EXPECT_NO_THROW(mergeTextIndexSegments(empty, "holding_search_fts"));

    // Only the holdings' index exists: it is merged, the others are skipped.
    auto db = Connection::openInMemory();
    createSearchText(db, "holding_search");
    fillInBatches(db, "holding_search");
    ASSERT_GE(segmentCount(db, "holding_search_fts"), 2);
    const auto before = answers(db, "holding_search_fts");
    (*found)->up(db, systemClockInstance());
    EXPECT_EQ(segmentCount(db, "holding_search_fts"), 1);
    EXPECT_EQ(answers(db, "holding_search_fts"), before);
    EXPECT_FALSE(db.tableExists("catalog_search_fts"));
}


// Merges until the levels ask for no more; answers the steps made.
int mergeUntilDone(Connection& db, const std::string& fts, const TextIndexMergeLimits& limits = {}) {
    int steps = 0;
    while (mergeTextIndexStep(db, fts, limits)) {
        if (++steps > 10000) {
            ADD_FAILURE() << "the steps never end";
            break;
        }
    }
    return steps;
}

// One transaction of a hand write: a new row, an edited one and a deleted one, under
// TextIndexWritesApart when `apart`.
void handWrite(Connection& db, const std::string& name, int id, bool apart) {
    static const char* const tables[] = {"usual_fts", "apart_fts"};
    db.execute("BEGIN");
    {
        std::optional<TextIndexWritesApart> writes;
        if (apart) writes.emplace(db, tables);
        db.execute("INSERT INTO " + name + "_text (id, body) VALUES (?, 'Typed title ' || ?)", {id, id});
        db.execute("UPDATE " + name + "_text SET body = 'Edited title ' || id WHERE id = ?", {id - 1});
        db.execute("DELETE FROM " + name + "_text WHERE id = ?", {id - 2});
        if (writes) writes->finish();
    }
    db.execute("COMMIT");
}

// An index whose last import left its lowest level one segment short of the usual crisis level
// (16): a hand write under TextIndexWritesApart adds its segment and merges nothing, where the
// same write at the usual settings merges the whole level. The settings read the same after each
// write (a chosen one too), no later write sees them changed, and the answers are those of the
// index merged as usual; the steps then bring every level below the usual four segments.
TEST(SqliteTextIndex, HandWritesApartAddTheirSegmentsAndMergeNone) {
    auto db = Connection::openInMemory();
    createSearchText(db, "usual");
    createSearchText(db, "apart");
    db.execute("INSERT INTO apart_fts (apart_fts, rank) VALUES ('usermerge', 5)");
    for (const auto* name : {"usual", "apart"}) {
        for (int i = 1; i <= 15; ++i) {
            db.execute(std::string("INSERT INTO ") + name + "_text (id, body) VALUES (?, 'Imported title ' || ?)", {i, i});
        }
    }
    ASSERT_EQ(segmentCount(db, "apart_fts"), 15);
    for (int id = 16; id < 26; ++id) {
        handWrite(db, "usual", id, false);
        const long long before = segmentCount(db, "apart_fts");
        handWrite(db, "apart", id, true);
        // One segment for each statement that goes back to a lower row, none merged.
        EXPECT_EQ(segmentCount(db, "apart_fts"), before + 3) << id;
        EXPECT_EQ(textIndexSetting(db, "apart_fts", "automerge", -1), 4);
        EXPECT_EQ(textIndexSetting(db, "apart_fts", "crisismerge", -1), 16);
        EXPECT_EQ(textIndexSetting(db, "apart_fts", "usermerge", -1), 5);
    }
    EXPECT_LT(segmentCount(db, "usual_fts"), 16);
    EXPECT_EQ(readTextIndexStructure(db, "apart_fts").segments(), 45);
    EXPECT_EQ(answers(db, "apart_fts"), answers(db, "usual_fts"));
    const auto typed = [&](const std::string& fts) {
        return db.query("SELECT rowid FROM " + fts + " WHERE " + fts + " MATCH '\"title 1\"' ORDER BY rowid").size();
    };
    EXPECT_EQ(typed("apart_fts"), typed("usual_fts"));

    // A write outside the scope merges at the usual settings again: the level is past its crisis.
    db.execute("INSERT INTO apart_text (id, body) VALUES (500, 'Plain write')");
    EXPECT_LT(segmentCount(db, "apart_fts"), 16);
    for (int id = 200; id < 206; ++id) handWrite(db, "apart", id, true);
    EXPECT_GT(mergeUntilDone(db, "apart_fts"), 0);
    for (const auto& level : readTextIndexStructure(db, "apart_fts").levels) {
        EXPECT_LT(static_cast<long long>(level.segments.size()), 5);
        EXPECT_EQ(level.merging, 0);
    }
    db.execute("INSERT INTO usual_text (id, body) VALUES (500, 'Plain write')");
    for (int id = 200; id < 206; ++id) handWrite(db, "usual", id, false);
    EXPECT_EQ(answers(db, "apart_fts"), answers(db, "usual_fts"));
    EXPECT_NO_THROW(db.execute("INSERT INTO apart_fts (apart_fts) VALUES ('integrity-check')"));
}

// A rolled-back hand write takes the changed settings back with it (a later plain write merges
// at the crisis level again); an index whose merges are off already, a missing one and a write
// outside a transaction are left alone.
TEST(SqliteTextIndex, HandWritesApartLeaveNothingBehindOnRollbackOrWhereMergesAreOff) {
    auto db = Connection::openInMemory();
    createSearchText(db, "usual");
    createSearchText(db, "apart");
    for (int i = 1; i <= 15; ++i) db.execute("INSERT INTO usual_text (id, body) VALUES (?, 'Title ' || ?)", {i, i});
    static const char* const tables[] = {"usual_fts", "missing_fts"};
    db.execute("BEGIN");
    {
        TextIndexWritesApart writes(db, tables);
        db.execute("INSERT INTO usual_text (id, body) VALUES (100, 'Rolled back')");
        EXPECT_EQ(textIndexSetting(db, "usual_fts", "automerge", -1), 0);
    }
    db.execute("ROLLBACK");
    EXPECT_EQ(textIndexSetting(db, "usual_fts", "automerge", -1), -1);
    EXPECT_EQ(segmentCount(db, "usual_fts"), 15);
    db.execute("INSERT INTO usual_text (id, body) VALUES (101, 'Plain write')");
    EXPECT_LT(segmentCount(db, "usual_fts"), 16);

    const auto changes = [&] { return db.queryValue("SELECT total_changes()")->toJson().get<long long>(); };
    db.execute("INSERT INTO apart_fts (apart_fts, rank) VALUES ('automerge', 0)");
    static const char* const paused[] = {"apart_fts"};
    db.execute("BEGIN");
    long long before = changes();
    {
        TextIndexWritesApart writes(db, paused);
        writes.finish();
    }
    EXPECT_EQ(changes(), before);
    db.execute("COMMIT");
    before = changes();
    {
        TextIndexWritesApart writes(db, tables);
    }
    EXPECT_EQ(changes(), before);
}

// A level whose segments hold more pages than a step may take in is left as it is while the index
// holds few segments: a word every row has would be written whole in one step. Past the bound on
// segments it is merged all the same, so searches never read more than about that many.
TEST(SqliteTextIndex, AStepLeavesALevelOfLargeSegmentsUntilTheIndexHoldsTooMany) {
    auto db = Connection::openInMemory();
    createSearchText(db, "large");
    setTextIndexSetting(db, "large_fts", "automerge", 0);
    setTextIndexSetting(db, "large_fts", "crisismerge", kTextIndexCrisisSegments);
    const std::string insert =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) INSERT INTO large_text (id, body) "
        "SELECT ? + i, 'Branch title ' || (? + i) || ' by Author ' || ((? + i) % 97) FROM n";
    for (int batch = 0; batch < 10; ++batch) {
        db.execute(insert, {300, batch * 1000, batch * 1000, batch * 1000});
    }
    const auto structure = readTextIndexStructure(db, "large_fts");
    ASSERT_EQ(structure.levelToMerge(4), 0);
    const long long pages = structure.inputPages(0);
    ASSERT_GT(pages, 20);
    TextIndexMergeLimits limits;
    limits.largestMergePages = pages - 1;
    limits.mostLevelSegments = 32;
    limits.mostSegments = 12;
    EXPECT_FALSE(mergeTextIndexStep(db, "large_fts", limits));
    EXPECT_EQ(segmentCount(db, "large_fts"), 10);
    // Two more writes: twelve segments, still within the bound.
    for (int batch = 10; batch < 12; ++batch) db.execute(insert, {1, batch * 1000, batch * 1000, batch * 1000});
    EXPECT_FALSE(mergeTextIndexStep(db, "large_fts", limits));
    // A level of twelve is merged whatever its size, short of the crisis level of other writes.
    TextIndexMergeLimits fewer = limits;
    fewer.mostLevelSegments = 12;
    fewer.mostSegments = 64;
    EXPECT_TRUE(mergeTextIndexStep(db, "large_fts", fewer));
    db.execute(insert, {1, 12000, 12000, 12000});
    EXPECT_GT(mergeUntilDone(db, "large_fts", limits), 0);
    EXPECT_LT(segmentCount(db, "large_fts"), 4);
    EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM large_fts WHERE large_fts MATCH '\"branch title\"'")->toJson(), 3003);
    EXPECT_FALSE(mergeTextIndexStep(db, "missing_fts"));
}

// The level a step merges, as the engine picks it: a merge under way before a new one (unless a
// level below it holds more segments), else the level with the most segments, the lowest of
// equals, and none below the minimum.
TEST(SqliteTextIndex, TheStructurePicksTheLevelTheEngineMerges) {
    const auto level = [](int merging, int segments) {
        // Segments of ten leaf pages each.
        return TextIndexLevel{merging, std::vector<TextIndexSegment>(static_cast<std::size_t>(segments), {1, 1, 10})};
    };
    struct Case {
        std::vector<TextIndexLevel> levels;
        int minimum;
        int picked;
        long long pages;
    };
    const std::vector<Case> cases = {
        {{level(0, 3), level(0, 8)}, 8, 1, 80},
        {{level(0, 8), level(0, 8)}, 8, 0, 80},
        {{level(0, 7), level(0, 2)}, 8, -1, 0},
        {{level(0, 1), level(2, 3), level(0, 9)}, 8, 1, 20},
        {{level(0, 5), level(2, 3)}, 8, -1, 0},
        {{level(0, 5), level(6, 7)}, 8, 1, 60},
        {{}, 8, -1, 0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TextIndexStructure structure{cases[i].levels};
        const int picked = structure.levelToMerge(cases[i].minimum);
        EXPECT_EQ(picked, cases[i].picked) << "case " << i;
        EXPECT_EQ(structure.inputPages(picked), cases[i].pages) << "case " << i;
    }
}

// Reading a step's input ahead finds the leaves of exactly the segments the step takes in: with a
// budget as large as the level, every leaf the structure names for them (a wrong row numbering
// would find none, or the leaves of other segments); with a small one, a bounded share of each;
// nothing once no level asks for a merge, nor without the index.
TEST(SqliteTextIndex, ReadingAStepsInputAheadFindsTheLeavesOfTheSegmentsItMerges) {
    auto db = Connection::openInMemory();
    createNotes(db);
    createSearchText(db, "ahead");
    db.execute("INSERT INTO ahead_fts (ahead_fts, rank) VALUES ('pgsz', 64)");
    TextIndexMergePause pause(transactionsOf(db), "ahead_fts");
    writeInShortTransactions(db, "ahead", 0);
    const TextIndexStructure structure = readTextIndexStructure(db, "ahead_fts");
    const int level = structure.levelToMerge(16);
    ASSERT_EQ(level, 0);
    const long long input = structure.inputPages(level);
    const auto segments = structure.inputSegments(level);
    ASSERT_EQ(segments.size(), 40u);
    ASSERT_GT(input, 80);
    long long leaves = 0;
    for (const auto& segment : segments) {
        leaves += db.queryValue("SELECT COUNT(*) FROM ahead_fts_data WHERE id BETWEEN ? AND ?",
                                {textIndexLeafRowid(segment.id, segment.firstPage), textIndexLeafRowid(segment.id, segment.lastPage)})
                      ->toJson()
                      .get<long long>();
    }
    EXPECT_EQ(leaves, input);
    EXPECT_EQ(readTextIndexMergeInput(db, "ahead_fts", 16, input), input);
    const long long few = readTextIndexMergeInput(db, "ahead_fts", 16, 4);
    EXPECT_GT(few, 0);
    EXPECT_LE(few, 3 * 4 / 2 + 2 * 40);
    EXPECT_LT(few, input);
    EXPECT_EQ(readTextIndexMergeInput(db, "ahead_fts", 64, input), 0);
    // The pause's steps read through the runner they are given, one read before each step.
    int readsAhead = 0;
    pause.finish([&](const std::function<void(Connection&)>& read) {
        ++readsAhead;
        read(db);
    });
    EXPECT_GT(readsAhead, 0);
    EXPECT_EQ(readTextIndexMergeInput(db, "ahead_fts", 16, input), 0);
    EXPECT_EQ(readTextIndexMergeInput(db, "missing_fts", 16, input), 0);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::sqlite
