#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/circulation_seed.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/database/sqlite/modules/collection_items/replacement_copy.h"
#include "core/database/sqlite/modules/material_types/material_type_tables.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CirculationStoreTest;
using Json = nlohmann::ordered_json;

class ReplacementCopyTest : public CirculationStoreTest {
protected:
    ReplacementCopyTest() {
        addTitle("rec-1", "h-1");
        addCopy("c-1", "h-1", kLibrary,
                {.metadata = Json{{"binding", "cloth"}, {"secret_note", "kept"}}, .accession = "A-1", .barcode = "B-1"});
        addCopy("c-2", "h-1", kLibrary, {.accession = "A-2"});
        addMember("m-1");
        store().withConnection([](sqlite::Connection& db) { material_types::ensureMaterialTypeTables(db); });
    }

    Json lentCopyTemplate() {
        return collection::replacementCopyTemplate(*row("SELECT * FROM copies WHERE id = 'c-1'"));
    }

    // The refusal of the candidate built from the lent copy and the given fields, "(no error)" when it passes.
    std::string check(const Json& fields, const std::string& material = "book") {
        const Json templateRow = lentCopyTemplate();
        const Json candidate = collection::replacementCopyCandidate(templateRow, fields);
        return refusalOf([&] {
            store().withConnection([&](sqlite::Connection& db) {
                collection::validateReplacementCopyForReturn(db, material, templateRow, kTenant, candidate);
            });
        });
    }

    void storeDefinitions(const std::string& material, const Json& definitions) {
        exec("INSERT INTO collection_material_types (id, tenant_id, material_key, name, copy_fields_json) "
             "VALUES (?, ?, ?, ?, ?)",
             {"mt-" + material, kTenant, material, material, definitions.dump()});
    }

    Json resolutionRequest(const std::string& action, const std::string& key = "retry-1") {
        return Json{{"transactionId", "loan-x"}, {"action", action}, {"idempotencyKey", key}};
    }
    std::string validate(const Json& request) {
        return refusalOf([&] { circulation().validateCollectionReturnResolution(kTenant, request); });
    }
};

}  // namespace

TEST_F(ReplacementCopyTest, TheTemplateIsTheLentCopyWithoutItsIdentity) {
    const Json templateRow = lentCopyTemplate();
    EXPECT_FALSE(templateRow.contains("copyId"));
    EXPECT_FALSE(templateRow.contains("createdAt"));
    EXPECT_EQ(templateRow["accessionNumber"], "");
    EXPECT_EQ(templateRow["barcode"], "");
    EXPECT_EQ(templateRow["status"], "available");
    EXPECT_EQ(templateRow["binding"], "cloth");
    EXPECT_EQ(templateRow["libraryId"], kLibrary);

    const Json candidate = collection::replacementCopyCandidate(templateRow, Json{{"copyId", "c-2"}, {"barcode", "N"}});
    EXPECT_TRUE(candidate["copyId"].is_null()) << "a replacement never takes over an existing copy";
    EXPECT_EQ(candidate["barcode"], "N");
}

TEST_F(ReplacementCopyTest, TheDefaultDefinitionsCheckIdentifiersAndStatus) {
    const std::string astral255 = [] {
        std::string text;
        for (int i = 0; i < 255; ++i) text += "\xF0\x9D\x84\x9E";  // one code point outside the basic plane
        return text;
    }();
    const std::vector<std::pair<Json, std::string>> cases = {
        {Json{{"accessionNumber", "  "}}, "Accession is required."},
        {Json{{"accessionNumber", std::string(256, 'a')}}, "Accession must not exceed 255 characters."},
        {Json{{"accessionNumber", std::string(255, 'a')}}, "(no error)"},
        {Json{{"accessionNumber", astral255}}, "(no error)"},
        {Json{{"accessionNumber", "N-1"}, {"status", "bogus"}}, "Status is not a valid option."},
        {Json{{"accessionNumber", "N-1"}, {"status", "Under Repair"}}, "(no error)"},
        {Json{{"accessionNumber", Json{{"a", 1}}}}, "Accession has an invalid value."},
        {Json{{"accessionNumber", "N-1"}, {"barcode", 42}}, "Barcode must be text."},
        {Json{{"accessionNumber", "N-1"}, {"extra", Json::array({Json{{"sourcePath", "/tmp/x"}}})}},
         "Prepare replacement copy files before saving."},
    };
    for (const auto& [fields, expected] : cases) EXPECT_EQ(check(fields), expected) << fields.dump();
    EXPECT_EQ(check(Json{{"accessionNumber", "N-1"}}, "map"), "(no error)") << "unknown types use the defaults";
}

// A refused field carries its code with the field's label (and limit) as values, so a translated
// screen says the reason in its language around the label.
TEST_F(ReplacementCopyTest, AFieldRefusalCarriesItsCodeWithTheLabelAsAValue) {
    const Json templateRow = lentCopyTemplate();
    const struct {
        Json fields;
        const char* code;
        RefusalValues values;
    } cases[] = {
        {Json{{"accessionNumber", "  "}}, "field_required", {{"label", "Accession"}}},
        {Json{{"accessionNumber", std::string(256, 'a')}}, "replacement_field_too_long",
         {{"label", "Accession"}, {"max", "255"}}},
        {Json{{"accessionNumber", "N-1"}, {"status", "bogus"}}, "replacement_field_option_invalid", {{"label", "Status"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const Json candidate = collection::replacementCopyCandidate(templateRow, c.fields);
        try {
            store().withConnection([&](sqlite::Connection& db) {
                collection::validateReplacementCopyForReturn(db, "book", templateRow, kTenant, candidate);
            });
            ADD_FAILURE() << "accepted";
        } catch (const StateError& error) {
            EXPECT_EQ(error.refusalCode(), c.code);
            EXPECT_EQ(error.refusalValues(), c.values);
            const std::string arabic =
                localizedRefusalText(AppLanguage::Arabic, error.refusalCode(), error.refusalValues(), error.what());
            EXPECT_NE(arabic, error.what());
            EXPECT_NE(arabic.find(c.values.front().second), std::string::npos) << arabic;
        }
    }
}

TEST_F(ReplacementCopyTest, StoredDefinitionsCheckEachFieldType) {
    const auto field = [](const char* key, const char* type, Json extra = Json::object()) {
        Json definition{{"key", key}, {"label", std::string("L-") + key}, {"type", type}};
        for (const auto& [k, v] : extra.items()) definition[k] = v;
        return definition;
    };
    storeDefinitions("book",
                     Json{{"standard", Json::array({field("status", "Dropdown"), field("secret_note", "Text", {{"visible", false}})})},
                          {"custom", Json::array({field("pages", "Number"), field("signed", "Checkbox"),
                                                  field("bought", "Date"), field("scan", "File"), field("cover", "Image"),
                                                  field("shelf", "Dropdown", {{"options", Json::array({"A", Json{{"code", "b"}}})}}),
                                                  field("free", "Select", {{"options", Json::array()}}),
                                                  field("note", "Long Text", {{"maxLength", "3"}}), "not a map"})}});
    const std::vector<std::pair<Json, std::string>> cases = {
        {Json{{"pages", "12.50"}}, "(no error)"},
        {Json{{"pages", "NaN"}}, "L-pages must be a number."},
        {Json{{"pages", "Infinity"}}, "L-pages must be a number."},
        {Json{{"signed", "true"}}, "L-signed must be selected or cleared."},
        {Json{{"signed", false}}, "(no error)"},
        {Json{{"bought", "2024-02-29"}}, "(no error)"},
        {Json{{"bought", "2023-02-29"}}, "L-bought must be a valid date."},
        {Json{{"bought", "2024-2-9"}}, "L-bought must be a valid date."},
        {Json{{"bought", "0000-01-01"}}, "L-bought must fall from 1900 to 2199."},
        {Json{{"bought", "1899-12-31"}}, "L-bought must fall from 1900 to 2199."},
        {Json{{"bought", "9999-12-31"}}, "L-bought must fall from 1900 to 2199."},
        {Json{{"bought", "2199-12-31"}}, "(no error)"},
        {Json{{"scan", "Local\\Collections\\eBooks\\book-1.pdf"}}, "(no error)"},
        {Json{{"scan", "Local/Collections/eBooks/.hidden"}}, "L-scan has an invalid file."},
        {Json{{"scan", "Local/Collections/eBooks/CON.txt"}}, "L-scan has an invalid file."},
        {Json{{"scan", "Local/Collections/Music/a.mp3"}}, "L-scan has an invalid file."},
        {Json{{"scan", "/Local/Collections/eBooks/a.pdf"}}, "L-scan has an invalid file."},
        {Json{{"scan", "Local/Collections/eBooks/a..pdf"}}, "L-scan has an invalid file."},
        {Json{{"scan", Json{{"sourcePath", "/tmp/a.pdf"}}}}, "Prepare the replacement copy file before saving."},
        {Json{{"scan", Json{{"storagePath", "x"}}}}, "(no error)"},
        {Json{{"cover", Json{{"storagePath", "covers/a.png"}}}}, "(no error)"},
        {Json{{"cover", Json{{"storagePath", "a"}, {"dataUrl", "data:image/bmp;base64,AAAA"}}}}, "L-cover has an invalid image."},
        {Json{{"cover", Json{{"dataUrl", "data:image/png;base64,iVBO="}}}}, "(no error)"},
        {Json{{"cover", Json{{"bytes", "…"}}}}, "Prepare the replacement copy image before saving."},
        {Json{{"cover", Json{{"caption", "x"}}}}, "L-cover has an invalid image."},
        {Json{{"shelf", "B"}}, "(no error)"},
        {Json{{"shelf", "C"}}, "L-shelf is not a valid option."},
        {Json{{"free", "anything"}}, "(no error)"},
        {Json{{"note", "abcd"}}, "L-note must not exceed 3 characters."},
        {Json{{"secret_note", "kept"}}, "(no error)"},
        {Json{{"secret_note", "changed"}}, "A hidden replacement copy field cannot be changed."},
        {Json{{"status", "Issued"}}, "L-status is not a valid option."},
    };
    for (const auto& [fields, expected] : cases) EXPECT_EQ(check(fields), expected) << fields.dump();

    // A hidden field that the lent copy lacks may not be set at all.
    storeDefinitions("dvd", Json{{"standard", Json::array({field("region", "Text", {{"visible", false}})})}});
    EXPECT_EQ(check(Json{{"region", "2"}}, "dvd"), "A hidden replacement copy field cannot be changed.");
    EXPECT_EQ(check(Json{{"status", "checked_out"}}, "dvd"), "Copy status cannot be a circulation transaction state.");
}

// By material (the return's check) and with a lookup's row (the desk's scans): stored, bad, empty,
// blank or missing definitions, and another organization's.
TEST_F(ReplacementCopyTest, DefinitionsByMaterialAndOfARowSkipBadAndEmptyObjects) {
    storeDefinitions("book", Json{{"standard", Json::array()}});
    storeDefinitions("dvd", Json::object());
    exec("INSERT INTO collection_material_types (id, tenant_id, material_key, name, copy_fields_json) "
         "VALUES ('mt-x', ?, 'map', 'map', 'not json')",
         {kTenant});
    store().withConnection([&](sqlite::Connection& db) {
        const Json found = collection::replacementCopyDefinitionsByMaterial(db, kTenant, {" book", "book", "dvd", "map", ""});
        EXPECT_EQ(found.size(), 1u);
        EXPECT_TRUE(found.contains("book"));
        EXPECT_TRUE(collection::replacementCopyDefinitionsByMaterial(db, kTenant, {" "}).empty());

        const std::string column = collection::replacementCopyDefinitionsColumn(db, "?1", "?2");
        for (const auto& [key, stored] : std::vector<std::pair<std::string, bool>>{
                 {"book", true}, {"dvd", false}, {"map", false}, {"", false}, {"globe", false}}) {
            const auto row = db.queryOne("SELECT " + column + " AS stored", {std::string(kTenant), key});
            ASSERT_TRUE(row.has_value()) << key;
            const Json shown = collection::replacementCopyDefinitionsOf(row->at("stored"));
            const Json expected = stored ? Json{{"standard", Json::array()}} : collection::defaultReplacementCopyDefinitions();
            EXPECT_EQ(shown, expected) << key;
        }
        const auto otherOrganization = db.queryOne("SELECT " + column + " AS stored", {std::string("org-other"), std::string("book")});
        EXPECT_TRUE(otherOrganization->at("stored").is_null());
    });
}

TEST_F(ReplacementCopyTest, TheResolutionCheckNeedsAKeyAndThePermissions) {
    EXPECT_EQ(validate(resolutionRequest("waive", std::string(120, 'k'))), "(no error)")
        << "passes without reading the loan";
    EXPECT_EQ(validate(resolutionRequest("waive", std::string(121, 'k'))), "A valid retry key is required.");
    EXPECT_EQ(validate(resolutionRequest("waive", "   ")), "A valid retry key is required.");
    EXPECT_EQ(refusalOf([&] { circulation().validateCollectionReturnResolution(" ", resolutionRequest("return")); }),
              "Tenant and transaction are required.");

    store().setCurrentActorContext(false, {kLibrary}, std::string("desk"), std::vector<std::string>{"circulation.return"});
    EXPECT_EQ(validate(resolutionRequest("return")), "(no error)");
    EXPECT_THROW(circulation().validateCollectionReturnResolution(kTenant, resolutionRequest("waive")),
                 collection::CirculationValidationException);
    EXPECT_EQ(validate(resolutionRequest("waive")), "You do not have permission to override this return.");
    EXPECT_EQ(validate(resolutionRequest("collect_fine")), "You do not have permission to record this payment.");
    EXPECT_EQ(validate(resolutionRequest("accept_replacement")), "You do not have permission to add the replacement copy.");
    store().setCurrentActorContext(false, {kLibrary}, std::string("desk"), std::vector<std::string>{});
    EXPECT_EQ(validate(resolutionRequest("return")), "You do not have permission to return items.");
}

TEST_F(ReplacementCopyTest, AReplacementIsCheckedAgainstTheOpenLoanAndItsLibrary) {
    const Json loan = issue("c-1", "m-1");
    Json request = resolutionRequest("accept_replacement");
    request["transactionId"] = loan["id"];
    EXPECT_EQ(validate(request), "Replacement copy details are required.");
    request["replacementCopy"] = Json{{"accessionNumber", "A-2"}};
    EXPECT_EQ(validate(request), collection::copyIdentifierDuplicateMessage("accession", "A-2"));
    request["replacementCopy"] = Json{{"accessionNumber", ""}};
    EXPECT_EQ(validate(request), "Accession is required.");
    request["replacementCopy"] = Json{{"accessionNumber", "A-NEW"}};
    EXPECT_EQ(validate(request), "(no error)");

    giveBack(loan);
    EXPECT_EQ(validate(request), "The active loan is no longer available.");
    const Json held = reserve("c-2", "m-1");
    request["transactionId"] = held["id"];
    EXPECT_EQ(validate(request), "Only an active loan can be returned.");
}

TEST(ReplacementCopyValues, BlankValuesDatesAndOptions) {
    using namespace collection;
    EXPECT_TRUE(replacementValueIsBlank(Json()));
    EXPECT_TRUE(replacementValueIsBlank(Json(" ")));
    EXPECT_TRUE(replacementValueIsBlank(Json::object()));
    EXPECT_TRUE(replacementValueIsBlank(Json::array()));
    EXPECT_FALSE(replacementValueIsBlank(Json(0)));
    EXPECT_FALSE(replacementValueIsBlank(Json(false)));
    for (const char* text : {"2024-13-01", "2024-00-10", "24-01-01", "2024-01-01T00:00"}) EXPECT_FALSE(isValidDateOnly(text)) << text;
    EXPECT_TRUE(isValidDateOnly(" 2026-12-31 "));
    EXPECT_EQ(replacementDefinitionOptions(Json{{"key", "condition"}}).count("needs repair"), 1u);
    EXPECT_EQ(replacementDefinitionOptions(Json{{"key", "x"}, {"options", Json::array({" A ", nullptr, "", "null"})}}),
              (std::set<std::string>{"a"}));
    EXPECT_TRUE(containsTemporaryCopyFilePath(Json{{"a", Json::array({1, Json{{"b", Json{{"sourcePath", 1}}}}})}}));
    EXPECT_FALSE(containsTemporaryCopyFilePath(Json{{"a", "sourcePath"}}));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
