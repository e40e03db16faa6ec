#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/catalogue_queries_seed.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::CollectionListFilter;

class HoldingSearchTextTest : public CatalogueQueryTest {
protected:
    Json itemBy(const std::string& title, const std::string& author, const std::vector<std::string>& libraries,
                Json rows = Json::array()) {
        Json body = payload(title, libraries, std::move(rows));
        body["dataFields"]["basic"]["author"] = author;
        return create(std::move(body));
    }

    static CollectionListFilter allFields(const std::string& term, const std::string& match = "contains") {
        CollectionListFilter filter;
        filter.search = term;
        filter.searchField = "all";
        filter.searchMatch = match;
        return filter;
    }

    // Each filter's titles (first page and a page from the second row) and count.
    std::vector<std::string> answers(const std::vector<CollectionListFilter>& filters) {
        std::vector<std::string> result;
        for (const auto& filter : filters) {
            std::string line;
            for (const auto& title : titles(page(filter))) line += title + "|";
            collection::CollectionItemPageRequest request;
            request.tenantId = kTenant;
            request.limit = 2;
            request.offset = 1;
            request.filter = filter;
            line += " offset:";
            for (const auto& title : titles(collectionItems().itemList().getCollectionItemRows(request))) line += title + "|";
            result.push_back(line + " count:" + std::to_string(count(filter)));
        }
        return result;
    }

    void dropSearchText() {
        exec("DROP TABLE holding_search_fts");
        exec("DROP TABLE holding_search_text");
    }

    // Every holding's text, by holding.
    std::vector<std::string> searchTexts() {
        std::vector<std::string> texts;
        store().withConnection([&](sqlite::Connection& db) {
            for (const auto& text :
                 db.query("SELECT library_catalog_id || ':' || COALESCE(body, '') FROM holding_search_text ORDER BY "
                          "library_catalog_id")) {
                texts.push_back(text.begin().value().get<std::string>());
            }
        });
        return texts;
    }

    // The text as the triggers left it must equal a rebuild from scratch, its index must match it,
    // and no bulk write may leave its deferral behind.
    void expectTextOfAFreshRebuild() {
        const auto kept = searchTexts();
        store().withConnection([](sqlite::Connection& db) {
            db.execute("INSERT INTO holding_search_fts (holding_search_fts) VALUES ('integrity-check')");
        });
        EXPECT_EQ(countWhere("SELECT COUNT(*) FROM holding_search_deferral"), 0);
        EXPECT_EQ(countWhere("SELECT COUNT(*) FROM holding_search_pending"), 0);
        dropSearchText();
        store().withConnection([](sqlite::Connection& db) { collection::ensureHoldingSearchText(db); });
        EXPECT_EQ(searchTexts(), kept);
    }
};

TEST_F(HoldingSearchTextTest, AllFieldsSearchAnswersAsTheFullScanDoes) {
    itemBy("Alpha", "Zoë Quill", {"L1"});
    itemBy("Beta", "Frank Herbert", {"L2"}, Json::array({copyRow("XQ-991")}));
    itemBy("Gamma", "Frank Herbert", {"L2"});
    itemBy("Growth 50% faster", "Frank Herbert", {"L2"});
    itemBy("Growth 505 faster", "Frank Herbert", {"L2"});
    itemBy("A_1 notes", "Frank Herbert", {"L2"});
    itemBy("AB1 notes", "Frank Herbert", {"L2"});
    itemBy("ÉCOLE des femmes", "ÉMILE ZOLA", {"L2"});
    itemBy("Say \"hi\" twice", "Frank Herbert", {"L2"});
    const Json gone = itemBy("Deleted gem", "Frank Herbert", {"L2"});
    exec("UPDATE library_catalogs SET deleted_at = '2026-02-01T00:00:00Z' WHERE id = ?", {gone["id"].get<std::string>()});

    const std::vector<CollectionListFilter> filters{
        allFields("quill"),           // only in an author
        allFields("ZOË"),             // non-ASCII, folded by the term alone
        allFields("émile"),           // an upper-case non-ASCII letter in the data: no match in either shape
        allFields("école"),
        allFields("xq-99"),           // only in a copy identifier
        allFields("xq-991", "exact"), // identifier, exact
        allFields("mai"),             // only in the library name
        allFields("main", "starts"),
        allFields("gem"),             // a deleted holding
        allFields("50%"),             // LIKE wildcards taken literally
        allFields("a_1"),
        allFields("\"hi\""),          // the phrase quoting
        allFields("zo"),              // too short for the index
        allFields("al"),
        allFields("growth", "starts"),
        allFields("herbert"),
        allFields("nothing here"),
    };
    const auto indexed = answers(filters);
    EXPECT_EQ(indexed[0], "Alpha| offset: count:1");
    EXPECT_EQ(indexed[1], "Alpha| offset: count:1");
    EXPECT_EQ(indexed[4], "Beta| offset: count:1");
    EXPECT_EQ(indexed[6], "Alpha| offset: count:1");
    EXPECT_EQ(indexed[8], " offset: count:0");
    EXPECT_EQ(indexed[9], "Growth 50% faster| offset: count:1");

    // Without the index every search tests each holding in list order.
    dropSearchText();
    EXPECT_EQ(answers(filters), indexed);

    // Made again on existing holdings, the index is filled once and answers the same.
    store().withConnection([](sqlite::Connection& db) { collection::ensureHoldingSearchText(db); });
    EXPECT_EQ(answers(filters), indexed);
}

TEST_F(HoldingSearchTextTest, TextFollowsWritesToEverySource) {
    const Json item = itemBy("Plain", "Frank Herbert", {"L1"}, Json::array({copyRow("ACC-1")}));
    const std::string id = item["id"].get<std::string>();
    const auto found = [&](const std::string& term) { return count(allFields(term)); };

    exec("UPDATE catalogs SET subtitle = 'Hidden depths' WHERE id = (SELECT catalog_id FROM library_catalogs "
         "WHERE id = ?)",
         {id});
    EXPECT_EQ(found("hidden dep"), 1);
    exec("UPDATE copy_identifiers SET value = 'RENAMED-7' WHERE library_catalog_id = ?", {id});
    EXPECT_EQ(found("named-7"), 1);
    exec("UPDATE copy_search_index SET search_text = 'kept words' WHERE library_catalog_id = ?", {id});
    EXPECT_EQ(found("pt wor"), 1);
    exec("INSERT INTO catalog_contributors (id, catalog_id, name, role) SELECT 'CC-9', catalog_id, 'Ursula Vance', "
         "'author' FROM library_catalogs WHERE id = ?",
         {id});
    exec("UPDATE library_catalogs SET local_metadata_json = json_remove(local_metadata_json, "
         "'$.dataFields.basic.author') WHERE id = ?",
         {id});
    EXPECT_EQ(found("ursula"), 1);

    exec("DELETE FROM library_catalogs WHERE id = ?", {id});
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM holding_search_text WHERE library_catalog_id = ?", {id}), 0);
}

TEST_F(HoldingSearchTextTest, BulkWritesLeaveTheTextOfAFreshRebuild) {
    // Many copies in one holding, copies in two libraries, an item without copies.
    const Json large = itemBy("Large", "Frank Herbert", {"L1"}, copyRows(60, "LRG-"));
    Json split = Json::array({copyRow("SPL-1", "L1"), copyRow("SPL-2", "L2"), copyRow("SPL-3", "L2")});
    itemBy("Split", "Ursula Vance", {"L1", "L2"}, std::move(split));
    itemBy("Bare", "Frank Herbert", {"L2"});
    EXPECT_EQ(count(allFields("lrg-59")), 1);
    EXPECT_EQ(count(allFields("spl-3")), 1);

    // A creation that is refused (an accession number another copy holds) leaves nothing deferred.
    EXPECT_THROW(itemBy("Refused", "Frank Herbert", {"L1"}, Json::array({copyRow("NEW-1"), copyRow("LRG-7")})),
                 std::exception);
    EXPECT_EQ(count(allFields("new-1")), 0);

    // Single edits after a bulk write still rebuild their holding at once.
    exec("UPDATE copy_identifiers SET value = 'RENAMED-7' WHERE library_catalog_id = ? AND value = 'LRG-7'",
         {large["id"].get<std::string>()});
    EXPECT_EQ(count(allFields("named-7")), 1);
    expectTextOfAFreshRebuild();
}

TEST_F(HoldingSearchTextTest, AnEnclosingBulkWriteRebuildsOnceAtItsEnd) {
    const Json item = itemBy("Plain", "Frank Herbert", {"L1"}, Json::array({copyRow("ACC-1")}));
    const std::string id = item["id"].get<std::string>();
    inTransaction([&](sqlite::Connection& db) {
        collection::HoldingSearchTextDeferral outer(db);
        // A creation inside another deferral leaves the rebuild to the outer one.
        itemBy("Inner", "Frank Herbert", {"L2"}, copyRows(3, "INN-"));
        db.execute("UPDATE copy_identifiers SET value = 'DEFERRED-1' WHERE library_catalog_id = ?", {id});
        EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM holding_search_pending")->toJson().get<long long>(), 2);
        outer.finish();
    });
    EXPECT_EQ(count(allFields("deferred-1")), 1);
    EXPECT_EQ(count(allFields("inn-3")), 1);
    expectTextOfAFreshRebuild();

    // Outside a transaction there is nothing to defer to: each write rebuilds as it goes.
    store().withConnection([&](sqlite::Connection& db) {
        collection::HoldingSearchTextDeferral none(db);
        db.execute("UPDATE copy_identifiers SET value = 'AT-ONCE-1' WHERE library_catalog_id = ?", {id});
        EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM holding_search_deferral")->toJson().get<long long>(), 0);
    });
    EXPECT_EQ(count(allFields("at-once-1")), 1);
}

TEST(HoldingSearchPhraseTest, QuotesTheTermAndRefusesShortOnes) {
    EXPECT_EQ(collection::holdingSearchPhrase("ab"), std::nullopt);
    EXPECT_EQ(collection::holdingSearchPhrase("zë"), std::nullopt);  // three bytes, two characters
    EXPECT_EQ(collection::holdingSearchPhrase("a\"b"), std::optional<std::string>("\"a\"\"b\""));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
