#include "core/utils/clock.h"
#include "core//database/sqlite/sqlite_text_index.h"
#include "core/database/sqlite/text_index_merge_pause.h"

#include <algorithm>
#include <functional>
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

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::sqlite
