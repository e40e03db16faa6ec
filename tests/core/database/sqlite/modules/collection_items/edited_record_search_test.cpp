#include <algorithm>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/catalogue_queries_seed.h"
#include "core/database/sqlite/modules/collection_items/catalog_record_update.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/copy_batch_actions.h"
#include "core/database/sqlite/modules/collection_items/collection_import_jobs.h"
#include "core/database/sqlite/modules/collection_items/copy_search_index.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/migrations/schema_probe.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::CollectionListFilter;

// A book typed in for two libraries, then edited in the first: every search that finds books must
// answer for what each holding shows, the edited one by its new text only, the other library's
// (which keeps its own record) by the old.
class EditedRecordSearchTest : public CatalogueQueryTest {
protected:
    EditedRecordSearchTest() {
        Json body = payload("Dune Messiah", {"L1", "L2"}, Json::array({copyRow("A-1", "L1"), copyRow("B-1", "L2")}));
        auto& basic = body["dataFields"]["basic"];
        basic["isbn13"] = "9780441172696";
        basic["publisher"] = "Ace Books";
        basic["subject"] = "Desert planets";
        edited = create(body)["id"].get<std::string>();
        other = row("SELECT id FROM library_catalogs WHERE library_id = 'L2'")->at("id").get<std::string>();
        create(payload("Unrelated", {"L1"}, Json::array({copyRow("C-1", "L1")})));
    }

    void edit(const Json& basic) {
        collectionItems().recordUpdate().updateCollectionItemCatalogRow(kTenant, edited, {{"basic", basic}}, "book",
                                                                        std::string("Book"));
    }

    // The holdings (edited, other) each search finds for the term, as "E", "O", "EO" or "".
    std::vector<std::string> found(const std::string& term, const std::vector<std::string>& listFields) {
        std::vector<std::string> answers;
        const auto mark = [&](const std::vector<std::string>& ids) {
            std::string seen;
            if (std::count(ids.begin(), ids.end(), edited)) seen += "E";
            if (std::count(ids.begin(), ids.end(), other)) seen += "O";
            return seen;
        };
        for (const auto& field : listFields) {
            for (const char* smartList : {"all", "popular"}) {
                CollectionListFilter filter;
                filter.search = term;
                filter.searchField = field;
                filter.smartList = smartList;
                std::vector<std::string> ids;
                for (const auto& item : page(filter)) ids.push_back(item["id"].get<std::string>());
                answers.push_back("list " + field + " " + smartList + ": " + mark(ids));
            }
        }
        std::vector<std::string> desk;
        for (const auto& copy : collectionItems().circulation().lookupCirculationCopies(kTenant, term, "issue", "", 10)) {
            desk.push_back(copy["libraryCatalogId"].get<std::string>());
        }
        answers.push_back("desk: " + mark(desk));
        std::vector<std::string> copies;
        store().withConnection([&](sqlite::Connection& db) {
            for (const auto& copy :
                 collection::CopyBatchActions::copyRowsForBatch(db, kTenant, {}, true, Json{{"search", term}})) {
                copies.push_back(copy["library_catalog_id"].get<std::string>());
            }
        });
        answers.push_back("copies: " + mark(copies));
        return answers;
    }

    std::string edited;
    std::string other;
};

TEST_F(EditedRecordSearchTest, AnEditedFieldFindsTheBookByItsNewTextOnly) {
    struct Case {
        const char* field;
        const char* before;  // a term of the old value and of the new
        const char* after;
        const char* value;   // the new value
        std::vector<std::string> listFields;
        // How the desk's look-up finds copies by this field: by a title's words or an ISBN's
        // digits; by nothing else.
        bool desk;
    };
    const Case cases[] = {
        {"title", "Messiah", "Children", "Children of Dune", {"all", "title"}, true},
        {"author", "Frank", "Brian", "Brian Herbert", {"all", "author"}, false},
        {"isbn13", "9780441172696", "9780593098233", "9780593098233", {"all", "isbn13", "identifier"}, true},
        {"publisher", "Ace Books", "Gollancz", "Gollancz", {"all"}, false},
        {"subject", "Desert planets", "Sandworms", "Sandworms", {"all"}, false},
    };
    Json basic = {{"title", "Dune Messiah"}, {"author", "Frank Herbert"}, {"isbn13", "9780441172696"},
                  {"publisher", "Ace Books"}, {"subject", "Desert planets"}};
    for (const auto& c : cases) {
        basic[c.field] = c.value;
        edit(basic);
        std::vector<std::string> expectOld, expectNew;
        for (const auto& field : c.listFields) {
            for (const char* smartList : {"all", "popular"}) {
                expectOld.push_back("list " + field + " " + smartList + ": O");
                expectNew.push_back("list " + field + " " + smartList + ": E");
            }
        }
        expectOld.push_back(std::string("desk: ") + (c.desk ? "O" : ""));
        expectNew.push_back(std::string("desk: ") + (c.desk ? "E" : ""));
        expectOld.push_back("copies: O");
        expectNew.push_back("copies: E");
        EXPECT_EQ(found(c.before, c.listFields), expectOld) << c.field << " edited to " << c.value;
        EXPECT_EQ(found(c.after, c.listFields), expectNew) << c.field << " edited to " << c.value;
    }
    // Edited back, the book is found by its first title again.
    basic["title"] = "Dune Messiah";
    edit(basic);
    EXPECT_EQ(found("Messiah", {"title"}),
              (std::vector<std::string>{"list title all: EO", "list title popular: EO", "desk: EO", "copies: EO"}));
}

// A library that does not hold the book lists the organization's record, as edited: that row is
// found by the edited text and not by the shared record's.
TEST_F(EditedRecordSearchTest, ALibraryWithoutTheBookFindsTheOrganizationsRecordByItsEditedText) {
    exec("DELETE FROM copies WHERE library_id = 'L2'");
    exec("DELETE FROM library_catalogs WHERE library_id = 'L2'");
    edit({{"title", "Children of Dune"}, {"author", "Brian Herbert"}, {"isbn13", "9780593098233"}});
    const auto rowsOfL2 = [&](const std::string& term, const std::string& field) {
        CollectionListFilter filter;
        filter.libraryId = "L2";
        filter.search = term;
        filter.searchField = field;
        std::string shown;
        for (const auto& item : page(filter)) shown += item["title"].get<std::string>() + "|";
        return shown;
    };
    const struct {
        const char* term;
        const char* field;
        const char* shown;
    } cases[] = {
        {"Children", "all", "Children of Dune|"},  {"Children", "title", "Children of Dune|"},
        {"Messiah", "all", ""},                    {"Messiah", "title", ""},
        {"Brian", "author", "Children of Dune|"},  {"Frank", "author", "Unrelated|"},
        {"9780593098233", "isbn13", "Children of Dune|"}, {"9780441172696", "isbn13", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(rowsOfL2(c.term, c.field), c.shown) << c.term << " in " << c.field;
}

// A store edited by an older build keeps the record's former title in the edited holding's search
// row. The upgrade rewrites that row alone (the other holdings hold every field as their record
// does), to the text a refresh writes, and the book is no longer found by its former title.
TEST_F(EditedRecordSearchTest, TheUpgradeRewritesTheSearchRowsEditedBeforeIt) {
    constexpr const char* kRewrite = "2026_12_31_001200_search_rows_fields_held_otherwise";
    EXPECT_EQ(schema_probe::registered(kRewrite)->description(),
              "Rewrite the search rows of holdings whose library holds a field of the record otherwise");
    edit({{"title", "Children of Dune"}, {"author", "Frank Herbert"}});
    const auto searchRows = [&] { return rows("SELECT * FROM copy_search_index ORDER BY library_catalog_id"); };
    const auto refreshed = searchRows();
    exec("UPDATE copy_search_index SET search_text = search_text || ' Dune Messiah' WHERE library_catalog_id = ?",
         {edited});
    ASSERT_EQ(found("Messiah", {"all"})[0], "list all all: EO");
    // Written again with the same text, the other rows would take a new refresh time. Data fields
    // of odd shapes (a group that is no map, a key a path cannot name) are passed over.
    exec("UPDATE copy_search_index SET refreshed_at = 'kept' WHERE library_catalog_id <> ?", {edited});
    exec(R"(UPDATE library_catalogs SET local_metadata_json = '{"dataFields":{"basic":"x","a\"b":{"title":1}}}' )"
         "WHERE library_id = 'L1' AND id <> ?",
         {edited});
    store().withConnection([&](sqlite::Connection& db) { schema_probe::runMigration(db, kRewrite); });
    EXPECT_EQ(found("Messiah", {"all"})[0], "list all all: O");
    EXPECT_EQ(found("Children", {"all"})[0], "list all all: E");
    const auto after = searchRows();
    ASSERT_EQ(after.size(), refreshed.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i]["search_text"], refreshed[i]["search_text"]) << i;
        EXPECT_EQ(after[i]["refreshed_at"] == "kept", after[i]["library_catalog_id"] != edited) << i;
    }
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM holding_search_pending"), 0);
}

// An import row that names the record by its ISBN under another title links the new holding to
// that record: the holding is found by its own title, also once a later save refreshes its row.
TEST_F(EditedRecordSearchTest, AnImportedHoldingOfAKnownRecordIsFoundByItsOwnTitle) {
    exec("DELETE FROM copies WHERE library_id = 'L2'");
    exec("DELETE FROM library_catalogs WHERE library_id = 'L2'");
    auto& jobs = collectionItems().importJobs();
    const std::string job = jobs.createCollectionImportJob(kTenant, false, 1, "", "create")["job"]["id"];
    jobs.appendCollectionImportJobRows(
        kTenant, job,
        Json::array({{{"libraryIds", Json::array({"L2"})},
                      {"materialTypeKey", "book"},
                      {"materialTypeName", "Book"},
                      {"dataFields", {{"basic", {{"title", "Children of Dune"}, {"isbn13", "9780441172696"}}}}},
                      {"copyRows", Json::array({{{"status", "Available"}, {"accessionNumber", "B-2"}, {"shelfLocation", "S1"}}})}}}),
        1);
    jobs.startCollectionImportJob(kTenant, job);
    jobs.processCollectionImportJob(kTenant, job, 10);
    const auto imported = row("SELECT id FROM library_catalogs WHERE library_id = 'L2'");
    ASSERT_TRUE(imported.has_value());
    other = imported->at("id").get<std::string>();
    ASSERT_EQ(row("SELECT COUNT(DISTINCT catalog_id) AS n FROM library_catalogs WHERE id IN (?, ?)", {edited, other})
                  ->at("n"),
              1);
    for (bool refreshed : {false, true}) {
        if (refreshed) {
            store().executeTransaction([&](sqlite::Connection& db) { collection::refreshLibraryCatalogDerivedData(db, other); });
        }
        EXPECT_EQ(found("Messiah", {"all"})[0], "list all all: E") << refreshed;
        EXPECT_EQ(found("Children", {"all"})[0], "list all all: O") << refreshed;
    }
}

// The record's metadata as a library sees it: its value of a field that the library holds with
// another text is left out, and only then.
TEST(SharedRecordSearchText, LeavesOutTheFieldsTheLibraryHoldsOtherwise) {
    using collection::Json;
    const Json record = Json(R"({"basic":{"title":"Dune","author":["Frank Herbert"],"year":1965,"note":null},)"
                             R"("publication":{"edition":"1st"},"flat":"kept"})");
    struct Case {
        Json library;
        const char* text;
        std::vector<std::string> replaced;
    };
    const Case cases[] = {
        {Json::object(), "Dune Frank Herbert 1965 1st kept", {}},
        {{{"basic", {{"title", " Dune "}, {"author", {"Frank Herbert"}}, {"year", "1965"}}}},
         "Dune Frank Herbert 1965 1st kept",
         {}},
        {{{"basic", {{"title", "Children"}, {"note", "x"}}}, {"publication", {{"edition", nullptr}}}},
         "Frank Herbert 1965 kept",
         {"basic.title", "basic.note", "publication.edition"}},
        {{{"basic", {{"author", {"Brian Herbert"}}, {"year", 1965}}}}, "Dune 1965 1st kept", {"basic.author"}},
        {{{"basic", "Children"}, {"flat", "other"}}, "Dune Frank Herbert 1965 1st kept", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> replaced;
        EXPECT_EQ(collection::sharedRecordSearchText(record, c.library, replaced).value_or(""), c.text) << c.library;
        EXPECT_EQ(replaced, c.replaced) << c.library;
        // A decoded record and one with a repeated key (read by the full parser) answer alike.
        EXPECT_EQ(collection::sharedRecordSearchText(Json::parse(record.get<std::string>()), c.library, replaced)
                      .value_or(""),
                  c.text)
            << c.library;
        const Json repeated = Json(record.get<std::string>().substr(0, record.get<std::string>().size() - 1) +
                                   R"(,"flat":"kept"})");
        EXPECT_EQ(collection::sharedRecordSearchText(repeated, c.library, replaced).value_or(""), c.text) << c.library;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
