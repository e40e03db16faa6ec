#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/catalogue_queries_seed.h"
#include "core/database/sqlite/modules/collection_items/bulk_refresh.h"
#include "core/database/sqlite/modules/collection_items/catalog_search_text.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"
#include "core/database/sqlite/modules/collection_items/catalog_record_update.h"
#include "core/database/sqlite/modules/collection_items/collection_import_job_records.h"
#include "core/database/sqlite/modules/collection_items/item_batch_deletion.h"
#include "core/database/sqlite/modules/collection_items/search_text_idle_merges.h"
#include "core/database/sqlite/sqlite_text_index.h"
#include "core/database/sqlite/text_index_merge_pause.h"
#include "core/database/sqlite/text_index_merge_steps.h"
#include "core/database/sqlite/text_index_structure.h"
#include "core/database/sqlite/scoped_catalog_sql.h"
#include "core/utils/text.h"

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

    // answers() with each filter's item ids (the first 100 and a page of 2 from the second) added.
    std::vector<std::string> answersWithIds(const std::vector<CollectionListFilter>& filters) {
        auto result = answers(filters);
        for (std::size_t i = 0; i < filters.size(); ++i) {
            auto& list = collectionItems().itemList();
            result[i] += " ids:";
            for (const auto& id : list.getCollectionItemIds(kTenant, filters[i], 100, 0)) result[i] += id + "|";
            result[i] += " from 1:";
            for (const auto& id : list.getCollectionItemIds(kTenant, filters[i], 2, 1)) result[i] += id + "|";
        }
        return result;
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

TEST_F(HoldingSearchTextTest, LibraryListsAndItemIdsAnswerAsTheFullScanDoes) {
    // Records held by one library show in the other's list as virtual rows, matched on the record's
    // own text; a holding can show a title of its own; a record can be held by no library at all.
    itemBy("Alpha", "Zoë Quill", {"L1"});
    const Json own = itemBy("Record Title", "Frank Herbert", {"L1"}, Json::array({copyRow("XQ-991")}));
    exec("UPDATE library_catalogs SET local_metadata_json = json_set(local_metadata_json, "
         "'$.dataFields.basic.title', 'Shelf Name') WHERE id = ?",
         {own["id"].get<std::string>()});
    itemBy("Gamma 50% off", "Ursula Vance", {"L2"});
    itemBy("Both Places", "Frank Herbert", {"L1", "L2"});
    exec("INSERT INTO catalogs (id, catalog_uuid, primary_title, subtitle, publisher_name, isbn_13, created_at, "
         "updated_at) VALUES ('cat-unheld', 'cat-unheld', 'Zebra Unheld', 'Stripes', 'Savanna Press', "
         "'9780000000017', '2026-01-01', '2026-01-01')");
    exec("INSERT INTO catalog_contributors (id, catalog_id, name, role) VALUES ('cc-unheld', 'cat-unheld', "
         "'Odile Marsh', 'author')");
    exec("INSERT INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, created_at, updated_at) "
         "VALUES ('tc-unheld', 'tc-unheld', ?, 'cat-unheld', '2026-01-01', '2026-01-01')",
         {kTenant});

    std::vector<CollectionListFilter> filters;
    for (const std::string library : {"L1", "L2"}) {
        for (const auto& [term, match] : std::vector<std::pair<std::string, std::string>>{
                 {"quill", "contains"},       // an author of a held or virtual row
                 {"zebra", "contains"},       // a record no library holds
                 {"odile", "contains"},       // its contributor
                 {"savanna", "contains"},     // its publisher
                 {"0000000017", "contains"},  // its ISBN
                 {"record tit", "contains"},  // the record's title, which one holding shows otherwise
                 {"shelf name", "contains"},  // that holding's own title
                 {"xq-99", "contains"},       // a copy identifier
                 {"50%", "contains"},         // LIKE wildcards taken literally
                 {"main", "contains"},        // the library's own name: every row
                 {"bran", "starts"},
                 {"both places", "exact"},
                 {"al", "contains"},          // too short for the indexes
                 {"nothing here", "contains"},
             }) {
            CollectionListFilter filter = allFields(term, match);
            filter.libraryId = library;
            filters.push_back(filter);
        }
    }
    filters.push_back(allFields("herbert"));  // every library, for the item ids
    filters.push_back(allFields("zebra"));
    const auto indexed = answersWithIds(filters);
    EXPECT_EQ(indexed[1].substr(0, indexed[1].find(" offset:")), "Zebra Unheld|");
    EXPECT_EQ(indexed[15].substr(0, indexed[15].find(" offset:")), "Zebra Unheld|");
    EXPECT_EQ(indexed[19].substr(0, indexed[19].find(" offset:")), "Record Title|");  // virtual in L2
    EXPECT_NE(indexed[9].find("count:5"), std::string::npos) << indexed[9];

    // Without the indexes every search tests each row of the library in list order.
    dropSearchText();
    exec("DROP TABLE catalog_search_fts");
    exec("DROP TABLE catalog_search_text");
    EXPECT_EQ(answersWithIds(filters), indexed);

    // Made again on existing rows, both are filled once and answer the same.
    store().withConnection([](sqlite::Connection& db) {
        collection::ensureHoldingSearchText(db);
        collection::ensureCatalogSearchText(db);
    });
    EXPECT_EQ(answersWithIds(filters), indexed);
}

TEST_F(HoldingSearchTextTest, RecordTextFollowsItsRecordAndContributors) {
    const Json item = itemBy("Plain", "Frank Herbert", {"L1"});
    const std::string catalogId =
        row("SELECT catalog_id FROM library_catalogs WHERE id = ?", {item["id"].get<std::string>()})
            ->at("catalog_id")
            .get<std::string>();
    const auto text = [&] {
        const auto found = row("SELECT body FROM catalog_search_text WHERE catalog_id = ?", {catalogId});
        return found ? found->at("body").get<std::string>() : std::string("<none>");
    };
    exec("UPDATE catalogs SET subtitle = 'Hidden depths', isbn_10 = '0306406152' WHERE id = ?", {catalogId});
    exec("INSERT INTO catalog_contributors (id, catalog_id, name, role) VALUES ('CC-9', ?, 'Ursula Vance', "
         "'editor')",
         {catalogId});
    EXPECT_NE(text().find("Hidden depths"), std::string::npos);
    EXPECT_NE(text().find("0306406152"), std::string::npos);
    EXPECT_NE(text().find("Ursula Vance"), std::string::npos);
    exec("UPDATE catalog_contributors SET name = 'Ursula Vale' WHERE id = 'CC-9'");
    EXPECT_EQ(text().find("Ursula Vance"), std::string::npos);
    EXPECT_NE(text().find("Ursula Vale"), std::string::npos);
    exec("DELETE FROM catalog_contributors WHERE id = 'CC-9'");
    EXPECT_EQ(text().find("Ursula"), std::string::npos);

    // A record given a new id takes its text along; a deleted record leaves none.
    exec("PRAGMA foreign_keys = OFF");
    exec("UPDATE catalogs SET id = 'renamed-record' WHERE id = ?", {catalogId});
    EXPECT_EQ(text(), "<none>");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM catalog_search_text WHERE catalog_id = 'renamed-record'"), 1);
    exec("DELETE FROM catalogs WHERE id = 'renamed-record'");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM catalog_search_text WHERE catalog_id = 'renamed-record'"), 0);
    store().withConnection([](sqlite::Connection& db) {
        db.execute("INSERT INTO catalog_search_fts (catalog_search_fts) VALUES ('integrity-check')");
    });
}

TEST_F(HoldingSearchTextTest, ABulkWriteOfRecordsWritesEachRecordsTextOnceAtItsEnd) {
    const auto text = [&](const std::string& id) {
        const auto found = row("SELECT body FROM catalog_search_text WHERE catalog_id = ?", {id});
        return found ? found->at("body").get<std::string>() : std::string("<none>");
    };
    const auto segments = [&] { return countWhere("SELECT COUNT(DISTINCT segid) FROM catalog_search_fts_idx"); };
    exec("INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) VALUES ('REC-0', 'REC-0', "
         "'Kept record', '2026-01-01', '2026-01-01')");
    const auto before = segments();
    inTransaction([&](sqlite::Connection& db) {
        collection::CatalogSearchTextDeferral outer(db);
        collection::CatalogSearchTextDeferral inner(db);
        for (int i = 1; i <= 20; ++i) {
            const std::string id = "REC-" + std::to_string(i);
            db.execute("INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) VALUES (?, ?, ?, "
                       "'2026-01-01', '2026-01-01')",
                       {id, id, "Bulk record " + std::to_string(i)});
            db.execute("INSERT INTO catalog_contributors (id, catalog_id, name, role) VALUES (?, ?, ?, 'author')",
                       {"CC-" + id, id, "Writer " + std::to_string(i)});
        }
        db.execute("UPDATE catalog_contributors SET name = 'Renamed writer' WHERE id = 'CC-REC-20'");
        // The inner scope leaves the rewrite to the outer one.
        inner.finish();
        EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM catalog_search_pending")->toJson().get<long long>(), 20);
        outer.finish();
    });
    EXPECT_EQ(text("REC-7"), "Bulk record 7\nWriter 7");
    EXPECT_EQ(text("REC-20"), "Bulk record 20\nRenamed writer");
    EXPECT_EQ(text("REC-0"), "Kept record");
    // Twenty records, each rewritten once, make one segment: not one for each contributor.
    EXPECT_LE(segments(), before + 1);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM catalog_search_deferral"), 0);

    // Single edits after it still rewrite their record at once.
    exec("UPDATE catalogs SET subtitle = 'At once' WHERE id = 'REC-7'");
    EXPECT_EQ(text("REC-7"), "Bulk record 7\nAt once\nWriter 7");

    // A store whose triggers rewrite every row gets the deferring ones, its text kept as it is.
    exec("DROP TRIGGER catalog_search_text_author_insert");
    exec("CREATE TRIGGER catalog_search_text_author_insert AFTER INSERT ON catalog_contributors BEGIN "
         "UPDATE catalog_search_text SET body = body WHERE catalog_id = NEW.catalog_id; END");
    exec("UPDATE catalog_search_text SET body = 'kept as it is' WHERE catalog_id = 'REC-0'");
    store().withConnection([](sqlite::Connection& db) { collection::ensureCatalogSearchText(db); });
    EXPECT_EQ(text("REC-0"), "kept as it is");
    EXPECT_NE(row("SELECT sql FROM sqlite_master WHERE name = 'catalog_search_text_author_insert'")
                  ->at("sql")
                  .get<std::string>()
                  .find("catalog_search_pending"),
              std::string::npos);
    store().withConnection([](sqlite::Connection& db) {
        db.execute("INSERT INTO catalog_search_fts (catalog_search_fts) VALUES ('integrity-check')");
    });
}

// A bulk rewrite of most records is written in one pass and leaves the records' index in one
// segment, its settings as they were; a rewrite of a few of many keeps the index's own merging.
TEST_F(HoldingSearchTextTest, ABulkRewriteOfMostRecordsLeavesTheIndexInOneSegment) {
    const auto segments = [&] { return countWhere("SELECT COUNT(DISTINCT segid) FROM catalog_search_fts_idx"); };
    // The engine's own values where the config table names none.
    const auto settings = [&] {
        return countWhere("SELECT COALESCE((SELECT v FROM catalog_search_fts_config WHERE k = 'hashsize'), 1048576) * 10 "
                          "+ COALESCE((SELECT v FROM catalog_search_fts_config WHERE k = 'automerge'), 4)");
    };
    const auto found = [&](const std::string& phrase) {
        return countWhere("SELECT COUNT(*) FROM catalog_search_fts WHERE catalog_search_fts MATCH ?", {phrase});
    };
    // Records written one at a time, each committed on its own, add a segment each.
    for (int i = 1; i <= 6; ++i) {
        const std::string id = "REC-" + std::to_string(i);
        exec("INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) VALUES (?, ?, ?, "
             "'2026-01-01', '2026-01-01')",
             {id, id, "Single record " + std::to_string(i)});
    }
    ASSERT_GE(segments(), 2);
    const auto usual = settings();
    const auto bulk = [&](const std::string& condition) {
        inTransaction([&](sqlite::Connection& db) {
            collection::CatalogSearchTextDeferral deferral(db);
            db.execute("UPDATE catalogs SET subtitle = 'Bulk pass' WHERE " + condition);
            deferral.finish();
        });
    };
    const auto before = segments();
    bulk("id = 'REC-1'");
    EXPECT_GE(segments(), before);
    EXPECT_EQ(found("\"bulk pass\""), 1);

    bulk("1");
    EXPECT_EQ(segments(), 1);
    EXPECT_EQ(settings(), usual);
    EXPECT_EQ(found("\"bulk pass\""), countWhere("SELECT COUNT(*) FROM catalogs"));
    EXPECT_EQ(found("\"single record 4\""), 1);
    store().withConnection([](sqlite::Connection& db) {
        db.execute("INSERT INTO catalog_search_fts (catalog_search_fts) VALUES ('integrity-check')");
    });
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

TEST_F(HoldingSearchTextTest, ABulkRebuildOfMostHoldingsLeavesTheIndexInOneSegment) {
    for (const auto* title : {"Dune", "Emma", "Ivanhoe", "Kim"}) {
        itemBy(title, "Frank Herbert", {"L1"}, Json::array({copyRow(std::string("ACC-") + title)}));
    }
    const auto segments = [&] { return countWhere("SELECT COUNT(DISTINCT segid) FROM holding_search_fts_idx"); };
    // Single edits, each committed on its own, add a segment each.
    for (const auto* title : {"Dune", "Emma", "Ivanhoe"}) {
        exec("UPDATE catalogs SET subtitle = 'Edited ' || primary_title WHERE primary_title = ?", {title});
    }
    ASSERT_GE(segments(), 2);
    const auto before = segments();

    const auto bulk = [&](const std::string& condition) {
        inTransaction([&](sqlite::Connection& db) {
            collection::HoldingSearchTextDeferral deferral(db);
            db.execute("UPDATE copy_search_index SET search_text = COALESCE(search_text, '') || ' bulk pass' WHERE " +
                       condition);
            deferral.finish();
        });
    };
    // One holding of four: its text is rebuilt, the index is left as it is.
    bulk("library_catalog_id = (SELECT lc.id FROM library_catalogs lc JOIN catalogs c ON c.id = lc.catalog_id "
         "WHERE c.primary_title = 'Kim')");
    EXPECT_GE(segments(), before);
    EXPECT_EQ(count(allFields("bulk pass")), 1);

    bulk("1");
    EXPECT_EQ(segments(), 1);
    EXPECT_EQ(count(allFields("bulk pass")), 4);
    EXPECT_EQ(count(allFields("edited iva")), 1);
    EXPECT_EQ(count(allFields("acc-emma")), 1);
    expectTextOfAFreshRebuild();
}

// A rebuild of most but not all holdings is a whole fill: it reads every holding yet rewrites only
// the noted ones, and the one left out keeps its text, once.
TEST_F(HoldingSearchTextTest, AWholeRebuildOfMostHoldingsRewritesOnlyTheNotedOnes) {
    for (const auto* title : {"Dune", "Emma", "Ivanhoe", "Kim"}) {
        itemBy(title, "Frank Herbert", {"L1"}, Json::array({copyRow(std::string("ACC-") + title)}));
    }
    const std::string kim =
        "(SELECT lc.id FROM library_catalogs lc JOIN catalogs c ON c.id = lc.catalog_id WHERE c.primary_title = 'Kim')";
    const auto textOfKim = [&] {
        return row("SELECT body FROM holding_search_text WHERE library_catalog_id = " + kim)->at("body").get<std::string>();
    };
    const auto kept = textOfKim();
    inTransaction([&](sqlite::Connection& db) {
        collection::HoldingSearchTextDeferral deferral(db);
        db.execute("UPDATE copy_search_index SET search_text = COALESCE(search_text, '') || ' bulk pass' WHERE "
                   "library_catalog_id <> " + kim);
        deferral.finish();
    });
    EXPECT_EQ(count(allFields("bulk pass")), 3);
    EXPECT_EQ(count(allFields("acc-kim")), 1);
    EXPECT_EQ(textOfKim(), kept);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM holding_search_text"), countWhere("SELECT COUNT(*) FROM library_catalogs"));
    expectTextOfAFreshRebuild();
}

// Holdings whose values repeat in their search index row and holdings whose values do not: Bengali
// and Arabic titles and names, a holding in two libraries with copies in both, one without copies,
// a subtitle that differs from the row's text only by case, a name found nowhere else, a deleted one.
class HoldingSearchTextValues : public HoldingSearchTextTest {
protected:
    void seedAwkwardHoldings() {
        itemBy("বাংলা সাহিত্যের ইতিহাস", "রবীন্দ্রনাথ ঠাকুর", {"L1"}, Json::array({copyRow("বাং-1")}));
        itemBy("تاريخ المكتبات العربية", "ابن خلدون", {"L2"}, Json::array({copyRow("AR-7"), copyRow("AR-8")}));
        itemBy("Split", "Ursula Vance", {"L1", "L2"},
               Json::array({copyRow("SPL-1", "L1"), copyRow("SPL-2", "L2"), copyRow("SPL-3", "L2")}));
        itemBy("Bare", "Frank Herbert", {"L2"});
        const Json cased = itemBy("Cased", "Frank Herbert", {"L1"}, Json::array({copyRow("CAS-1")}));
        exec("UPDATE catalogs SET subtitle = 'MIXED Case' WHERE id = (SELECT catalog_id FROM library_catalogs WHERE "
             "id = ?)",
             {cased["id"].get<std::string>()});
        exec("UPDATE copy_search_index SET search_text = search_text || ' mixed case' WHERE library_catalog_id = ?",
             {cased["id"].get<std::string>()});
        exec("INSERT INTO catalog_contributors (id, catalog_id, name, role) SELECT 'CC-only', catalog_id, "
             "'Wilhelmina Only', 'editor' FROM library_catalogs WHERE id = ?",
             {cased["id"].get<std::string>()});
        const Json gone = itemBy("Deleted gem", "Frank Herbert", {"L2"}, Json::array({copyRow("GEM-1")}));
        exec("UPDATE library_catalogs SET deleted_at = '2026-02-01T00:00:00Z' WHERE id = ?",
             {gone["id"].get<std::string>()});
    }

    struct HoldingValues {
        std::string body;
        std::string searchText;
        std::vector<std::string> values;
    };

    // Each holding's text, its index row's search text and every value the list search compares.
    std::map<std::string, HoldingValues> holdingValues() {
        std::map<std::string, HoldingValues> result;
        store().withConnection([&](sqlite::Connection& db) {
            const auto text = [](const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); };
            for (const auto& row : db.query(
                     "SELECT lc.id, t.body, i.search_text, i.copy_identifier_text, " + ScopedCatalogSql::title() +
                     " AS title, " + ScopedCatalogSql::subtitle() + " AS subtitle, " + ScopedCatalogSql::publisher() +
                     " AS publisher, " + ScopedCatalogSql::isbn10() + " AS isbn10, " + ScopedCatalogSql::isbn13() +
                     " AS isbn13, CASE WHEN json_valid(lc.local_metadata_json) THEN json_extract(lc.local_metadata_json, "
                     "'$.dataFields.basic.author') END AS author FROM library_catalogs lc LEFT JOIN catalogs c ON c.id = "
                     "lc.catalog_id LEFT JOIN copy_search_index i ON i.library_catalog_id = lc.id JOIN "
                     "holding_search_text t ON t.library_catalog_id = lc.id")) {
                const std::string id = text(row["id"]);
                auto& holding = result[id];
                holding.body = text(row["body"]);
                holding.searchText = text(row["search_text"]);
                for (const char* column : {"search_text", "copy_identifier_text", "title", "subtitle", "publisher",
                                           "isbn10", "isbn13", "author"}) {
                    holding.values.push_back(text(row[column]));
                }
                for (const auto& name : db.query("SELECT name FROM catalog_contributors WHERE catalog_id = (SELECT "
                                                 "catalog_id FROM library_catalogs WHERE id = ?)",
                                                 {id})) {
                    holding.values.push_back(text(name["name"]));
                }
                for (const auto& value :
                     db.query("SELECT value FROM copy_identifiers WHERE library_catalog_id = ?", {id})) {
                    holding.values.push_back(text(value["value"]));
                }
            }
        });
        return result;
    }
};

TEST_F(HoldingSearchTextValues, TheTextHoldsEveryComparedValueAndNothingItsIndexRowRepeats) {
    seedAwkwardHoldings();
    const auto check = [&](const std::string& when) {
        const auto holdings = holdingValues();
        ASSERT_EQ(holdings.size(), 7u) << when;  // "Split" is held twice
        for (const auto& [id, holding] : holdings) {
            for (const auto& value : holding.values) {
                EXPECT_NE(holding.body.find(value), std::string::npos) << when << " " << id << ": " << value;
            }
            // The index row's text comes last (a deleted holding loses its row in a bulk refresh);
            // no other line repeats a part of it.
            const auto lines = split(holding.body, '\n');
            ASSERT_FALSE(lines.empty()) << id;
            if (!holding.searchText.empty()) EXPECT_EQ(lines.back(), holding.searchText) << when << " " << id;
            for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
                EXPECT_EQ(holding.searchText.find(lines[i]), std::string::npos)
                    << when << " " << id << ": a repeated line " << lines[i];
            }
        }
    };
    check("as written");
    // The bulk refresh writes other index rows (every copy's texts with repeats) and notes its
    // holdings itself: their text follows the new rows.
    inTransaction([&](sqlite::Connection& db) {
        std::vector<std::string> ids;
        for (const auto& row : db.query("SELECT id FROM library_catalogs")) ids.push_back(row["id"].get<std::string>());
        collection::refreshLegacyMigrationCollectionDerivedData(db, ids);
    });
    check("after a bulk refresh");
    expectTextOfAFreshRebuild();
    check("rebuilt");
}

TEST_F(HoldingSearchTextValues, SearchesAnswerAsTheFullScanDoes) {
    seedAwkwardHoldings();
    const std::vector<CollectionListFilter> filters{
        allFields("সাহিত্য"), allFields("ঠাকুর"), allFields("বাং-1"), allFields("المكتبات"), allFields("خلدون"),
        allFields("ar-8"),    allFields("spl-2"), allFields("vance"), allFields("mixed"),   allFields("MIXED case"),
        allFields("wilhelmina"), allFields("bare"), allFields("gem"),  allFields("herbert"), allFields("l2 spl"),
    };
    const auto indexed = answersWithIds(filters);
    EXPECT_EQ(indexed[0].substr(0, indexed[0].find(" offset")), "বাংলা সাহিত্যের ইতিহাস|");
    EXPECT_EQ(indexed[3].substr(0, indexed[3].find(" offset")), "تاريخ المكتبات العربية|");
    EXPECT_EQ(indexed[8].substr(0, indexed[8].find(" offset")), "Cased|");
    dropSearchText();
    EXPECT_EQ(answersWithIds(filters), indexed);
}

// The rebuild at a bulk write's end works each value out once, in statements over ranges of the
// holdings; its text must be the one the triggers write, whatever the holding's values: overrides
// blank, null, numeric or not an object, values its index row holds or a holding without that row.
TEST_F(HoldingSearchTextValues, ARebuildWritesTheTextTheTriggersWrite) {
    seedAwkwardHoldings();
    const auto holding = [&](const std::string& title) {
        return itemBy(title, "Frank Herbert", {"L1"}, Json::array({copyRow("ACC-" + title)}))["id"].get<std::string>();
    };
    const auto setOverrides = [&](const std::string& id, const std::string& json) {
        exec("UPDATE library_catalogs SET local_metadata_json = ? WHERE id = ?", {json, id});
    };
    setOverrides(holding("Blank"),
                 R"({"dataFields":{"basic":{"title":"","subtitle":null,"publisher":"  ","author":""}}})");
    setOverrides(holding("Numeric"), R"({"dataFields":{"basic":{"isbn13":9780306406157,"isbn10":true}}})");
    setOverrides(holding("Listed"), R"(["not", "an", "object"])");
    const auto shared = holding("Shared");
    setOverrides(shared, R"({"dataFields":{"basic":{"title":"Shared","publisher":"ACC-Shared"}}})");
    exec("UPDATE catalogs SET subtitle = 'Shared', publisher_name = 'Shared' WHERE id = (SELECT catalog_id FROM "
         "library_catalogs WHERE id = ?)",
         {shared});
    const auto unindexed = holding("Unindexed");
    exec("DELETE FROM copy_search_index WHERE library_catalog_id = ?", {unindexed});

    // The triggers' form, as a first fill writes it.
    dropSearchText();
    store().withConnection([](sqlite::Connection& db) { collection::ensureHoldingSearchText(db); });
    const auto written = searchTexts();
    ASSERT_EQ(written.size(), 12u);

    const auto rebuild = [&](const std::string& noted, std::size_t perStatement) {
        inTransaction([&](sqlite::Connection& db) {
            db.execute("INSERT INTO holding_search_deferral (id) VALUES (1)");
            std::vector<std::string> ids;
            for (const auto& row : db.query("SELECT id FROM library_catalogs WHERE " + noted)) {
                ids.push_back(row["id"].get<std::string>());
            }
            collection::noteHoldingsForSearchText(db, ids);
            collection::rebuildNotedHoldingSearchText(db, perStatement);
        });
        return searchTexts();
    };
    for (const std::size_t perStatement : {1, 5, 100}) {
        EXPECT_EQ(rebuild("1", perStatement), written) << "every holding, " << perStatement << " a statement";
    }
    // One holding of many is rebuilt by its key.
    EXPECT_EQ(rebuild("id = '" + unindexed + "'", 1), written);
    expectTextOfAFreshRebuild();
}

TEST_F(HoldingSearchTextValues, TriggersOfAnEarlierFormAreMadeAgain) {
    seedAwkwardHoldings();
    const auto triggers = [&] {
        std::vector<std::string> sql;
        store().withConnection([&](sqlite::Connection& db) {
            for (const auto& row : db.query("SELECT name || ':' || sql AS text FROM sqlite_master WHERE type = "
                                            "'trigger' AND name LIKE 'holding_search_text_%' ORDER BY name")) {
                sql.push_back(row["text"].get<std::string>());
            }
        });
        return sql;
    };
    const auto current = triggers();
    ASSERT_EQ(current.size(), 14u);
    // The insert trigger of the index rows as made before it skipped a noted holding, which a bulk
    // write would run for every row.
    store().withConnection([&](sqlite::Connection& db) {
        auto sql = db.queryValue("SELECT sql FROM sqlite_master WHERE name = 'holding_search_text_index_insert'")
                       ->toJson()
                       .get<std::string>();
        const auto when = sql.find(" WHEN NOT EXISTS");
        ASSERT_NE(when, std::string::npos);
        sql.erase(when, sql.find(" BEGIN") - when);
        db.execute("DROP TRIGGER holding_search_text_index_insert");
        db.execute(sql);
    });
    EXPECT_NE(triggers(), current);
    store().withConnection([](sqlite::Connection& db) { collection::ensureHoldingSearchText(db); });
    EXPECT_EQ(triggers(), current);
    // Made again from what they are, the triggers stay.
    store().withConnection([](sqlite::Connection& db) { collection::ensureHoldingSearchText(db); });
    EXPECT_EQ(triggers(), current);
    expectTextOfAFreshRebuild();
}

TEST(HoldingSearchPhraseTest, QuotesTheTermAndRefusesShortOnes) {
    EXPECT_EQ(collection::holdingSearchPhrase("ab"), std::nullopt);
    EXPECT_EQ(collection::holdingSearchPhrase("zë"), std::nullopt);  // three bytes, two characters
    EXPECT_EQ(collection::holdingSearchPhrase("a\"b"), std::optional<std::string>("\"a\"\"b\""));
}


// Books typed in, edited and deleted one at a time each add a segment to both search indexes and
// merge none, and leave the indexes' settings as every other writer knows them; a word typed or
// edited in is found at once, a deleted book's words are not, and after the merges at idle (and
// after a full merge) every search answers the same.
TEST_F(HoldingSearchTextTest, BooksTypedInAreFoundAtOnceAndTheMergesAtIdleAnswerTheSame) {
    const auto segments = [&](const std::string& index) {
        return countWhere("SELECT COUNT(DISTINCT segid) FROM " + index + "_idx");
    };
    const auto automerge = [&](const std::string& index) {
        return store().withConnection(
            [&](sqlite::Connection& db) { return sqlite::textIndexSetting(db, index, "automerge", 4); });
    };
    std::vector<std::string> ids;
    for (int i = 1; i <= 18; ++i) {
        const long long holdings = segments("holding_search_fts");
        const long long records = segments("catalog_search_fts");
        const auto n = std::to_string(i);
        ids.push_back(itemBy("Typed title " + n, "Writer " + n, {"L1"}, Json::array({copyRow("TYPED-" + n)}))["id"]);
        // The first two books rewrite the records' text whole (a store of one record or none).
        if (i > 2) {
            EXPECT_EQ(segments("holding_search_fts"), holdings + 1) << i;
            EXPECT_EQ(segments("catalog_search_fts"), records + 1) << i;
        }
        EXPECT_EQ(automerge("holding_search_fts"), 4);
        EXPECT_EQ(automerge("catalog_search_fts"), 4);
        EXPECT_EQ(count(allFields("typed title " + n)), 1) << i;
        EXPECT_EQ(count(allFields("typed-" + n)), 1) << i;
    }
    const long long beforeEdits = segments("holding_search_fts");
    collection::ItemBatchDeletion(store(), collectionItems().schema()).batchDeleteCollectionItemRows(kTenant, {ids[2]});
    collection::CatalogRecordUpdate(store()).updateCollectionItemCatalogRow(
        kTenant, ids[4], {{"basic", {{"title", "Retitled"}, {"author", "Writer 5"}}}}, "book", std::string("Book"));
    // Nothing merged: each statement that goes back to a lower row adds a segment of its own.
    EXPECT_GT(segments("holding_search_fts"), beforeEdits);
    EXPECT_EQ(count(allFields("typed title 3")), 0);
    EXPECT_EQ(count(allFields("typed-3")), 0);
    EXPECT_EQ(count(allFields("retitled")), 1);

    const std::vector<CollectionListFilter> filters = {allFields("typed title 1"), allFields("writer 1"),
                                                       allFields("typed-1"), allFields("retitled"),
                                                       allFields("typed"), allFields("nowhere")};
    const auto unmerged = answersWithIds(filters);
    auto& merges = collectionItems().searchTextMerges();
    {
        // While an import's call merges with steps of its own, the pass at idle merges nothing.
        const auto inTransaction = [&](const std::function<void(sqlite::Connection&)>& work) {
            store().executeTransaction(work);
        };
        std::vector<std::unique_ptr<sqlite::TextIndexMergePause>> pauses;
        for (const char* index : collection::kImportMergePausedTextIndexes) {
            pauses.push_back(std::make_unique<sqlite::TextIndexMergePause>(inTransaction, index));
        }
        merges.mergeNow();
        EXPECT_EQ(merges.steps(), 0);
    }
    merges.mergeNow();
    EXPECT_GT(merges.steps(), 0);
    store().withConnection([&](sqlite::Connection& db) {
        for (const auto* index : {"holding_search_fts", "catalog_search_fts"}) {
            for (const auto& level : sqlite::readTextIndexStructure(db, index).levels) {
                EXPECT_LT(static_cast<long long>(level.segments.size()), 4) << index;
            }
        }
    });
    EXPECT_EQ(answersWithIds(filters), unmerged);
    store().withConnection([&](sqlite::Connection& db) {
        for (const auto* index : {"holding_search_fts", "catalog_search_fts"}) {
            sqlite::mergeTextIndexSegments(db, index);
            db.execute(std::string("INSERT INTO ") + index + " (" + index + ") VALUES ('integrity-check')");
        }
    });
    EXPECT_EQ(answersWithIds(filters), unmerged);
}

// A book's edit rewrites its holding's text once: the index gains one segment and the record
// index, whose text the edit leaves alone, none. What the screens read is what it was plus the new
// title: the copy, the copies' summary and the identifiers as they were, and the search finds the
// new title and no longer the one it replaced (the shared record keeps the title it came with).
TEST_F(HoldingSearchTextTest, AnEditRewritesItsHoldingsTextOnceAndLeavesTheRestAsItWas) {
    itemBy("Shelved first", "Writer A", {"L1"}, Json::array({copyRow("FIRST-1")}));
    itemBy("Shelved second", "Writer B", {"L1"}, Json::array({copyRow("SECOND-1")}));
    const std::string id = itemBy("First wording", "Writer C", {"L1"}, Json::array({copyRow("EDITED-1")}))["id"];
    const auto retitle = [&](const std::string& title) {
        collection::CatalogRecordUpdate(store()).updateCollectionItemCatalogRow(
            kTenant, id, {{"basic", {{"title", title}, {"author", "Writer C"}}}}, "book", std::string("Book"));
    };
    retitle("Middle wording");
    const auto segments = [&](const std::string& index) {
        return countWhere("SELECT COUNT(DISTINCT segid) FROM " + index + "_idx");
    };
    const auto rowOf = [&](const std::string& sql) {
        return store().withConnection([&](sqlite::Connection& db) { return *db.queryOne(sql, {id}); });
    };
    const auto without = [](Json row, std::initializer_list<const char*> changed) {
        for (const char* column : changed) row.erase(column);
        return row;
    };
    const auto retitled = [](std::string text) {
        for (auto at = text.find("Middle wording"); at != std::string::npos; at = text.find("Middle wording", at)) {
            text.replace(at, std::string("Middle wording").size(), "New wording");
        }
        return text;
    };
    const std::string holdingSql = "SELECT * FROM library_catalogs WHERE id = ?";
    const std::string recordSql =
        "SELECT tc.* FROM tenant_catalogs tc JOIN library_catalogs lc ON lc.tenant_catalog_id = tc.id WHERE lc.id = ?";
    const std::string copiesSql = "SELECT json_group_array(json_object('id', id, 'row', json_array(accession_number, "
                                  "barcode, shelf_location, status, copy_metadata_json, updated_at))) AS copies FROM "
                                  "copies WHERE library_catalog_id = ?";
    const std::string summarySql = "SELECT * FROM library_catalog_copy_summary WHERE library_catalog_id = ?";
    const std::string indexSql = "SELECT * FROM copy_search_index WHERE library_catalog_id = ?";
    const std::string textSql = "SELECT body FROM holding_search_text WHERE library_catalog_id = ?";
    const auto holding = rowOf(holdingSql), record = rowOf(recordSql), copies = rowOf(copiesSql);
    const auto summary = rowOf(summarySql), index = rowOf(indexSql), text = rowOf(textSql);
    const long long holdingSegments = segments("holding_search_fts");
    const long long recordSegments = segments("catalog_search_fts");

    retitle("New wording");

    EXPECT_EQ(segments("holding_search_fts"), holdingSegments + 1);
    EXPECT_EQ(segments("catalog_search_fts"), recordSegments);
    EXPECT_EQ(without(rowOf(holdingSql), {"local_metadata_json", "updated_at", "list_sort_title"}),
              without(holding, {"local_metadata_json", "updated_at", "list_sort_title"}));
    EXPECT_EQ(rowOf(holdingSql)["list_sort_title"], "New wording");
    EXPECT_EQ(without(rowOf(recordSql), {"local_metadata_json", "local_overrides_json", "updated_at"}),
              without(record, {"local_metadata_json", "local_overrides_json", "updated_at"}));
    EXPECT_EQ(rowOf(copiesSql), copies);
    EXPECT_EQ(without(rowOf(summarySql), {"refreshed_at", "updated_at"}), without(summary, {"refreshed_at", "updated_at"}));
    auto indexed = index;
    indexed["title_text"] = "New wording";
    indexed["search_text"] = retitled(index["search_text"].get<std::string>());
    EXPECT_EQ(without(rowOf(indexSql), {"refreshed_at", "updated_at"}), without(indexed, {"refreshed_at", "updated_at"}));
    EXPECT_EQ(rowOf(textSql)["body"], retitled(text["body"].get<std::string>()));

    EXPECT_EQ(count(allFields("new wording")), 1);
    EXPECT_EQ(count(allFields("middle wording")), 0);
    EXPECT_EQ(count(allFields("edited-1")), 1);
    EXPECT_EQ(count(allFields("shelved")), 2);
    expectTextOfAFreshRebuild();
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
