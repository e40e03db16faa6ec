#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/catalog_record_update.h"
#include "core/database/sqlite/modules/collection_items/copytable_seed.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::Json;

class CatalogRecordUpdateTest : public CopyTableStoreTest {
protected:
    Json update(const std::string& id, const Json& dataFields, const std::string& key = "dvd",
                std::optional<std::string> name = std::string("DVD")) {
        return collection::CatalogRecordUpdate(store()).updateCollectionItemCatalogRow(kTenant, id, dataFields, key,
                                                                                       name);
    }
    static Json parsed(const Json& text) { return Json::parse(text.get<std::string>()); }
    const Json kFields{{"basic", {{"title", "Dune (film)"}, {"shelfLocation", "drop"}}}, {"custom", {{"note", "x"}}}};
};

TEST_F(CatalogRecordUpdateTest, WritesBothRecordsAuditsAndLeavesTheSharedRecordAlone) {
    const auto sharedBefore = snapshot({"catalogs"});
    const auto counterBefore = store().changeCounter();
    const auto item = update(" LC1 ", kFields);
    EXPECT_EQ(item["id"], "LC1");
    EXPECT_GT(store().changeCounter(), counterBefore);
    EXPECT_EQ(snapshot({"catalogs"}), sharedBefore);

    const Json sanitized{{"basic", {{"title", "Dune (film)"}}}, {"custom", {{"note", "x"}}}};
    const auto tc = *row("SELECT * FROM tenant_catalogs WHERE id = 'TC1'");
    EXPECT_EQ(tc["material_type_key"], "dvd");
    EXPECT_EQ(parsed(tc["local_metadata_json"]), (Json{{"materialTypeName", "DVD"}, {"dataFields", sanitized}}));
    EXPECT_EQ(parsed(tc["local_overrides_json"]), (Json{{"dataFields", sanitized}}));

    const auto lc = *row("SELECT * FROM library_catalogs WHERE id = 'LC1'");
    EXPECT_EQ(lc["material_type_key"], "dvd");
    const auto metadata = parsed(lc["local_metadata_json"]);
    EXPECT_EQ(metadata["dataFields"], sanitized);
    EXPECT_EQ(metadata["materialTypeName"], "DVD");
    EXPECT_EQ(metadata["barcodeSettings"], (Json{{"mode", "manual"}})) << "barcode settings stay where they were";
    EXPECT_FALSE(metadata.contains("copyFields"));
    const auto defaults = parsed(lc["acquisition_defaults_json"]);
    EXPECT_EQ(defaults["copyFields"], (Json{{"language", "en"}}));
    EXPECT_EQ(defaults["accessionSettings"], Json::object());

    const auto audits = auditRows("collection_item");
    ASSERT_EQ(audits.size(), 1u);
    EXPECT_EQ(audits[0]["auditable_id"], "LC1");
    EXPECT_EQ(audits[0]["event"], "UPDATE");
    EXPECT_EQ(audits[0]["tenant_id"], kTenant);
    EXPECT_NE(audits[0]["new_values"].get<std::string>().find("dvd"), std::string::npos);
    EXPECT_NE(audits[0]["old_values"].get<std::string>().find("book"), std::string::npos);
}

TEST_F(CatalogRecordUpdateTest, StoredAcquisitionDefaultsKeepTheirOwnCopyFields) {
    exec("UPDATE library_catalogs SET acquisition_defaults_json = '{\"copyFields\":{\"language\":\"de\"}}' "
         "WHERE id = 'LC1'");
    update("LC1", kFields);
    const auto defaults = parsed((*row("SELECT acquisition_defaults_json FROM library_catalogs WHERE id = 'LC1'"))
                                     ["acquisition_defaults_json"]);
    EXPECT_EQ(defaults["copyFields"], (Json{{"language", "de"}}));
}

TEST_F(CatalogRecordUpdateTest, ALibraryCatalogueWithoutOrganizationRecordIsLinkedToOne) {
    addCatalog("C2", "Emma");
    addLibraryCatalog("LC2", kTenant, "L1", "C2", nullptr, R"({"dataFields":{}})");
    update("LC2", kFields, "book", std::nullopt);
    const auto lc = *row("SELECT tenant_catalog_id FROM library_catalogs WHERE id = 'LC2'");
    ASSERT_TRUE(lc["tenant_catalog_id"].is_string());
    const auto tc = *row("SELECT * FROM tenant_catalogs WHERE id = ?", {lc["tenant_catalog_id"].get<std::string>()});
    EXPECT_EQ(tc["catalog_id"], "C2");
    EXPECT_EQ(parsed(tc["local_metadata_json"])["materialTypeName"], nullptr);
}

TEST_F(CatalogRecordUpdateTest, Refusals) {
    addCatalog("C2", "Emma");
    addLibraryCatalog("LC2", kTenant, "L2", "", "TC1", "{}");
    const auto before = snapshot(kCatalogueTables);
    EXPECT_EQ(errorOf([&] { update("", kFields); }), "Tenant and collection item are required.");
    EXPECT_EQ(errorOf([&] { update("tenant-catalog:TC1:library:L2", kFields); }), "Collection item was not found.");
    EXPECT_EQ(errorOf([&] { update("LC2", kFields); }), "Catalog record is required.");
    store().setCurrentActorContext(false, {"L2"}, std::string("staff-1"), std::vector<std::string>{"collections.update"});
    EXPECT_EQ(errorOf([&] { update("LC1", kFields); }), "The current staff account cannot access this library.");
    store().setCurrentActorContext(false, {"L1"}, std::string("staff-1"), std::vector<std::string>{"collections.view"});
    EXPECT_EQ(errorOf([&] { update("LC1", kFields); }), "The current staff role cannot perform this action.");
    EXPECT_EQ(snapshot(kCatalogueTables), before);
}

// Every column an update names fires the triggers watching it (the tallies' recounts among them)
// and rewrites its entry in each index holding it, even when its value stays.
TEST_F(CatalogRecordUpdateTest, AnEditNamesOnlyTheColumnsItChanges) {
    save(request("LC1", Json::array({copyRow("A1")})));
    exec("CREATE TEMP TABLE watched (what TEXT)");
    for (const char* table : {"library_catalogs", "tenant_catalogs"}) {
        exec(std::string("CREATE TEMP TRIGGER watch_type_") + table + " AFTER UPDATE OF material_type_key ON main." +
             table + " BEGIN INSERT INTO watched VALUES ('" + table + " type'); END");
    }
    exec("CREATE TEMP TRIGGER watch_link AFTER UPDATE OF tenant_catalog_id ON main.library_catalogs BEGIN INSERT INTO "
         "watched VALUES ('library_catalogs link'); END");
    // The holding's search row: its title is rewritten when it changes; its organization never.
    for (const char* column : {"tenant_id", "title_text"}) {
        exec(std::string("CREATE TEMP TRIGGER watch_search_") + column + " AFTER UPDATE OF " + column +
             " ON main.copy_search_index BEGIN INSERT INTO watched VALUES ('search " + column + "'); END");
    }
    const auto watched = [&] {
        std::string seen;
        for (const auto& r : rows("SELECT what FROM watched ORDER BY rowid")) seen += r["what"].get<std::string>() + ";";
        exec("DELETE FROM watched");
        return seen;
    };
    const struct {
        const char* title;
        const char* type;
        const char* watched;
    } edits[] = {{"Dune (film)", "dvd", "tenant_catalogs type;library_catalogs type;search title_text;"},
                 {"Dune (the film)", "dvd", "search title_text;"},
                 {"Dune (the film)", "dvd", ""},
                 {"Dune", "book", "tenant_catalogs type;library_catalogs type;search title_text;"}};
    for (const auto& c : edits) {
        update("LC1", {{"basic", {{"title", c.title}}}}, c.type);
        EXPECT_EQ(watched(), c.watched) << c.title << " as " << c.type;
        EXPECT_EQ(row("SELECT 1 AS x FROM holding_search_fts WHERE holding_search_fts MATCH ?",
                      {"\"" + std::string(c.title) + "\""}).has_value(),
                  true)
            << c.title;
        EXPECT_EQ((*row("SELECT material_type_key FROM library_catalogs WHERE id = 'LC1'"))["material_type_key"], c.type);
    }
}

TEST_F(CatalogRecordUpdateTest, AFailurePartWayLeavesNothing) {
    save(request("LC1", Json::array({copyRow("A1")})));
    auto updated = [&] {
        return (*row("SELECT material_type_key FROM library_catalogs WHERE id = 'LC1'"))["material_type_key"] == "dvd";
    };
    // A failure while reading the saved row back comes after the commit.
    const int failures = expectNoPartialRows(kCatalogueTables, [&] { update("LC1", kFields); }, updated);
    EXPECT_GT(failures, 2);
    update("LC1", kFields);
    EXPECT_TRUE(updated());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
