#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "core/database/legacy_migration/legacy_canonical_transformer.h"
#include "core/database/legacy_migration/legacy_remap_source_reader.h"
#include "support/legacy_database_fixture.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::LegacyDatabaseFixture;

using legacy_migration::Json;
using legacy_migration::LegacyCanonicalTransformer;
using legacy_migration::LegacyMigrationSession;
using legacy_migration::LegacyRemapSourceReader;
namespace fs = std::filesystem;

const std::string kTitle = "local_metadata_json.dataFields.basic.title";
const std::string kCategory = "local_metadata_json.dataFields.category.category";

class LegacyRemapSourceReaderTest : public ::testing::Test {
protected:
    LegacyRemapSourceReaderTest() : _file(_dir.path() / "legacy.sl3"), _db(_file) {
        _db.coreTables().historyTables();
        _db.table("itemDetails", {"itemTitle", "itemAccession", "itemCat", "itemAuthor", "itemImage", "itemLocation",
                                  "itemSubCatId", "itemSubCategory", "addInfo2", "notes", "tail"});
        _db.table("itemSettings", {"catName", "capInfo"});
        _db.table("itemSubCategory", {"id", "subCatName"});
        _db.execute("ALTER TABLE borrowerDetails ADD COLUMN brrMailId TEXT");
        _db.execute("ALTER TABLE borrowerDetails ADD COLUMN entryDate TEXT");
        _db.execute("ALTER TABLE issuedItem ADD COLUMN returnDate TEXT");
        _db.row("itemSubCategory", {{"id", "7"}, {"subCatName", "Poetry"}});
        _db.row("itemSettings", {{"catName", "Book"}, {"capInfo", "2:Translator"}});
        _db.row("itemSettings", {{"catName", "Journal"}, {"capInfo", "2:Editor"}});
    }

    LegacyMigrationSession session() {
        auto session = _db.session();
        session.workingCopyPath = _file.string();
        session.family = legacy_migration::LegacySchemaFamily::coreImagePath;
        return session;
    }
    static Json request(const std::string& table, const Json& key, const std::string& target,
                        const Json& extra = Json::object()) {
        Json r = {{"source_table", table}, {"source_key", key}, {"target_table", target}, {"target_id", "t-" + target}};
        for (const auto& [k, v] : extra.items()) r[k] = v;
        return r;
    }
    Json readOne(const Json& r, const std::string& zone = "UTC") {
        const auto s = session();
        LegacyRemapSourceReader reader(s, zone);
        return reader.readRemapSourceBatch(Json::array({r}))[0];
    }

    testing::TemporaryDirectory _dir;
    fs::path _file;
    LegacyDatabaseFixture _db;
};

TEST_F(LegacyRemapSourceReaderTest, BatchSizeAndUnusableSessionsAreRefusedBeforeAnythingIsRead) {
    _db.item("A-1", "Gitanjali");
    Json batch = Json::array();
    for (int i = 0; i < 250; ++i) batch.push_back(request("itemDetails", "1", "copies"));
    const LegacyCanonicalTransformer transformer;
    EXPECT_EQ(transformer.readRemapSourceBatch(batch, session()).size(), 250u);
    batch.push_back(request("itemDetails", "1", "copies"));
    try {
        transformer.readRemapSourceBatch(batch, session());
        FAIL() << "251 requests were read";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "invalid_source_batch");
    }
    auto unusable = session();
    unusable.family = legacy_migration::LegacySchemaFamily::unknown;
    EXPECT_THROW(transformer.readRemapSourceBatch(Json::array(), unusable), std::invalid_argument);
}

TEST_F(LegacyRemapSourceReaderTest, RowProblemsBecomeReviewReasonsInTheirPlace) {
    _db.item("A-1", "Gitanjali");
    _db.row("borrowerDetails", {{"brrId", "B1"}, {"brrName", "Amina"}, {"brrMailId", "amina.example"}});
    _db.row("borrowerDetails", {{"brrId", "B2"}, {"brrName", "Rafiq"}, {"brrMailId", ""}, {"entryDate", "05/01/2020"}});
    _db.row("issuedItem", {{"brrId", "B1"}, {"itemAccn", "A-1"}, {"issueDate", "31/02/2019"}});
    _db.row("issuedItem", {{"brrId", ""}, {"itemAccn", "A-1"}, {"issueDate", "2019-02-01"}});
    const struct {
        Json request;
        const char* reason;  // "" for none
    } cases[] = {
        {request("wishList", "1", "copies"), "source_row_missing"},
        {request("item Details", "1", "copies"), "source_row_missing"},
        {request("itemDetails", "1x", "copies"), "source_identity_ambiguous"},
        {request("itemDetails", "99", "copies"), "source_row_missing"},
        {request("borrowerDetails", "1", "members"), "invalid_source_email"},
        {request("borrowerDetails", "2", "members"), ""},
        {request("issuedItem", "1", "circulation_transactions"), "invalid_source_date"},
        {request("issuedItem", "2", "circulation_transactions"), "manual_mapping_required"},
        {request("itemDetails", "1", "acquisitions"), "manual_mapping_required"},
    };
    const auto s = session();
    LegacyRemapSourceReader reader(s);
    Json batch = Json::array();
    for (const auto& c : cases) batch.push_back(c.request);
    const Json records = reader.readRemapSourceBatch(batch);
    ASSERT_EQ(records.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].request.dump());
        EXPECT_EQ(records[i]["source_table"], cases[i].request["source_table"]);
        EXPECT_EQ(records[i].value("manual_review_reason", ""), cases[i].reason);
        EXPECT_EQ(records[i]["target_id"], cases[i].request["target_id"]);
        EXPECT_EQ(records[i]["legacy_target_id"], cases[i].request["target_id"]);
    }
    EXPECT_EQ(records[0]["source_values"], Json::object());
    EXPECT_FALSE(records[0].contains("raw_source_values"));
    EXPECT_FALSE(records[4]["source_values"].contains("email"));
    EXPECT_EQ(records[5]["source_values"]["email"], nullptr);
    EXPECT_EQ(records[5]["source_fields"]["email"], "brrMailId");
    EXPECT_EQ(records[5]["source_values"]["joined_at"], "2020-01-05");
    EXPECT_EQ(records[5]["source_aliases"], (Json{{"member_id", "B2"}}));
}

TEST_F(LegacyRemapSourceReaderTest, LoanDatesAreReadAsTheCirculationStoreKeepsThem) {
    _db.row("issuedItem", {{"brrId", "B1"}, {"itemAccn", "A-1"}, {"issueDate", "2019-02-01"}, {"dueDate", "15/02/2019"},
                           {"itemReturned", "Yes"}, {"returnDate", "2019-02-10"}});
    const Json loan = readOne(request("issuedItem", "1", "circulation_transactions"), "Asia/Dhaka");
    EXPECT_EQ(loan["source_values"]["opened_at"], "2019-01-31T18:00:00.000Z");
    EXPECT_EQ(loan["source_values"]["due_at"], "2019-02-15T17:59:59.999Z");
    EXPECT_EQ(loan["source_values"]["closed_at"], "2019-02-09T18:00:00.000Z");
    EXPECT_EQ(loan["source_values"]["member_id"]["legacy_ref"],
              (Json{{"target_table", "members"}, {"lookup", "member_id"}, {"value", "B1"}}));
    EXPECT_EQ(loan["source_fields"]["copy_id"], "itemAccn");
    const Json returned = readOne(request("issuedItem", "1", "circulation_events", {{"identity_type", "circulation-event-return"}}));
    EXPECT_EQ(returned["source_values"], (Json{{"occurred_at", "2019-02-10T00:00:00.000Z"}}));
}

TEST_F(LegacyRemapSourceReaderTest, RawValuesKeepTheTextBudgetAndLeavePicturesOut) {
    _db.item("A-1", "Gitanjali", {{"itemImage", "covers/a1.jpg"}, {"notes", std::string(9000, 'n')}, {"tail", "short"},
                                  {"itemCat", "Book"}, {"itemSubCatId", "7"}, {"itemLocation", "Shelf 4"}});
    const Json catalogue = readOne(request("itemDetails", "1", "library_catalogs"));
    const Json& raw = catalogue["raw_source_values"];
    EXPECT_FALSE(raw.contains("itemImage"));
    EXPECT_FALSE(raw.contains("notes"));
    EXPECT_EQ(raw["tail"], "short");
    EXPECT_EQ(raw["__legacy_rowid__"], 1);
    EXPECT_EQ(catalogue["source_values"][kTitle], "Gitanjali");
    EXPECT_EQ(catalogue["source_values"][kCategory], "Poetry");
    EXPECT_EQ(catalogue["source_values"]["material_type_key"], "book");
    EXPECT_EQ(catalogue["normalized_source_values"][kCategory]["itemSubCatId"], "Poetry");
    EXPECT_EQ(catalogue["normalized_source_values"][kCategory]["tail"], "short");

    const Json copy = readOne(request("itemDetails", "1", "copies"));
    EXPECT_EQ(copy["source_values"]["shelf_location"], "Shelf 4");
    EXPECT_EQ(copy["source_aliases"], (Json{{"accession", "A-1"}}));
    EXPECT_EQ(copy["source_values"]["library_catalog_id"]["legacy_ref"]["source_key"], "1");
}

TEST_F(LegacyRemapSourceReaderTest, ColumnsResolveAsCategoriesAndLabelsJoin) {
    const auto s = session();
    LegacyRemapSourceReader reader(s);
    const Json row = {{"itemSubCatId", "99"}, {"itemSubCategory", "Drama"}, {"other", " 7 "}, {"blank", "null"}};
    EXPECT_EQ(reader.resolveColumn(row, "itemSubCatId"), "");
    EXPECT_EQ(reader.resolveColumn(row, "itemSubCategory"), "Drama");
    EXPECT_EQ(reader.resolveColumn(row, "other"), "Poetry");
    EXPECT_EQ(reader.resolveColumn(row, "blank"), "");
    const Json labels = reader.readRemapSourceFieldLabels();
    EXPECT_EQ(labels["itemDetails"]["addInfo2"], "Editor / Translator");
    EXPECT_EQ(labels["borrowerDetails"], Json::object());
}

// Settings rows read as the type and plan steps named their records: item categories by their
// "catId" (not the rowid), a created type by the name it was given, and a reused record not at all.
TEST_F(LegacyRemapSourceReaderTest, SettingsRowsReadAsTheirStepsNamedThem) {
    _db.execute("ALTER TABLE itemSettings ADD COLUMN catId TEXT");
    _db.execute("UPDATE itemSettings SET catId = CASE catName WHEN 'Book' THEN '7' ELSE '1' END");
    _db.row("borrowerSettings", {{"catId", "1"}, {"catName", "students"}});
    _db.table("mbershipSetting", {"membrshpName", "planName"});
    _db.row("mbershipSetting", {{"membrshpName", nullptr}, {"planName", "Annual"}});
    const Json reused = {{"metadata_json", Json{{"reused_target", true}}.dump()}};
    struct Case {
        Json request;
        Json values;
        Json reason;
    };
    const std::vector<Case> cases{
        {request("itemSettings", "1", "collection_material_types"), {{"name", "Journal"}}, nullptr},
        {request("itemSettings", "7", "collection_material_types"), {{"name", "Book"}}, nullptr},
        {request("itemSettings", "2", "collection_material_types"), Json::object(), "source_row_missing"},
        {request("borrowerSettings", "1", "member_types"), {{"name", "Student"}}, nullptr},
        {request("borrowerSettings", "1", "member_types", reused), Json::object(), nullptr},
        {request("itemSettings", "7", "collection_material_types", reused), Json::object(), nullptr},
        {request("mbershipSetting", "1", "membership_plans"), {{"name", "Annual"}}, nullptr},
        {request("mbershipSetting", "1", "membership_plans", {{"metadata_json", Json{{"reused_target", true}}}}),
         Json::object(), nullptr},
        // Item categories are no member types.
        {request("itemSettings", "7", "member_types"), Json::object(), "manual_mapping_required"},
    };
    const auto s = session();
    LegacyRemapSourceReader reader(s);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Json out = reader.readRemapSourceBatch(Json::array({cases[i].request}))[0];
        EXPECT_EQ(out["source_values"], cases[i].values) << i;
        EXPECT_EQ(out.value("manual_review_reason", Json()), cases[i].reason) << i;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
