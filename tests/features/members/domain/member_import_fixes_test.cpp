#include <gtest/gtest.h>

#include "features/members/domain/member_import_fixes.h"
#include "support/member_import_samples.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

MemberPreviewRow rowWith(long long number, std::string plan, std::string libraries = "Main Library") {
    MemberPreviewRow row;
    row.rowNumber = number;
    row.sourceValues = {{"membership plan code", std::move(plan)}, {"libraries", std::move(libraries)}};
    return row;
}

MemberImportIssue issue(std::string code, std::string fieldKey, std::string value, bool required = false) {
    MemberImportIssue made;
    made.code = std::move(code);
    made.fieldKey = std::move(fieldKey);
    made.value = std::move(value);
    if (!made.fieldKey.empty() && made.fieldKey != "member_type" && made.fieldKey != "membership_plan") {
        MemberTypeField field;
        field.fieldKey = made.fieldKey;
        field.required = required;
        made.fieldDefinition = field;
    }
    return made;
}

TEST(MemberImportFixes, SimilarRowsShareTheSpreadsheetValueOrTheIssue) {
    const MemberImportFieldCatalog fields(testing::memberImportSampleTypes());
    std::vector<MemberPreviewRow> rows{rowWith(2, "PLATINUM"), rowWith(3, "basic"), rowWith(4, " platinum "),
                                       rowWith(5, "")};
    rows[3].issues.push_back(issue("plan_invalid", "membership_plan", "Platinum"));
    const MemberImportFixScope similar{.applySimilar = true,
                                       .key = "membership_plan",
                                       .issueCode = "plan_invalid",
                                       .issueRawValue = "PLATINUM"};
    EXPECT_EQ(memberImportFixTargets(rows, rows[0], similar, fields), (std::vector<long long>{2, 4, 5}));
    EXPECT_EQ(memberImportFixTargets(rows, rows[1], {}, fields), (std::vector<long long>{3}));
    EXPECT_EQ(memberImportFixTargets(rows, rows[1], {.applyColumn = true, .key = "phone"}, fields),
              (std::vector<long long>{2, 3, 4, 5}));
    // An empty library cell: every row whose cell is empty.
    std::vector<MemberPreviewRow> libraries{rowWith(2, "BASIC", ""), rowWith(3, "BASIC", "Main Library"),
                                            rowWith(4, "BASIC", "")};
    EXPECT_EQ(memberImportFixTargets(libraries, libraries[0],
                                     {.applySimilar = true, .key = "libraries", .issueCode = "library_required", .issueRawValue = ""},
                                     fields),
              (std::vector<long long>{2, 4}));
}

TEST(MemberImportFixes, ABulkFixReportsAfterTheFirstRowEveryTwoHundredFiftyAndTheLast) {
    std::vector<long long> targets;
    for (long long n = 1; n <= 600; ++n) targets.push_back(n);
    MemberImportFixMerge merge(targets, {.values = {{"membership_plan", "BASIC"}}}, true);
    std::map<long long, MemberImportRowFix> fixes;
    fixes[7].values = {{"email", "kept@example.org"}};
    std::vector<long long> reports;
    while (!merge.finished()) {
        if (merge.step(fixes)) reports.push_back(merge.done());
    }
    EXPECT_EQ(reports, (std::vector<long long>{1, 251, 501, 600}));
    EXPECT_EQ(fixes.size(), 600u);
    EXPECT_EQ(*fixes[7].value("email"), "kept@example.org");
    EXPECT_EQ(*fixes[7].value("membership_plan"), "BASIC");
    MemberImportFixMerge single({3}, {.values = {{"membership_plan", "GLD"}}}, false);
    EXPECT_FALSE(single.step(fixes));
    EXPECT_TRUE(single.finished());
    EXPECT_EQ(*fixes[3].value("membership_plan"), "GLD");
}

TEST(MemberImportFixes, SkipRulesAndTheEmptyValues) {
    EXPECT_FALSE(canSkipMemberImportIssue(issue("member_type_invalid", "member_type", "X")));
    EXPECT_FALSE(canSkipMemberImportIssue(issue("plan_invalid", "membership_plan", "X")));
    EXPECT_FALSE(canSkipMemberImportIssue(issue("required", "email", "", true)));
    EXPECT_FALSE(canSkipMemberImportIssue(issue("import_failed", "", "")));
    EXPECT_TRUE(canSkipMemberImportIssue(issue("invalid_date", "date_of_birth", "31/02/2010")));
    EXPECT_TRUE(canSkipMemberImportIssue(issue("library_unmatched", "libraries", "Nowhere")));

    const MemberImportFixValues ignore = memberImportEmptyValueForIssue(issue("image_missing", "photo", "m1.png"));
    EXPECT_EQ(ignore.values, (std::vector<std::pair<std::string, std::string>>{{"photo", ""}, {"profile_image", ""}}));
    EXPECT_EQ(ignore.ignoreProfileImage, true);
    ASSERT_TRUE(ignore.image.has_value());
    EXPECT_FALSE(ignore.image->has_value());
    EXPECT_EQ(memberImportEmptyValueForIssue(issue("invalid_date", "date_of_birth", "x")).values,
              (std::vector<std::pair<std::string, std::string>>{{"date_of_birth", ""}}));

    MemberImportRowFix fix;
    fix.image = MemberImportImage{"/p/a.png", "bytes"};
    mergeMemberImportFix(fix, ignore);
    EXPECT_FALSE(fix.image.has_value());
    EXPECT_TRUE(fix.ignoreProfileImage);
    mergeMemberImportFix(fix, {.skip = true});
    EXPECT_TRUE(fix.skip);
    EXPECT_TRUE(fix.ignoreProfileImage);
}

TEST(MemberImportFixes, ControlValuesAndNames) {
    EXPECT_EQ(cleanMemberImportImageFileName("my photo (1).PNG"), "my_photo__1_.PNG");
    MemberPreviewRow row;
    row.libraryNames = "Main Library";
    MemberFieldValue phone;
    phone.fieldKey = "phone";
    phone.value = {{"dialing_code", "+44"}, {"phone", "+44 20 0000 0000"}};
    row.payload.fieldValues.push_back(phone);
    EXPECT_EQ(memberImportIssueCurrentValue(row, issue("phone_country_code", "phone", "raw")), "+44 20 0000 0000");
    EXPECT_EQ(memberImportIssueCurrentValue(row, issue("library_unmatched", "libraries", "X")), "Main Library");
    EXPECT_EQ(memberImportIssueCurrentValue(row, issue("library_unmatched", "libraries", "X"), "Branch 1"), "Branch 1");
    row.overrides.values = {{"libraries", "Branch 2"}};
    EXPECT_EQ(memberImportIssueCurrentValue(row, issue("library_unmatched", "libraries", "X")), "Branch 2");
    EXPECT_EQ(memberImportIssueDisplayValue(row, issue("library_required", "libraries", "")), "Branch 2");
    EXPECT_EQ(memberImportIssueKey(issue("plan_invalid", "membership_plan", "PLAT")), "plan_invalid:membership_plan:PLAT");

    EXPECT_TRUE(memberImportTokenChosen("main library; Branch 1", "Main Library"));
    EXPECT_FALSE(memberImportTokenChosen("Branch 1", "Main Library"));
    EXPECT_EQ(toggleMemberImportToken("main library| Branch 1", "Main Library", false), "Branch 1");
    EXPECT_EQ(toggleMemberImportToken("Branch 1", "Main Library", true), "Branch 1, Main Library");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
