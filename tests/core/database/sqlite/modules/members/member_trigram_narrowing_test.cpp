#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/members/member_trigram_narrowing.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using members::MemberTrigramIndex;
using members::narrowedTrigramQuery;

// 5,000 phones and addresses as an imported organization holds them (one prefix, one domain), a
// few of a rarer domain, Bengali names, and texts with quotes: the common trigrams ("171", "@ex",
// "org") are in more texts than a rare one may be.
class MemberTrigramNarrowingTest : public ::testing::Test {
protected:
    MemberTrigramNarrowingTest() : db(sqlite::Connection::openInMemory()) {
        db.execute("CREATE VIRTUAL TABLE member_field_search_fts USING fts5(text, tokenize='trigram case_sensitive 0')");
        db.execute("BEGIN");
        db.execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4999) INSERT INTO "
                   "member_field_search_fts (text) SELECT 'member' || i || '@example.org' FROM n UNION ALL SELECT "
                   "'17110' || printf('%05d', i) FROM n");
        for (const char* text : {"farida.yasmin17@gmail.com", "farida.yasmin18@gmail.com", "Rahim.Uddin@GMAIL.com",
                                 "রহিম উদ্দিন", "রহিমা খাতুন", "say \"hello\" 1711", "o'neil@example.org"}) {
            db.execute("INSERT INTO member_field_search_fts (text) VALUES (?)", {std::string(text)});
        }
        db.execute("COMMIT");
    }

    // The texts holding `needle`, found through `query` and then tested as every caller does.
    std::set<long long> found(const std::string& query, const std::string& needle) {
        std::set<long long> rows;
        for (const auto& row : db.query("SELECT rowid AS id FROM member_field_search_fts WHERE member_field_search_fts "
                                        "MATCH ? AND INSTR(LOWER(text), ?) > 0",
                                        {query, needle})) {
            rows.insert(row["id"].get<long long>());
        }
        return rows;
    }
    std::set<long long> holding(const std::string& needle) {
        std::set<long long> rows;
        for (const auto& row :
             db.query("SELECT rowid AS id FROM member_field_search_fts WHERE INSTR(LOWER(text), ?) > 0", {needle})) {
            rows.insert(row["id"].get<long long>());
        }
        return rows;
    }

    sqlite::Connection db;
};

TEST_F(MemberTrigramNarrowingTest, TheQueryNamesTheRareRunsAndFindsEveryTextHoldingTheNeedle) {
    struct Case {
        std::vector<std::string> words;
        std::string query;
    };
    const Case cases[] = {
        // The phone's common prefix is left out; its rare digits are one phrase, up to the first
        // trigram that names a handful of texts, where counting stops.
        {{"1711004321"}, "\"00432\""},
        // The address's common name part and domain are left out.
        {{"member4321@example.org"}, "\"er432\""},
        // Every trigram of "1711" and "example" is in thousands of texts: the words as asked.
        {{"1711"}, "\"1711\""},
        {{"example.org"}, "\"example.org\""},
        // A rare domain: counting stops at the first trigram that names a handful of texts.
        {{"@gmail.com"}, "\"@gm\""},
        {{"farida.yasmin17@gmail.com"}, "\"far\""},
        // Of two words, the one held by thousands is left out; a word of four characters is
        // asked for whole.
        {{"member", "4321"}, "\"4321\""},
        // Characters of any script, counted as characters; a quote doubled inside its phrase.
        {{"রহিম"}, "\"রহিম\""},
        {{"রহিম উদ্দিন"}, "\"রহি\""},
        {{"\"hello\""}, "\"\"\"he\""},
        {{"nothing"}, "\"not\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.front());
        const std::string query = narrowedTrigramQuery(db, MemberTrigramIndex::OneField, c.words);
        EXPECT_EQ(query, c.query);
        if (c.words.size() == 1) {
            const std::string& needle = c.words.front();
            EXPECT_EQ(found(query, needle), holding(needle));
            EXPECT_EQ(found(query, needle), found(members::trigramPhrasesQuery(c.words), needle));
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
