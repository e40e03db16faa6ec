#include <gtest/gtest.h>

#include "features/members/domain/member_import_failure_report.h"
#include "support/member_import_samples.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(MemberImportTemplate, WithoutListsTheExampleUsesItsStandIns) {
    const Rows rows = memberImportTemplateRows({}, {}, {}, "d/m/Y");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Member Type Code", "Membership Plan Code", "Libraries", "Status"}));
    EXPECT_EQ(rows[1][2], "Required when more than one library exists; blank uses the only library");
    EXPECT_EQ(rows[2], (std::vector<std::string>{"STUDENT", "BASIC", "Main Library", "active"}));
}

TEST(MemberImportTemplate, FieldsGiveColumnsGuidanceAndExamples) {
    const Rows rows = memberImportTemplateRows(testing::memberImportSampleTypes(), testing::memberImportSamplePlans(),
                                               testing::memberImportSampleLibraries(), "d/m/Y");
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Member Type Code", "Membership Plan Code", "Libraries", "Status",
                                                 "Member ID", "Full Name", "Email", "Phone", "Date of Birth", "Photo",
                                                 "Department"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Required", "Required",
                                                 "Required when more than one library exists; blank uses the only library",
                                                 "Optional", "Required", "Required", "Required", "Optional", "Optional",
                                                 "Optional", "Optional"}));
    EXPECT_EQ(rows[2][0], "STU");
    EXPECT_EQ(rows[2][1], "BASIC");
    EXPECT_EQ(rows[2][2], "Main Library");
    EXPECT_EQ(rows[2][4], "MB0001");
    EXPECT_EQ(rows[2][7], "9876543210");
    EXPECT_EQ(rows[2][8], "25/12/2025");
    EXPECT_EQ(rows[2][9], "member.webp");
    EXPECT_EQ(rows[2][10], "Department");
}

TEST(MemberImportTemplate, ExamplesByInputType) {
    const auto example = [](std::string type, std::vector<std::string> options = {}) {
        MemberTypeField field;
        field.fieldKey = "extra";
        field.label = "Extra";
        field.inputType = std::move(type);
        field.options = std::move(options);
        return memberImportTemplateExample(field, "Y-m-d");
    };
    EXPECT_EQ(example("date"), "2025-12-25");
    EXPECT_EQ(example("number"), "1");
    EXPECT_EQ(example("single_select"), "Option A");
    EXPECT_EQ(example("single_select", {"Red", "Blue"}), "Red");
    EXPECT_EQ(example("multi_select", {"Red", "Blue", "Green"}), "Red, Blue");
    EXPECT_EQ(example("multi_select", {"Red"}), "Red");
    EXPECT_EQ(example("multi_select"), "");
    EXPECT_EQ(example("checkbox"), "Yes");
    EXPECT_EQ(example("text"), "Extra");
    EXPECT_EQ(memberImportDateExample("d M Y"), "25 Dec 2025");
}

TEST(MemberImportCsv, EveryCellQuotedWithoutByteOrderMark) {
    const std::string csv = memberImportCsv({{"a \"quoted\" word", "one, two", "line\nbreak", ""}, {"+44 20"}});
    EXPECT_EQ(csv, "\"a \"\"quoted\"\" word\",\"one, two\",\"line\nbreak\",\"\"\r\n\"+44 20\"");
}

TEST(MemberImportFailureReport, RowsWithReasonsOnlyPaddedToTheHeaders) {
    MemberPreviewRow twoErrors;
    twoErrors.reportValues = {"STU"};
    twoErrors.errors = {"Membership plan is not recognized.", "Email is required."};
    MemberPreviewRow warningOnly;
    warningOnly.reportValues = {"STU", "BASIC", "Main Library"};
    warningOnly.warnings = {"Profile image was not found in the selected ZIP."};
    const Rows report = buildMemberImportFailureReport("Error Reason", {"Type", "Plan", "Libraries"},
                                                       memberImportFailureRows({&twoErrors, &warningOnly}));
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0], (std::vector<std::string>{"Type", "Plan", "Libraries", "Error Reason"}));
    EXPECT_EQ(report[1], (std::vector<std::string>{"STU", "", "",
                                                   "Membership plan is not recognized. | Email is required."}));
    const Rows onlyWarnings =
        buildMemberImportFailureReport("Error Reason", {"Type"}, memberImportFailureRows({&warningOnly}));
    EXPECT_EQ(onlyWarnings.size(), 1u);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
