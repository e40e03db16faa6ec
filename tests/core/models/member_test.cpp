#include "core/models/member.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

TEST(MemberModelTest, MemberReadsTolerantlyAndWritesThePayloadInOrder) {
    const auto member = Member::fromJson(Json::parse(R"({
        "id": 12, "tenant_id": "org-1", "member_type_id": "t1", "full_name": "Ada",
        "email": null, "phone": 5550, "must_change_password": "true", "membership_auto_renewal": "1",
        "library_ids": "lib-1, lib-2", "libraries": [{"id":"lib-1","name":"Main"}, "noise", 3],
        "member_type": "not an object", "membership_plan": {"id":"p1","name":"Gold"},
        "field_values": [{"field_key":"full_name","value":"Ada","display_order":"2"}, 7,
                         {"field_key":"tags","value":["a","b"]},
                         {"field_key":"x","value":null,"value_json":"[1]"},
                         {"field_key":"y","value_json":"[1]","display_value":"shown"}],
        "accounts": {"documents":[{"document_type":"payment_slip"}]}})"));
    EXPECT_EQ(member.id, "12");
    EXPECT_EQ(member.userId, "");
    EXPECT_EQ(member.status, "active");
    EXPECT_EQ(member.email, std::nullopt);
    EXPECT_EQ(member.phone, "5550");
    EXPECT_FALSE(member.mustChangePassword);
    EXPECT_TRUE(member.membershipAutoRenewal);
    EXPECT_EQ(member.libraryIds, (std::vector<std::string>{"lib-1", "lib-2"}));
    ASSERT_EQ(member.libraries.size(), 1u);
    EXPECT_EQ(member.libraries[0].id, "lib-1");
    EXPECT_FALSE(member.memberType.has_value());
    ASSERT_TRUE(member.membershipPlan.has_value());
    EXPECT_EQ(member.membershipPlan->id, "p1");
    ASSERT_EQ(member.fieldValues.size(), 4u);
    EXPECT_EQ(member.fieldValues[0].displayOrder, 2);
    EXPECT_EQ(member.fieldValues[0].inputType, "text");
    EXPECT_EQ(member.fieldValues[1].displayValue, "a, b");
    EXPECT_TRUE(member.fieldValues[2].value.is_null());  // "value" wins even when null
    EXPECT_EQ(member.fieldValues[3].value, "[1]");       // the stored text, not decoded
    EXPECT_EQ(member.fieldDisplay("y"), "shown");
    EXPECT_EQ(member.fieldDisplay("tags"), "a, b");
    EXPECT_EQ(member.fieldDisplay("missing"), "");
    EXPECT_EQ(member.fieldDisplay("Full_name"), "");
    ASSERT_TRUE(member.accounts.has_value());
    EXPECT_EQ((*member.accounts)["documents"][0]["document_type"], "payment_slip");

    EXPECT_EQ(member.toPayload().dump(),
              R"({"tenant_id":"org-1","member_type_id":"t1","membership_plan_id":"","status":"active",)"
              R"("library_ids":["lib-1","lib-2"],"field_values":[{"field_key":"full_name","value":"Ada"},)"
              R"({"field_key":"tags","value":["a","b"]},{"field_key":"x","value":null},)"
              R"({"field_key":"y","value":"[1]"}]})");

    for (const Json& flag : {Json(1), Json("1"), Json(true)}) {
        SCOPED_TRACE(flag.dump());
        EXPECT_TRUE(Member::fromJson(Json{{"must_change_password", flag}}).mustChangePassword);
    }
}

TEST(MemberModelTest, IdSettingsDefaultsRoundTripAndCopy) {
    const auto settings = MemberIdSettings::fromJson(Json::parse(
        R"({"mode":"Auto","member_type_chars":"abc","starting_number":10.0,"current_number":"7","use_member_type_code":1})"));
    EXPECT_EQ(settings.mode, "manual");
    EXPECT_EQ(settings.memberTypeChars, 3);
    EXPECT_EQ(settings.startingNumber, 1);
    EXPECT_EQ(settings.currentNumber, 7);
    EXPECT_TRUE(settings.useMemberTypeCode);
    EXPECT_EQ(settings.toJson().dump(),
              R"({"mode":"manual","prefix":"","use_member_type_code":true,"member_type_chars":3,"separator":"",)"
              R"("starting_number":1,"current_number":7,"total_digits":5,"postfix":"","reset_rule":"never"})");
    EXPECT_EQ(MemberIdSettings::fromJson(settings.toJson()).toJson(), settings.toJson());

    const auto copy = settings.copyWith({.mode = "auto", .prefix = "LIB", .totalDigits = 6});
    EXPECT_EQ(copy.mode, "auto");
    EXPECT_EQ(copy.prefix, "LIB");
    EXPECT_EQ(copy.totalDigits, 6);
    EXPECT_EQ(copy.currentNumber, 7);

    const auto preview = MemberIdSettingsPreview::fromJson(Json::parse(R"({"settings":"x","preview":"LIB-00001"})"));
    EXPECT_EQ(preview.settings.toJson(), MemberIdSettings{}.toJson());
    EXPECT_EQ(preview.preview, "LIB-00001");
}

TEST(MemberModelTest, EmailSettingsReadTheSuffixFromEitherKey) {
    const auto fallback = MemberEmailSettings::fromJson(Json::parse(R"({"domainSuffix":"auto","source":"member_id"})"));
    EXPECT_EQ(fallback.domainSuffix, "auto");
    EXPECT_EQ(fallback.source, "member_id");
    const auto first = MemberEmailSettings::fromJson(Json::parse(R"({"domain_suffix":".COM","domainSuffix":"auto"})"));
    EXPECT_EQ(first.domainSuffix, "local");
    EXPECT_EQ(MemberEmailSettings{}.toJson().dump(),
              R"({"mode":"manual","domain_base":"library","domain_suffix":"local","source":"name","separator":".",)"
              R"("serial_digits":0})");
    const auto copy = fallback.copyWith({.domainBase = "city", .serialDigits = 2});
    EXPECT_EQ(copy.domainBase, "city");
    EXPECT_EQ(copy.serialDigits, 2);
    EXPECT_EQ(copy.domainSuffix, "auto");

    const auto preview = MemberEmailSettingsPreview::fromJson(
        Json::parse(R"({"domain_adjusted":1,"message":"Changed","requested_domain_base":"x"})"));
    EXPECT_FALSE(preview.domainAdjusted);  // only the boolean true
    EXPECT_EQ(preview.message, "Changed");
    EXPECT_TRUE(MemberEmailSettingsPreview::fromJson(Json::parse(R"({"domain_adjusted":true})")).domainAdjusted);
}

TEST(MemberModelTest, ListCountsComeFromMetaOrThePage) {
    struct Case {
        const char* answer;
        long long total;
        long long overall;
    };
    const std::vector<Case> cases = {
        {R"({"members":[{"id":"a"},{"id":"b"}]})", 2, 2},
        {R"({"members":[{"id":"a"}],"meta":{"total":40}})", 40, 40},
        {R"({"members":[{"id":"a"}],"meta":{"total":"40","overall_total":90}})", 40, 90},
        {R"({"members":[{"id":"a"}],"meta":{"total":"many","overall_total":"x"}})", 1, 1},
        {R"({"members":[{"id":"a"}],"meta":[1]})", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const auto result = MemberListResult::fromJson(Json::parse(c.answer));
        EXPECT_EQ(result.total, c.total);
        EXPECT_EQ(result.overallTotal, c.overall);
    }
    const auto support = MemberListResult::fromJson(Json::parse(
        R"({"member_types":[{"id":"t1"}],"membership_plans":[{"id":"p1"}],"libraries":[{"id":"l1"}],
            "member_id_settings":{"preview":"M-1"},"member_email_settings":{"preview":"a@b.local"}})"));
    EXPECT_EQ(support.memberTypes.size(), 1u);
    EXPECT_EQ(support.membershipPlans.size(), 1u);
    EXPECT_EQ(support.libraries.size(), 1u);
    EXPECT_EQ(support.memberIdSettings.preview, "M-1");
    EXPECT_EQ(support.memberEmailSettings.preview, "a@b.local");
}

TEST(MemberModelTest, BatchAndImportResultsReadTheirCountsFromSummaryOrJob) {
    const auto fromSummary = MemberBatchResult::fromJson(Json::parse(R"({
        "summary":{"total":3,"success":"2","failed":1},"job":{"id":"j1","status":"completed","operation":"batch_update","success":9},
        "message":"Done","results":[{"member_id":"m1","success":1,"old_values":{"status":"active"},"new_values":{"x":1}},"x"],
        "members":[{"id":"m1"}]})"));
    EXPECT_EQ(fromSummary.total, 3);
    EXPECT_EQ(fromSummary.success, 2);
    EXPECT_EQ(fromSummary.failed, 1);
    EXPECT_EQ(fromSummary.operation, "batch_update");
    EXPECT_EQ(fromSummary.jobId, "j1");
    EXPECT_EQ(fromSummary.status, "completed");
    EXPECT_EQ(fromSummary.message, "Done");
    ASSERT_EQ(fromSummary.results.size(), 1u);
    EXPECT_TRUE(fromSummary.results[0].success);
    EXPECT_EQ(fromSummary.results[0].oldValues.dump(), R"({"status":"active"})");
    EXPECT_EQ(fromSummary.members.size(), 1u);

    const auto fromJob = MemberBatchResult::fromJson(
        Json::parse(R"({"operation":"promote","job":{"success":4,"skipped":"1","operation":"x"}})"));
    EXPECT_EQ(fromJob.success, 4);
    EXPECT_EQ(fromJob.skipped, 1);
    EXPECT_EQ(fromJob.operation, "promote");
    EXPECT_EQ(MemberBatchResult::fromJson(Json::object()).total, 0);

    const auto imported = MemberImportBatchResult::fromJson(Json::parse(R"({"job":{"success":5,"failed":"2"},
        "results":[{"row_number":"3","success":true,"member":{"id":"m9"}},
                   {"row_number":4,"member_id":"m1","member":{"id":"m2"},"message":"Saved"}]})"));
    EXPECT_EQ(imported.success, 5);
    EXPECT_EQ(imported.failed, 2);
    ASSERT_EQ(imported.results.size(), 2u);
    EXPECT_EQ(imported.results[0].rowNumber, 3);
    EXPECT_EQ(imported.results[0].memberId, "m9");
    EXPECT_EQ(imported.results[1].memberId, "m1");
}

TEST(MemberModelTest, ImportPayloadWritesIdOnlyWhenNotBlank) {
    MemberImportPayload row{.rowNumber = 2,
                            .id = "  ",
                            .memberTypeId = "t1",
                            .membershipPlanId = "",
                            .status = "active",
                            .libraryIds = {"l1"},
                            .fieldValues = {MemberFieldValue{.fieldKey = "full_name", .value = "Ada"}},
                            .reportValues = {"Ada", ""}};
    EXPECT_EQ(row.toJson().dump(),
              R"({"row_number":2,"member_type_id":"t1","membership_plan_id":"","status":"active","library_ids":["l1"],)"
              R"("field_values":[{"field_key":"full_name","value":"Ada"}],"report_values":["Ada",""]})");
    row.id = "m7";
    EXPECT_EQ(row.toJson().dump().substr(0, 27), R"({"row_number":2,"id":"m7",")");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
