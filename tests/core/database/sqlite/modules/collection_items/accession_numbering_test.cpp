#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/accession_numbering.h"
#include "core/database/sqlite/modules/collection_items/accession_settings.h"
#include "core/database/sqlite/modules/collection_items/numbering_seed.h"
#include "core/errors/errors.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::Json;

// --- Settings and texts -------------------------------------------------------------------------

TEST(AccessionSettings, BoundedIntParsesWholeIntegersOnly) {
    struct Case {
        Json value;
        std::int64_t expected;
    };
    const std::vector<Case> cases = {
        {Json(), 5},     {Json(" 7 "), 7}, {Json("+7"), 7},   {Json(-3), 1},      {Json(30), 12},
        {Json("5.0"), 5}, {Json(5.0), 5},  {Json("abc"), 5}, {Json(true), 5},    {Json("+-7"), 5},
        {Json("99999999999999999999"), 5}, {Json("0"), 1},    {Json(Json::object()), 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(collection::boundedInt(c.value, 1, 12, 5), c.expected) << c.value.dump();
    }
}

TEST(AccessionSettings, NormalisesAccessionAndBarcodeSettings) {
    EXPECT_EQ(collection::normalizeAccessionSettings(Json("auto")).dump(),
              R"({"mode":"manual","startingNumber":1,"totalDigits":5,"prefix":"","postfix":"","useCategoryCode":true,)"
              R"("categoryCodeCharacters":4,"separator":"-"})");
    const Json accession = collection::normalizeAccessionSettings(
        Json{{"autoGenerate", true}, {"startingNumber", 0}, {"totalDigits", 30}, {"prefix", "  ACC "},
             {"separator", "   "}, {"useCategoryCode", "false"}, {"categoryCodeCharacters", 9}});
    EXPECT_EQ(accession["mode"], "auto");
    EXPECT_EQ(accession["startingNumber"], 1);
    EXPECT_EQ(accession["totalDigits"], 12);
    EXPECT_EQ(accession["prefix"], "ACC");
    EXPECT_EQ(accession["separator"], "-");
    EXPECT_EQ(accession["useCategoryCode"], true);  // only the boolean false turns it off
    EXPECT_EQ(accession["categoryCodeCharacters"], 4);
    EXPECT_EQ(collection::normalizeAccessionSettingsWithMode(Json{{"mode", "auto"}}, "manual")["mode"], "manual");

    const Json barcode = collection::normalizeBarcodeSettings(
        Json{{"mode", "auto"}, {"autoSource", "accession"}, {"totalDigits", 30}});
    EXPECT_EQ(barcode.dump(),
              R"({"mode":"auto","source":"accession","startingNumber":1,"totalDigits":24,"prefix":"","postfix":"",)"
              R"("separator":"-"})");
    EXPECT_EQ(collection::normalizeBarcodeSettings(Json{{"source", "seq"}, {"autoSource", "accession"}})["source"],
              "sequence");
}

TEST(AccessionSettings, FormatsNumbersAndCategoryCodes) {
    const Json accession = collection::normalizeAccessionSettings(Json{{"prefix", "ACC"}, {"totalDigits", 5}});
    EXPECT_EQ(collection::formatAutoAccession(accession, 7, "", ""), "ACC00007");
    EXPECT_EQ(collection::formatAutoAccession(accession, 7, "SCI", "-"), "ACC-SCI-00007");
    EXPECT_EQ(collection::formatAutoAccession(accession, 1234567, "", ""), "ACC1234567");
    const Json barcode = collection::normalizeBarcodeSettings(Json{{"prefix", "BC"}, {"postfix", "X"}});
    EXPECT_EQ(collection::formatAutoBarcode(barcode, 12), "BC-000012-X");
    EXPECT_EQ(collection::formatAutoBarcode(collection::normalizeBarcodeSettings(Json{{"prefix", "BC"}}), 12), "BC-000012");

    EXPECT_EQ(collection::categoryCode("sci-ence", 3), "SCI");
    EXPECT_EQ(collection::categoryCode("\xD8\xB9\xD9\x84\xD9\x88\xD9\x85", 4), "");  // Arabic only
    const Json payload = {{"dataFields", {{"category", {{"a", "  "}, {"b", nullptr}, {"c", 42}, {"d", "Science"}}}}}};
    EXPECT_EQ(collection::accessionCategorySource(payload), "42");
    EXPECT_EQ(collection::accessionCategorySource(Json{{"dataFields", "nope"}}), "");
}

TEST(AccessionSettings, BarcodeValueSetsQrCodeOnlyWhenPresent) {
    const Json row = {{"accessionNumber", "A1"}};
    EXPECT_EQ(collection::barcodeQrWithValue(row, "B1").dump(), R"({"accessionNumber":"A1","barcode":"B1","barcodeQrCode":"B1"})");
    EXPECT_EQ(collection::barcodeQrWithValue(Json{{"qrCode", ""}}, "B1")["qrCode"], "B1");
    EXPECT_EQ(collection::barcodeQrWithValue(row, " "), row);
    EXPECT_EQ(collection::barcodeQrWithValue(row, std::nullopt), row);
}

TEST(AccessionSettings, AcquisitionDefaultsKeepCopyFieldsAndBarcodeSettings) {
    const Json defaults = collection::libraryCatalogAcquisitionDefaults(
        Json{{"language", "en"}}, Json{{"mode", "auto"}, {"prefix", " A "}}, Json("junk"));
    EXPECT_EQ(defaults["copyFields"], (Json{{"language", "en"}}));
    EXPECT_EQ(defaults["accessionSettings"]["mode"], "auto");
    EXPECT_EQ(defaults["accessionSettings"]["prefix"], "A");
    EXPECT_EQ(defaults["barcodeSettings"], Json::object());
}

// --- Numbering in the store -------------------------------------------------------------------

class AccessionNumberingTest : public NumberingStoreTest {
protected:
    static Json payload(const Json& accession, const Json& barcode = Json::object(), const Json& dataFields = Json::object()) {
        return Json{{"accessionSettings", accession}, {"barcodeSettings", barcode}, {"dataFields", dataFields}};
    }
    static Json blankRows(int count) {
        Json rows = Json::array();
        for (int i = 0; i < count; ++i) rows.push_back(Json{{"status", "available"}});
        return rows;
    }

    Json accessions(const Json& rows, const Json& given, bool fillMissingOnly = false, const std::string& library = "L1") {
        Json result;
        inTransaction([&](sqlite::Connection& db) {
            result = collection::applyAutoAccessions(db, kTenant, library, rows, given, fillMissingOnly);
        });
        return result;
    }
    Json barcodes(const Json& rows, const Json& given, bool fillMissingOnly = false) {
        Json result;
        inTransaction([&](sqlite::Connection& db) {
            result = collection::applyAutoBarcodeQr(db, kTenant, "L1", rows, given, fillMissingOnly);
        });
        return result;
    }
    static std::vector<std::string> column(const Json& rows, const char* key) {
        std::vector<std::string> values;
        for (const auto& r : rows) values.push_back(r.value(key, Json()).is_string() ? r[key].get<std::string>() : "-");
        return values;
    }
    std::vector<std::string> preview(const Json& request) {
        return collection::previewCollectionAccessionNumbers(store(), request);
    }

    const Json kAuto = {{"mode", "auto"}, {"prefix", "ACC"}, {"totalDigits", 5}};
};

TEST_F(AccessionNumberingTest, NumbersRowsAndWritesTheSeries) {
    setTenantMode("auto");
    const Json result = accessions(Json::array({Json{{"status", "available"}}, "not a row", Json{{"status", "lost"}}}),
                                   payload(kAuto));
    EXPECT_EQ(column(result, "accessionNumber"), (std::vector<std::string>{"ACC00001", "ACC00002"}));

    const auto series = rows("SELECT * FROM catalog_identifier_sequences");
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series[0]["scope"], "library");
    EXPECT_EQ(series[0]["scope_id"], "L1");
    EXPECT_EQ(series[0]["library_id"], "L1");
    EXPECT_EQ(series[0]["identifier_type"], "accession");
    EXPECT_EQ(series[0]["series_key"], "accession|ACC||||5");
    EXPECT_EQ(series[0]["series_prefix"], "ACC");
    EXPECT_TRUE(series[0]["series_suffix"].is_null());
    EXPECT_TRUE(series[0]["separator"].is_null());
    EXPECT_EQ(series[0]["last_number"], 2);
    EXPECT_EQ(Json::parse(series[0]["pattern_json"].get<std::string>())["mode"], "auto");

    // The next save continues the series, whatever the starting number says.
    Json later = kAuto;
    later["startingNumber"] = 500;
    EXPECT_EQ(column(accessions(blankRows(1), payload(later)), "accessionNumber"), (std::vector<std::string>{"ACC00003"}));
    EXPECT_EQ(count("catalog_identifier_sequences"), 1);
}

TEST_F(AccessionNumberingTest, CategoryCodeStartsItsOwnSeries) {
    setTenantMode("auto");
    const Json science = {{"category", {{"name", "Science"}}}};
    EXPECT_EQ(column(accessions(blankRows(1), payload(kAuto, {}, science)), "accessionNumber"),
              (std::vector<std::string>{"ACC-SCIE-00001"}));
    Json three = kAuto;
    three["categoryCodeCharacters"] = 3;
    exec("INSERT INTO catalog_identifier_sequences (id, tenant_id, scope, scope_id, library_id, identifier_type, "
         "series_key, last_number, created_at, updated_at) VALUES ('s1', ?, 'library', 'L1', 'L1', 'accession', "
         "'accession|ACC|SCI||-|5', 41, 'x', 'x')",
         {kTenant});
    EXPECT_EQ(column(accessions(blankRows(1), payload(three, {}, science)), "accessionNumber"),
              (std::vector<std::string>{"ACC-SCI-00042"}));
    // A category without Latin letters or digits gives no code and no separator.
    const Json arabic = {{"category", {{"name", "\xD8\xB9\xD9\x84\xD9\x88\xD9\x85"}}}};
    EXPECT_EQ(column(accessions(blankRows(1), payload(kAuto, {}, arabic)), "accessionNumber"),
              (std::vector<std::string>{"ACC00001"}));
    EXPECT_EQ(row("SELECT last_number FROM catalog_identifier_sequences WHERE series_key = 'accession|ACC|SCI||-|5'")
                  ->at("last_number"),
              42);
}

TEST_F(AccessionNumberingTest, SkipsNumbersTheLibraryHoldsUnderTheIdentifierRule) {
    setTenantMode("auto");
    exec("INSERT INTO catalog_identifier_sequences (id, tenant_id, scope, scope_id, library_id, identifier_type, "
         "series_key, last_number, created_at, updated_at) VALUES ('s1', ?, 'library', 'L1', 'L1', 'accession', "
         "'accession|ACC||||5', 2, 'x', 'x')",
         {kTenant});
    insertCopy(copiesRow("H3", "L1", "ACC00003"));
    // Another letter case and a blank: the same identifier, so it is skipped too.
    insertCopy(copiesRow("H4", "L1", "acc 00004"));
    writeCopy(copiesRow("H6", "L1", "Acc00006"));
    insertCopy(copiesRow("D7", "L1", "ACC00007"), "2026-02-01T00:00:00Z");  // deleted: free again
    insertCopy(copiesRow("O8", "L2", "ACC00008"));                          // other library

    const Json result = accessions(blankRows(4), payload(kAuto));
    EXPECT_EQ(column(result, "accessionNumber"),
              (std::vector<std::string>{"ACC00005", "ACC00007", "ACC00008", "ACC00009"}));
    EXPECT_EQ(row("SELECT last_number FROM catalog_identifier_sequences")->at("last_number"), 9);

    // Every generated number passes the uniqueness check of a save.
    store().withConnection([&](sqlite::Connection& db) {
        EXPECT_NO_THROW(collection::validateCopyIdentifierUniqueness(db, kTenant, "L1", result, {}));
    });
}

// Long runs of held numbers are walked on the indexes rather than probed one by one; the texts
// handed out are the ones a probe per number gives.
TEST_F(AccessionNumberingTest, RunsOfHeldNumbersAreSkippedAsTheProbesWouldSkipThem) {
    setTenantMode("auto");
    const Json twoDigits = {{"mode", "auto"}, {"prefix", "ACC"}, {"totalDigits", 2}};
    auto number = [](int n) { return std::string("ACC") + (n < 10 ? "0" : "") + std::to_string(n); };
    for (int n = 1; n <= 99; ++n) {
        if (n == 10 || n == 21 || n == 22) continue;
        insertCopy(copiesRow("H" + std::to_string(n), "L1", number(n)));
    }
    insertCopy(copiesRow("O10", "L2", "ACC10"));         // another library's: no hold here
    insertCopy(copiesRow("C21", "L1", "acc 21"));        // another case and a blank: held
    writeCopy(copiesRow("Y22", "L1", "ACC22"));          // held by its current history row alone
    exec("UPDATE copies SET accession_number = NULL WHERE id = 'Y22'");

    const Json result = accessions(blankRows(3), payload(twoDigits));
    // 10 is free; 11 to 99 are held, so the series goes on past its two digits.
    EXPECT_EQ(column(result, "accessionNumber"), (std::vector<std::string>{"ACC10", "ACC100", "ACC101"}));
    EXPECT_EQ(row("SELECT last_number FROM catalog_identifier_sequences")->at("last_number"), 101);
}

TEST_F(AccessionNumberingTest, AnUnreadableLastNumberRestartsTheSeriesAndStillSkipsHeldNumbers) {
    setTenantMode("auto");
    exec("INSERT INTO catalog_identifier_sequences (id, tenant_id, scope, scope_id, library_id, identifier_type, "
         "series_key, last_number, created_at, updated_at) VALUES ('s1', ?, 'library', 'L1', 'L1', 'accession', "
         "'accession|ACC||||5', 'junk', 'x', 'x')",
         {kTenant});
    insertCopy(copiesRow("H1", "L1", "ACC00001"));
    EXPECT_EQ(column(accessions(blankRows(2), payload(kAuto)), "accessionNumber"),
              (std::vector<std::string>{"ACC00002", "ACC00003"}));
    const auto series = rows("SELECT id, last_number FROM catalog_identifier_sequences");
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series[0]["id"], "s1");
    EXPECT_EQ(series[0]["last_number"], 3);
}

TEST_F(AccessionNumberingTest, FillMissingOnlyKeepsTypedNumbersAndAvoidsThem) {
    setTenantMode("auto");
    const Json rows = Json::array({Json{{"accessionNumber", "acc00001"}}, Json{{"accessionNumber", " "}}, Json::object()});
    const Json result = accessions(rows, payload(kAuto), true);
    EXPECT_EQ(column(result, "accessionNumber"), (std::vector<std::string>{"acc00001", "ACC00002", "ACC00003"}));

    // Nothing to number: the series is not created.
    exec("DELETE FROM catalog_identifier_sequences");
    accessions(Json::array({Json{{"accessionNumber", "X1"}}}), payload(kAuto), true);
    EXPECT_EQ(count("catalog_identifier_sequences"), 0);
}

TEST_F(AccessionNumberingTest, OrganizationModeManualGeneratesNoAccessionsButBarcodesStillRun) {
    setTenantMode("manual");
    const Json given = payload(kAuto, Json{{"mode", "auto"}, {"prefix", "BC"}, {"startingNumber", 12}});
    const Json numbered = accessions(blankRows(2), given);
    EXPECT_EQ(column(numbered, "accessionNumber"), (std::vector<std::string>{"-", "-"}));
    const Json coded = barcodes(numbered, given);
    EXPECT_EQ(column(coded, "barcode"), (std::vector<std::string>{"BC-000012", "BC-000013"}));
    EXPECT_EQ(column(coded, "barcodeQrCode"), (std::vector<std::string>{"BC-000012", "BC-000013"}));
    const auto series = rows("SELECT identifier_type, series_key, separator, last_number FROM catalog_identifier_sequences");
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series[0]["identifier_type"], "barcode_qr");
    EXPECT_EQ(series[0]["series_key"], "barcode_qr|BC||-|6");
    EXPECT_EQ(series[0]["separator"], "-");
    EXPECT_EQ(series[0]["last_number"], 13);

    // No organization row at all reads as manual.
    setTenantMode("auto", "other-org");
    EXPECT_EQ(column(accessions(blankRows(1), payload(kAuto)), "accessionNumber"), (std::vector<std::string>{"-"}));
}

TEST_F(AccessionNumberingTest, BarcodesFromAccessionsOrSequence) {
    const Json fromAccession = payload(Json::object(), Json{{"mode", "auto"}, {"source", "accession"}});
    const Json rows = Json::array({Json{{"accessionNumber", " ACC1 "}}, Json{{"accessionNumber", ""}},
                                   Json{{"accessionNumber", "ACC3"}, {"qrCode", "Q3"}}});
    const Json coded = barcodes(rows, fromAccession, true);
    EXPECT_EQ(column(coded, "barcode"), (std::vector<std::string>{"ACC1", "-", "-"}));
    EXPECT_EQ(count("catalog_identifier_sequences"), 0);

    // A held barcode (or QR code, any case) is skipped; a typed one in the same save too.
    writeCopy(copiesRow("Q", "L1", "", "", "bc-000001"));
    const Json sequence = payload(Json::object(), Json{{"mode", "auto"}, {"prefix", "BC"}});
    const Json mixed = barcodes(Json::array({Json::object(), Json{{"barcodeQrCode", "BC-000002"}}, Json::object()}),
                                sequence, true);
    EXPECT_EQ(column(mixed, "barcode"), (std::vector<std::string>{"BC-000003", "-", "BC-000004"}));
}

TEST_F(AccessionNumberingTest, NumberingRollsBackWithTheCallersTransaction) {
    setTenantMode("auto");
    const int failures = expectAllOrNothing({"catalog_identifier_sequences"}, [&] {
        inTransaction([&](sqlite::Connection& db) {
            collection::applyAutoAccessions(db, kTenant, "L1", blankRows(2), payload(kAuto));
            collection::applyAutoBarcodeQr(db, kTenant, "L1", blankRows(2),
                                           payload(kAuto, Json{{"mode", "auto"}}));
        });
    });
    EXPECT_GT(failures, 0);
    EXPECT_EQ(count("catalog_identifier_sequences"), 2);
}

// --- Preview -------------------------------------------------------------------------------------

TEST_F(AccessionNumberingTest, PreviewWritesNothing) {
    setTenantMode("auto");
    exec("INSERT INTO catalog_identifier_sequences (id, tenant_id, scope, scope_id, library_id, identifier_type, "
         "series_key, last_number, created_at, updated_at) VALUES ('s1', ?, 'library', 'L1', 'L1', 'accession', "
         "'accession|ACC||||5', 6, 'x', 'x')",
         {kTenant});
    insertCopy(copiesRow("H", "L1", "ACC 00008"));
    const std::string before = snapshot({"catalog_identifier_sequences", "copies", "copy_identifiers"});

    const Json request = {{"tenant_id", kTenant}, {"library_id", "L1"}, {"accessionSettings", kAuto}, {"copyCount", 3},
                          {"copyRows", Json::array({Json{{"accessionNumber", "ACC00007"}}})}};
    EXPECT_EQ(preview(request), (std::vector<std::string>{"ACC00007", "ACC00009", "ACC00010"}));
    EXPECT_EQ(preview(request), (std::vector<std::string>{"ACC00007", "ACC00009", "ACC00010"}));
    EXPECT_EQ(snapshot({"catalog_identifier_sequences", "copies", "copy_identifiers"}), before);
}

TEST_F(AccessionNumberingTest, PreviewCountsAndEmptyCases) {
    setTenantMode("auto");
    auto request = [&](const Json& extra) {
        Json r = {{"tenant_id", kTenant}, {"library_id", "L1"}, {"accessionSettings", kAuto}};
        r.update(extra);
        return r;
    };
    EXPECT_TRUE(preview(request(Json{{"copyCount", 0}})).empty());
    EXPECT_EQ(preview(request(Json{{"copyCount", 5000}})).size(), 1000u);
    EXPECT_EQ(preview(request(Json{{"copyRows", blankRows(2)}})).size(), 2u);
    EXPECT_EQ(preview(request(Json{{"copyCount", "many"}})).size(), 1u);
    EXPECT_EQ(preview(request(Json::object())).size(), 1u);
    EXPECT_TRUE(preview(request(Json{{"library_id", " "}})).empty());
    EXPECT_TRUE(preview(request(Json{{"tenant_id", "other-org"}})).empty());  // manual without a row
}

TEST_F(AccessionNumberingTest, PreviewChecksTheActorsLibraryAccess) {
    setTenantMode("auto");
    store().setCurrentActorContext(false, {"L2"}, std::string("staff-1"), std::vector<std::string>{"collections.view"});
    const Json request = {{"tenant_id", kTenant}, {"library_id", "L1"}, {"accessionSettings", kAuto}};
    EXPECT_THROW(
        {
            try {
                preview(request);
            } catch (const StateError& error) {
                EXPECT_STREQ(error.what(), "The current staff account cannot access this library.");
                throw;
            }
        },
        StateError);
    Json allowed = request;
    allowed["library_id"] = "L2";
    EXPECT_EQ(preview(allowed).size(), 1u);
}

// --- The organization's mode ------------------------------------------------------------------

TEST_F(AccessionNumberingTest, SavesTheModeWithRevisions) {
    const Json missing = collection::getCollectionAccessionSettings(store(), kTenant);
    EXPECT_EQ(missing.dump(), R"({"tenantId":"org-1","mode":"manual"})");

    const Json created = collection::saveCollectionAccessionSettings(store(), 0, "manual", kTenant, "someone");
    EXPECT_EQ(created["revision"], 1);
    EXPECT_EQ(created["mode"], "manual");
    EXPECT_EQ(row("SELECT updated_by FROM collection_accession_settings WHERE tenant_id = ?", {kTenant})->at("updated_by"), "local-admin");

    // The same mode: nothing written, the stored record answered.
    const std::string before = snapshot({"collection_accession_settings"});
    const Json same = collection::saveCollectionAccessionSettings(store(), 1, "manual", kTenant, "someone");
    EXPECT_EQ(snapshot({"collection_accession_settings"}), before);
    EXPECT_EQ(same["revision"], 1);
    EXPECT_TRUE(same.contains("createdAt"));

    const Json changed = collection::saveCollectionAccessionSettings(store(), 1, "auto", kTenant, "someone");
    EXPECT_EQ(changed.dump(), Json({{"id", created["id"]}, {"tenantId", kTenant}, {"mode", "auto"}, {"revision", 2},
                                    {"updatedAt", changed["updatedAt"]}})
                                  .dump());
    const Json read = collection::getCollectionAccessionSettings(store(), kTenant);
    EXPECT_EQ(read["mode"], "auto");
    EXPECT_EQ(read["revision"], 2);
    // Anything but exactly "auto" is manual.
    EXPECT_EQ(collection::saveCollectionAccessionSettings(store(), 2, "AUTO", kTenant, std::nullopt)["mode"], "manual");
}

TEST_F(AccessionNumberingTest, StaleRevisionIsRefusedAndWritesNothing) {
    collection::saveCollectionAccessionSettings(store(), 0, "auto", kTenant, std::nullopt);
    const std::string before = snapshot({"collection_accession_settings"});
    for (const std::int64_t stale : {0, 2}) {
        try {
            collection::saveCollectionAccessionSettings(store(), stale, "manual", kTenant, std::nullopt);
            ADD_FAILURE() << "revision " << stale << " was accepted";
        } catch (const StateError& error) {
            EXPECT_STREQ(error.what(), "Accession settings changed in another session. Reload and try again.");
        }
    }
    EXPECT_EQ(snapshot({"collection_accession_settings"}), before);
    const int failures = expectAllOrNothing({"collection_accession_settings"}, [&] {
        collection::saveCollectionAccessionSettings(store(), 1, "manual", kTenant, std::nullopt);
    });
    EXPECT_GT(failures, 0);
}

TEST_F(AccessionNumberingTest, ChangingTheModeNeedsOrganizationUpdate) {
    store().setCurrentActorContext(false, {"L1"}, std::string("staff-1"), std::vector<std::string>{"collections.update"});
    EXPECT_THROW(collection::saveCollectionAccessionSettings(store(), 0, "auto", kTenant, std::nullopt), StateError);
    EXPECT_FALSE(row("SELECT id FROM collection_accession_settings WHERE tenant_id = ?", {kTenant}));
    store().setCurrentActorContext(false, {"L1"}, std::string("staff-1"), std::vector<std::string>{"organization.update"});
    EXPECT_EQ(collection::saveCollectionAccessionSettings(store(), 0, "auto", kTenant, std::nullopt)["revision"], 1);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
