#include "core/database/sqlite/modules/collection_material_type_module.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/database/sqlite/modules/material_types/material_type_tables.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/errors/errors.h"
#include "support/error_text.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;
using testing::messageOf;

const Strings kSeedKeys = {"book", "ebook", "journal", "magazine", "newspaper", "thesis",
                           "report", "audio", "video", "equipment", "toy"};

class CollectionMaterialTypeModuleTest : public testing::StaffStoreTest {
protected:
    CollectionMaterialTypeModule& types() { return store().materialTypes(); }

    Json create(const Json& values) { return types().createCollectionMaterialTypeRow(values); }
    Json createNamed(const std::string& name, const Json& extra = Json::object()) {
        Json values = {{"name", name}, {"tenant_id", "local-organization"}};
        for (auto it = extra.begin(); it != extra.end(); ++it) values[it.key()] = it.value();
        return create(values);
    }
    Json settings() { return types().getCollectionMaterialTypeSettingsRow("local-organization"); }
    Strings visibleKeys() { return settings()["visible_keys"].get<Strings>(); }
    std::string keyOf(const Json& type) { return type["key"].get<std::string>(); }
};

// A table made whole and one grown from the first form (the whole one without its newest columns)
// by added columns end the same: a restore compares definitions as text, so stores of either
// history must read alike.
TEST(CollectionMaterialTypeTables, ANewTableIsTheDefinitionAnOlderOneGetsFromItsAddedColumns) {
    const auto definition = [](sqlite::Connection& db) {
        std::string text;
        for (const auto& row : db.query("SELECT name, sql FROM sqlite_master ORDER BY name")) text += row.dump() + "\n";
        for (const auto& row : db.query("SELECT * FROM pragma_table_info('collection_material_types')")) {
            text += row.dump() + "\n";
        }
        return text;
    };
    auto grown = sqlite::Connection::openInMemory();
    material_types::ensureMaterialTypeTables(grown);
    for (const char* column : {"advanced_config_json", "cataloging_config_json", "category_config_json",
                               "copy_fields_json", "data_fields_json", "icon_key", "description"}) {
        grown.execute(std::string("ALTER TABLE collection_material_types DROP COLUMN ") + column);
    }
    ASSERT_EQ(grown.columnNames("collection_material_types").size(), 14u);
    material_types::ensureMaterialTypeTables(grown);
    auto whole = sqlite::Connection::openInMemory();
    material_types::ensureMaterialTypeTables(whole);
    EXPECT_EQ(definition(whole), definition(grown));
    EXPECT_NE(definition(whole).find("advanced_config_json"), std::string::npos);
    // Run again on a table that has them all, nothing changes.
    const std::string before = definition(whole);
    material_types::ensureMaterialTypeTables(whole);
    EXPECT_EQ(definition(whole), before);
}

TEST_F(CollectionMaterialTypeModuleTest, FirstSettingsReadSeedsOneRowWithoutAuditOrChange) {
    const auto counter = store().changeCounter();
    EXPECT_EQ(settings().dump(), Json({{"default_key", "book"}, {"visible_keys", kSeedKeys}}).dump());
    const auto first = row("SELECT id, created_at FROM collection_material_type_settings");
    EXPECT_EQ(settings()["visible_keys"].get<Strings>(), kSeedKeys);
    EXPECT_EQ(row("SELECT id, created_at FROM collection_material_type_settings"), first);
    EXPECT_EQ(count("collection_material_type_settings"), 1);
    EXPECT_TRUE(auditRows("collection_material_type").empty());
    EXPECT_EQ(store().changeCounter(), counter);
}

TEST_F(CollectionMaterialTypeModuleTest, TwoThreadsReadingFreshSettingsBothSucceedWithOneRow) {
    for (int round = 0; round < 5; ++round) {
        exec("DROP TABLE IF EXISTS collection_material_type_settings");
        std::vector<std::string> failures;
        std::mutex failuresMutex;
        auto read = [&] {
            try {
                EXPECT_EQ(settings()["default_key"], "book");
            } catch (const std::exception& error) {
                std::lock_guard lock(failuresMutex);
                failures.emplace_back(error.what());
            }
        };
        std::thread a(read);
        std::thread b(read);
        a.join();
        b.join();
        EXPECT_TRUE(failures.empty()) << failures.front();
        EXPECT_EQ(count("collection_material_type_settings"), 1);
    }
}

TEST_F(CollectionMaterialTypeModuleTest, SavingSettingsKeepsAllowedKeysAndTheDefaultAmongThem) {
    const Json saved = types().saveCollectionMaterialTypeSettingsRow("dvd", "local-organization", {"book", "nope"});
    EXPECT_EQ(saved.dump(), R"({"default_key":"dvd","visible_keys":["book","dvd"]})");
    EXPECT_EQ(settings(), saved);
    const auto audits = auditRows("collection_material_type");
    ASSERT_EQ(audits.size(), 1u);
    EXPECT_EQ(audits[0]["event"], "UPDATE");
    EXPECT_EQ(Json::parse(audits[0]["new_values"].get<std::string>())["default_key"], "dvd");

    const Json fallback = types().saveCollectionMaterialTypeSettingsRow(" nope ", "local-organization", {" ebook "});
    EXPECT_EQ(fallback.dump(), R"({"default_key":"book","visible_keys":["ebook","book"]})");

    exec("UPDATE collection_material_type_settings SET visible_keys_json = 'book, ebook'");
    EXPECT_EQ(visibleKeys(), (Strings{"book", "ebook"}));
}

TEST_F(CollectionMaterialTypeModuleTest, CreateMakesKeysFromNamesButNeverABuiltInOne) {
    EXPECT_EQ(keyOf(createNamed("Rare Maps & Atlases")), "custom_rare_maps_atlases");
    EXPECT_EQ(keyOf(createNamed("x", {{"key", "  Lab Kit "}})), "lab_kit");
    // A name without Latin letters or digits must not override the built-in Custom type.
    EXPECT_EQ(keyOf(createNamed("বাংলা বই")), "custom_material_type");
    EXPECT_EQ(keyOf(createNamed("বাংলা পত্রিকা")), "custom_material_type_2");
    EXPECT_EQ(keyOf(createNamed("hyphens", {{"key", "---"}})), "custom_material_type_3");
    // An explicit built-in key configures the built-in.
    EXPECT_EQ(keyOf(createNamed("My Custom", {{"key", "custom"}})), "custom");

    EXPECT_EQ(messageOf<StateError>([&] { createNamed("rare maps & ATLASES"); }),
              "A material type with this name already exists.");
    createNamed("Book settings", {{"key", "book"}});
    EXPECT_EQ(messageOf<StateError>([&] { createNamed("Another", {{"key", "book"}}); }),
              "A material type with this key already exists.");
    EXPECT_EQ(messageOf<StateError>([&] { createNamed("  ", {{"key", "book"}}); }), "Material type name is required.");
}

TEST_F(CollectionMaterialTypeModuleTest, CreateBuildsTheRowFromTheMaterialTypeJson) {
    const Json type = createNamed(
        " Serial Kit ",
        Json::parse(R"({"recordFlow": "Periodical", "nature": "Asset", "iconKey": "Book Open", "display_order": "x",
                        "dataFields": {"basic": [{"key": "title"}, {"key": " ddcNumber ", "label": "DDC"}],
                                       "classification": [{"key": "ddcNumber", "label": "Old", "order": 2}]},
                        "copyFields": {"standard": [{"key": "callNumber"}, {"key": "barcode"}], "custom": []},
                        "behavior": "Labels, , Issues", "id": "ignored", "userDefined": false})"));
    EXPECT_EQ(type["name"], "Serial Kit");
    EXPECT_EQ(type["nature"], "Serial");
    EXPECT_EQ(type["recordFlow"], "Periodical");
    EXPECT_EQ(type["iconKey"], "book_open");
    EXPECT_EQ(type["display_order"], 0);
    EXPECT_NE(type["id"], "ignored");
    EXPECT_EQ(type["userDefined"], true);
    EXPECT_EQ(type["behavior"], Json::parse(R"(["Labels", "Issues"])"));
    EXPECT_EQ(type["fieldGroups"], Json::parse(R"(["bibliographic", "physical", "periodical", "labels"])"));
    EXPECT_EQ(type["dataFields"].dump(),
              R"({"basic":[{"key":"title"}],"classification":[{"key":" ddcNumber ","label":"DDC","order":2}]})");
    EXPECT_EQ(type["copyFields"].dump(), R"({"standard":[{"key":"barcode"}],"custom":[]})");
    EXPECT_TRUE(type["categoryConfig"].is_null());

    EXPECT_EQ(createNamed("Zed", {{"recordFlow", "periodical"}, {"nature", "Digital"}})["recordFlow"],
              "Non-periodical");
    const auto listed = types().getCollectionMaterialTypeRows("local-organization");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], type);

    const auto audits = auditRows("collection_material_type");
    ASSERT_EQ(audits.size(), 2u);
    EXPECT_EQ(audits[0]["event"], "CREATE");
    EXPECT_EQ(audits[0]["auditable_id"], type["id"]);
}

TEST_F(CollectionMaterialTypeModuleTest, ShowInCatalogingAddsOrRemovesTheKeyAndKeepsTheDefault) {
    createNamed("Lab", {{"key", "lab"}, {"showInCataloging", true}});
    EXPECT_EQ(visibleKeys().back(), "lab");
    const Json hidden = createNamed("Hidden", {{"key", "hidden"}, {"showInCataloging", false}});
    EXPECT_EQ(visibleKeys().back(), "lab");

    types().saveCollectionMaterialTypeSettingsRow("hidden", "local-organization", {"hidden", "book"});
    types().updateCollectionMaterialTypeRow(hidden["id"].get<std::string>(),
                                            {{"key", "hidden"}, {"name", "Hidden"}, {"showInCataloging", false}});
    EXPECT_EQ(visibleKeys(), (Strings{"book", "hidden"}));  // the default stays visible, at the end
}

TEST_F(CollectionMaterialTypeModuleTest, RenamingTheDefaultsKeyMovesTheDefaultInPlace) {
    const Json lab = createNamed("Lab", {{"key", "lab"}});
    types().saveCollectionMaterialTypeSettingsRow("lab", "local-organization", {"book", "lab", "ebook"});
    const Json renamed = types().updateCollectionMaterialTypeRow(lab["id"].get<std::string>(),
                                                                 {{"key", "lab_kit"}, {"name", "lab"}});
    EXPECT_EQ(renamed["key"], "lab_kit");
    EXPECT_EQ(renamed["created_at"], lab["created_at"]);
    EXPECT_EQ(settings().dump(), R"({"default_key":"lab_kit","visible_keys":["book","lab_kit","ebook"]})");

    const Json other = createNamed("Other", {{"key", "other"}});
    EXPECT_EQ(messageOf<StateError>([&] {
                  types().updateCollectionMaterialTypeRow(other["id"].get<std::string>(),
                                                          {{"key", "other"}, {"name", "LAB"}});
              }),
              "A material type with this name already exists.");
    EXPECT_EQ(messageOf<StateError>([&] { types().updateCollectionMaterialTypeRow("missing", {{"name", "x"}}); }),
              "Material type not found.");
}

TEST_F(CollectionMaterialTypeModuleTest, DeletingTheDefaultSetsBookAndDropsTheKey) {
    const Json lab = createNamed("Lab", {{"key", "lab"}});
    types().saveCollectionMaterialTypeSettingsRow("lab", "local-organization", {"lab", "ebook"});
    const auto auditsBefore = auditRows("collection_material_type").size();
    types().deleteCollectionMaterialTypeRow("missing");
    EXPECT_EQ(auditRows("collection_material_type").size(), auditsBefore);

    types().deleteCollectionMaterialTypeRow(lab["id"].get<std::string>());
    EXPECT_EQ(settings().dump(), R"({"default_key":"book","visible_keys":["ebook","book"]})");
    const auto audits = auditRows("collection_material_type");
    ASSERT_EQ(audits.size(), auditsBefore + 1);
    EXPECT_EQ(audits.back()["event"], "DELETE");
    EXPECT_EQ(count("collection_material_types"), 0);
}

TEST_F(CollectionMaterialTypeModuleTest, UpdateAndDeleteFindRowsOnlyInTheOrganization) {
    createNamed("Mine", {{"key", "mine"}});
    exec("INSERT INTO collection_material_types (id, tenant_id, material_key, name) VALUES ('theirs', 'other-org', "
         "'lab', 'Theirs')");
    EXPECT_EQ(messageOf<StateError>([&] { types().updateCollectionMaterialTypeRow("theirs", {{"name", "Taken"}}); }),
              "Material type not found.");
    types().deleteCollectionMaterialTypeRow("theirs");
    EXPECT_EQ(row("SELECT name FROM collection_material_types WHERE id = 'theirs'")->at("name"), "Theirs");
}

TEST_F(CollectionMaterialTypeModuleTest, RolesWithoutTheKeysAreRefusedAndReadsStayOpen) {
    const Json lab = createNamed("Lab", {{"key", "lab"}});
    signInStaff({"collection_material_types.view"});
    const std::string refused = "The current staff role cannot perform this action.";
    const std::string id = lab["id"].get<std::string>();
    EXPECT_EQ(messageOf<StateError>([&] { createNamed("New"); }), refused);
    EXPECT_EQ(messageOf<StateError>([&] { types().updateCollectionMaterialTypeRow(id, {{"name", "X"}}); }), refused);
    EXPECT_EQ(messageOf<StateError>([&] { types().deleteCollectionMaterialTypeRow(id); }), refused);
    EXPECT_EQ(messageOf<StateError>(
                  [&] { types().saveCollectionMaterialTypeSettingsRow("book", "local-organization", {}); }),
              refused);
    EXPECT_EQ(types().getCollectionMaterialTypeRows("local-organization").size(), 1u);
    EXPECT_EQ(settings()["default_key"], "book");

    signInStaff({"collection_material_types.update", "collection_material_types.delete"});
    EXPECT_EQ(types().updateCollectionMaterialTypeRow(id, {{"key", "lab"}, {"name", "Lab 2"}})["name"], "Lab 2");
    types().deleteCollectionMaterialTypeRow(id);
    EXPECT_EQ(count("collection_material_types"), 0);
}

TEST_F(CollectionMaterialTypeModuleTest, AWriteAndItsSettingsAndAuditCommitTogetherOrNotAtAll) {
    settings();
    const Strings tables = {"collection_material_types", "collection_material_type_settings", "audit_logs"};
    EXPECT_GT(expectAllOrNothing(tables, [&] { createNamed("Lab", {{"key", "lab"}, {"showInCataloging", true}}); }), 2);
    const std::string id = row("SELECT id FROM collection_material_types WHERE material_key = 'lab'")->at("id");
    types().saveCollectionMaterialTypeSettingsRow("lab", "local-organization", {"lab"});
    EXPECT_GT(expectAllOrNothing(tables,
                                 [&] { types().updateCollectionMaterialTypeRow(id, {{"key", "lab2"}, {"name", "Lab"}}); }),
              2);
    EXPECT_EQ(settings()["default_key"], "lab2");
    EXPECT_GT(expectAllOrNothing(tables, [&] { types().deleteCollectionMaterialTypeRow(id); }), 2);
    EXPECT_EQ(settings()["default_key"], "book");
}

TEST_F(CollectionMaterialTypeModuleTest, TableCheckWidensAnOlderTable) {
    exec("CREATE TABLE collection_material_types (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, material_key TEXT "
         "NOT NULL, name TEXT NOT NULL)");
    exec("INSERT INTO collection_material_types (id, tenant_id, material_key, name) VALUES ('old', "
         "'local-organization', 'old', 'Old')");
    const auto listed = types().getCollectionMaterialTypeRows("local-organization");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["behavior"], Json::array());
    EXPECT_TRUE(listed[0]["dataFields"].is_null());
    const auto columns = rows("PRAGMA table_info(collection_material_types)");
    EXPECT_EQ(columns.size(), 21u);
    EXPECT_EQ(columns.back()["name"], "advanced_config_json");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
