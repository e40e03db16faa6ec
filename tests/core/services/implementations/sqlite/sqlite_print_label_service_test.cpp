#include <gtest/gtest.h>

#include "core/database/sqlite/modules/print_labels/print_label_store_fixture.h"
#include "core/services/implementations/sqlite/sqlite_print_label_service.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class SqlitePrintLabelServiceTest : public testing::PrintLabelStoreTest {
protected:
    SqlitePrintLabelService service{store()};

    // The support log's lines after the bracketed time.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> result;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            const auto body = line.find("] ");
            if (line.find("SqlitePrintLabelService") != std::string::npos && body != std::string::npos) {
                result.push_back(line.substr(body + 2));
            }
            start = end + 1;
        }
        return result;
    }
};

TEST_F(SqlitePrintLabelServiceTest, AFreshWorkspaceHoldsTheSixStartersAndTheDefaults) {
    testing::SupportLogRecording log;
    const Json workspace = service.getWorkspace(kTenant);
    std::vector<std::string> keys;
    for (auto it = workspace.begin(); it != workspace.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"starter_templates", "templates", "label_lists", "settings",
                                              "printer_calibration_profiles", "assets"}));
    std::vector<std::string> starters;
    for (const auto& starter : workspace["starter_templates"]) {
        starters.push_back(starter["id"].get<std::string>());
        EXPECT_EQ(starter["protected"], true);
        EXPECT_EQ(starter["canvas"]["unit"], "mm");
        EXPECT_EQ(starter["design"]["schema"], "shelvora.print_label_template");
        EXPECT_EQ(starter["design"]["single_side"], true);
        // Every element lies on its label.
        for (const auto& element : starter["design"]["elements"]) {
            EXPECT_LE(element["x"].get<double>() + element["w"].get<double>(), starter["canvas"]["width_mm"].get<double>());
            EXPECT_LE(element["y"].get<double>() + element["h"].get<double>(), starter["canvas"]["height_mm"].get<double>());
        }
    }
    EXPECT_EQ(starters, (std::vector<std::string>{"starter-barcode-label", "starter-barcode-label-66x27",
                                                  "starter-spine-label", "starter-shelf-label",
                                                  "starter-accession-label", "starter-barcode-spine-label"}));
    const Json& spine = workspace["starter_templates"][2];
    EXPECT_EQ(spine["design"]["elements"][0]["binding"], "callNumber");
    EXPECT_EQ(workspace["starter_templates"][3]["design"]["elements"][0]["binding"], "libraryName");
    EXPECT_EQ(workspace["starter_templates"][5]["label_type"], "barcode_spine");
    EXPECT_TRUE(workspace["templates"].empty());
    EXPECT_TRUE(workspace["label_lists"].empty());
    EXPECT_TRUE(workspace["printer_calibration_profiles"].empty());
    EXPECT_TRUE(workspace["assets"].empty());
    EXPECT_EQ(workspace["settings"]["default_template_id"], "starter-barcode-label");
    EXPECT_EQ(lines(log.text()), (std::vector<std::string>{
                                     "SqlitePrintLabelService: ACTION getWorkspace | tenant=local-organization",
                                     "SqlitePrintLabelService: ACTION getLabelLists | tenant=local-organization",
                                     "SqlitePrintLabelService: getLabelLists SUCCESS | count=0"}));
}

TEST_F(SqlitePrintLabelServiceTest, ListCallsAnswerTheListRowAndLogWithMaskedIds) {
    const auto copies = catalogue("Dune", {"D-1", "D-2"});
    testing::SupportLogRecording log;
    const Json list = service.createLabelList(kTenant, "Spines", "From the shelf", "collections", copies);
    EXPECT_EQ(list["items_count"], 2);
    EXPECT_EQ(list["source_type"], "collections");
    EXPECT_FALSE(list.contains("items"));
    const std::string id = list["id"].get<std::string>();
    const Json updated = service.updateLabelList(id, "Renamed", std::nullopt);
    EXPECT_EQ(updated["id"], id);
    EXPECT_EQ(updated["name"], "Renamed");

    const Json detail = service.getLabelListDetail(id);
    EXPECT_EQ(detail["items"].size(), 2u);
    EXPECT_EQ(service.deleteLabelLists({" " + id + " ", id, ""}, kTenant), 1);
    const std::string masked = id.substr(0, 3) + "..." + id.substr(id.size() - 3) + "(len=" + std::to_string(id.size()) + ")";
    EXPECT_EQ(lines(log.text()),
              (std::vector<std::string>{"SqlitePrintLabelService: ACTION getLabelListDetail | list=" + masked,
                                        "SqlitePrintLabelService: getLabelListDetail SUCCESS | list=" + masked + " items=2",
                                        "SqlitePrintLabelService: ACTION deleteLabelLists | tenant=local-organization count=1",
                                        "SqlitePrintLabelService: deleteLabelLists SUCCESS | requested=1 deleted=1"}));
}

TEST_F(SqlitePrintLabelServiceTest, AJobAlwaysTakesItsCopiesFromTheList) {
    const std::string listId = makeList(catalogue("Dune", {"D-1", "D-2", "D-3"}));
    const Json job = service.createGenerationJob(kTenant, "starter-barcode-label", listId, "print", "selected");
    EXPECT_EQ(job["source_mode"], "list");
    EXPECT_EQ(job["total"], 3);
    EXPECT_EQ(job["output_type"], "print");
    EXPECT_EQ(job["copy_ids"], Json::array());
    const Json done = service.processGenerationJob(job["id"].get<std::string>(), 100);
    EXPECT_EQ(done["status"], "completed");
    EXPECT_EQ(service.generateLabelList(listId, "starter-barcode-label", "print")["status"], "ready");
}

TEST_F(SqlitePrintLabelServiceTest, ProfileCallsLogMaskedUsersAndABlankUserFailsBeforeAnyLine) {
    testing::SupportLogRecording log;
    try {
        service.savePrinterCalibrationProfile(Json{{"name", "A4"}}, kTenant, "   ");
        ADD_FAILURE() << "saved without a user";
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "Unable to save printer calibration without a user.");
    }
    EXPECT_TRUE(lines(log.text()).empty());

    store().setCurrentActorContext(true, {}, std::string("abcdefg"));
    const Json saved = service.savePrinterCalibrationProfile(Json{{"name", "A4"}}, kTenant, " abcdefg ");
    const std::string id = saved["id"].get<std::string>();
    EXPECT_EQ(service.getPrinterCalibrationProfiles(kTenant, "abcdefg").size(), 1u);
    try {
        service.savePrinterCalibrationProfile(Json{{"id", "xyz"}}, kTenant, "abcdefg");
        ADD_FAILURE() << "saved over a profile that is not the user's";
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "Printer profile is not available to this user.");
    }
    service.deletePrinterCalibrationProfile(id);
    const std::string masked = id.substr(0, 3) + "..." + id.substr(id.size() - 3) + "(len=" + std::to_string(id.size()) + ")";
    EXPECT_EQ(lines(log.text()),
              (std::vector<std::string>{
                  "SqlitePrintLabelService: ACTION savePrinterCalibrationProfile | tenant=local-organization "
                  "user=abc...efg(len=7) profile=missing",
                  "SqlitePrintLabelService: savePrinterCalibrationProfile SUCCESS | profile=" + id,
                  "SqlitePrintLabelService: ACTION getPrinterCalibrationProfiles | tenant=local-organization "
                  "user=abc...efg(len=7)",
                  "SqlitePrintLabelService: getPrinterCalibrationProfiles SUCCESS | count=1",
                  "SqlitePrintLabelService: ACTION savePrinterCalibrationProfile | tenant=local-organization "
                  "user=abc...efg(len=7) profile=xyz(len=3)",
                  "SqlitePrintLabelService: ERROR savePrinterCalibrationProfile | tenant=local-organization "
                  "user=abc...efg(len=7) | Printer profile is not available to this user.",
                  "SqlitePrintLabelService: ACTION deletePrinterCalibrationProfile | profile=" + masked,
                  "SqlitePrintLabelService: deletePrinterCalibrationProfile SUCCESS | profile=" + id}));
}

TEST_F(SqlitePrintLabelServiceTest, TemplateCallsReachTheStoreAndAnArchivedTemplateStaysInTheWorkspace) {
    const Json saved = service.saveTemplate(Json{{"name", "Spine"}, {"label_type", "spine"}}, std::nullopt, kTenant);
    const std::string id = saved["id"].get<std::string>();
    EXPECT_EQ(service.duplicateTemplate(id)["name"], "Spine Copy");
    EXPECT_EQ(service.setDefaultTemplate(id, kTenant)["is_default"], true);
    EXPECT_EQ(service.archiveTemplate(id)["status"], "archived");
    const Json workspace = service.getWorkspace(kTenant);
    ASSERT_EQ(workspace["templates"].size(), 2u);
    bool archivedListed = false;
    for (const auto& labelTemplate : workspace["templates"]) archivedListed |= labelTemplate["status"] == "archived";
    EXPECT_TRUE(archivedListed);
    EXPECT_EQ(service.restoreTemplate(id)["status"], "active");
    EXPECT_EQ(service.saveSettings(Json{{"default_output", "print"}}, kTenant)["default_output"], "print");
    EXPECT_EQ(service.refreshPreviewSampleData(kTenant)["samples"].size(), 3u);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
