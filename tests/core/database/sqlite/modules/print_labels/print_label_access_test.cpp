#include <gtest/gtest.h>

#include <functional>

#include "core/database/sqlite/query_plan_check.h"
#include "print_label_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kRefused = "The current staff role cannot perform this action.";

class PrintLabelAccessTest : public testing::PrintLabelStoreTest {
protected:
    PrintLabelAccessTest() {
        copies = catalogue("Dune", {"D-1", "D-2"});
        listId = makeList(copies);
        templateId = labels().savePrintLabelTemplateRow(Json{{"name", "Spine"}}, kTenant)["id"].get<std::string>();
        jobId = labels().createPrintLabelGenerationJobRow(Json{{"list_id", listId}})["id"].get<std::string>();
        store().setCurrentActorContext(true, {}, std::string("staff-uuid"));
        profileId = labels()
                        .savePrintLabelPrinterCalibrationProfile(Json{{"name", "A4"}}, kTenant, "staff-uuid")["id"]
                        .get<std::string>();
    }

    struct Operation {
        const char* name;
        const char* key;
        std::function<void()> run;
    };

    std::vector<Operation> operations() {
        auto& store = labels();
        return {
            {"templates", "print_labels.view", [&] { store.getPrintLabelTemplateRows(kTenant); }},
            {"settings", "print_labels.view", [&] { store.getPrintLabelSettingsRow(kTenant); }},
            {"lists", "print_labels.view", [&] { store.getPrintLabelListRows(kTenant); }},
            {"list detail", "print_labels.view", [&] { store.getPrintLabelListDetailRow(listId); }},
            {"samples", "print_labels.view", [&] { store.refreshPrintLabelPreviewSampleRows(kTenant); }},
            {"profiles", "print_labels.view", [&] { store.getPrintLabelPrinterCalibrationProfiles(kTenant, "staff-uuid"); }},
            {"save profile", "print_labels.view",
             [&] { store.savePrintLabelPrinterCalibrationProfile(Json{{"name", "Roll"}}, kTenant, "staff-uuid"); }},
            {"delete profile", "print_labels.view", [&] { store.deletePrintLabelPrinterCalibrationProfile(profileId); }},
            {"create list", "print_labels.generate", [&] { makeList(copies); }},
            {"update list", "print_labels.generate", [&] { store.updatePrintLabelListRow(listId, "Renamed", std::nullopt); }},
            {"generate list", "print_labels.generate", [&] { store.generatePrintLabelListRow(listId, Json::object()); }},
            {"create job", "print_labels.generate",
             [&] { store.createPrintLabelGenerationJobRow(Json{{"list_id", listId}}); }},
            {"process job", "print_labels.generate", [&] { store.processPrintLabelGenerationJobRow(jobId, 1); }},
            {"delete lists", "print_labels.generate", [&] { store.deletePrintLabelListRows({"none"}, kTenant); }},
            {"delete list", "print_labels.generate", [&] { store.deletePrintLabelListRow("none"); }},
            {"new template", "print_labels.create",
             [&] { store.savePrintLabelTemplateRow(Json{{"name", "New"}}, kTenant); }},
            {"duplicate", "print_labels.create", [&] { store.duplicatePrintLabelTemplateRow(templateId); }},
            {"save stored template", "print_labels.update",
             [&] { store.savePrintLabelTemplateRow(Json{{"name", "Spine 2"}}, kTenant, templateId); }},
            {"archive", "print_labels.update", [&] { store.archivePrintLabelTemplateRow(templateId); }},
            {"restore", "print_labels.update", [&] { store.restorePrintLabelTemplateRow(templateId); }},
            {"default", "print_labels.update", [&] { store.setDefaultPrintLabelTemplateRow(templateId, kTenant); }},
            {"save settings", "print_labels.settings", [&] { store.savePrintLabelSettingsRow(Json::object(), kTenant); }},
        };
    }

    std::vector<std::string> copies;
    std::string listId;
    std::string templateId;
    std::string jobId;
    std::string profileId;
};

TEST_F(PrintLabelAccessTest, EachOperationNeedsItsOwnPermissionKey) {
    const std::vector<std::string> keys = {"print_labels.view", "print_labels.generate", "print_labels.create",
                                           "print_labels.update", "print_labels.settings"};
    for (const auto& operation : operations()) {
        std::vector<std::string> others;
        for (const auto& key : keys) {
            if (key != operation.key) others.push_back(key);
        }
        signInStaff(others);
        EXPECT_EQ(errorOf(operation.run), kRefused) << operation.name;
        signInStaff({operation.key});
        EXPECT_EQ(errorOf(operation.run), "(no error)") << operation.name;
    }
    // An empty role holds nothing.
    signInStaff({});
    for (const auto& operation : operations()) EXPECT_EQ(errorOf(operation.run), kRefused) << operation.name;
}

// Every lookup of the label operations is served by an index, none reads the copies by the
// organization alone (a list's copies by their ids, not every live copy checked against them) on a
// store without statistics, and the list detail is one query.
TEST_F(PrintLabelAccessTest, EveryLookupIsServedByAnIndexAndTheDetailIsOneQuery) {
    for (int i = 0; i < 5; ++i) catalogue("Filler " + std::to_string(i), {"F-" + std::to_string(i)});
    exec("DROP TABLE IF EXISTS sqlite_stat1");
    exec("DROP TABLE IF EXISTS sqlite_stat4");
    std::vector<std::string> statements;
    {
        testing::StatementTrace trace(store());
        for (const auto& operation : operations()) operation.run();
        statements = trace.statements();
    }
    const auto scans = testing::wholeTableScans(
        store(), statements,
        {"print_label_lists", "print_label_list_items", "print_label_templates", "print_label_settings",
         "print_label_printer_calibration_profiles", "print_label_jobs", "copies", "library_catalogs", "catalogs",
         "catalog_classifications", "catalog_contributors", "libraries", "users"});
    EXPECT_TRUE(scans.empty()) << ::testing::PrintToString(scans);
    const auto wide = testing::wholeOrganizationReads(store(), statements, {"copies", "library_catalogs", "catalogs"});
    EXPECT_TRUE(wide.empty()) << ::testing::PrintToString(wide);

    testing::StatementTrace trace(store());
    const Json detail = labels().getPrintLabelListDetailRow(listId);
    EXPECT_EQ(detail["items"].size(), 2u);
    int copyReads = 0;
    for (const auto& sql : trace.statements()) copyReads += sql.find("FROM print_label_list_items") != std::string::npos;
    EXPECT_EQ(copyReads, 1);
}

// A new list is one transaction: a failure at any statement leaves nothing behind.
TEST_F(PrintLabelAccessTest, ANewListIsWrittenWholeOrNotAtAll) {
    const std::vector<std::string> tables = {"print_label_lists", "print_label_list_items"};
    const long long lists = count("print_label_lists");
    // A failure in the read of the new list after its commit leaves the list, as it should.
    const int failures = expectNoPartialRows(tables, [&] { makeList(copies); },
                                             [&] { return count("print_label_lists") > lists; });
    EXPECT_GT(failures, 2);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
