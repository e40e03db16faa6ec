#include "core/services/implementations/sqlite/sqlite_member_service.h"

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/services/backend/unavailable_dashboard_calendar_notification_services.h"
#include "core/services/implementations/sqlite/member_settings_preview.h"
#include "core/utils/background_executor.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

Member memberNamed(const std::string& name, const std::string& email) {
    Member member;
    member.tenantId = "org-1";
    member.memberTypeId = "type-stu";
    member.membershipPlanId = "plan-1";
    member.libraryIds = {"lib-1"};
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"full_name", name}, {"email", email}, {"library_card_number", "MB-" + name}}) {
        MemberFieldValue field;
        field.fieldKey = key;
        field.value = value;
        member.fieldValues.push_back(field);
    }
    return member;
}

class SqliteMemberServiceTest : public testing::MemberStoreTest {
protected:
    std::shared_ptr<ManualBackgroundExecutor> executor = std::make_shared<ManualBackgroundExecutor>();
    SqliteMemberService service{store(), std::make_shared<UnavailableNotificationManagementService>(), executor};

    // The organization's notification rules exist once something was queued; all start switched off.
    void enableEmailRules() { exec("UPDATE local_notification_rules SET enabled = 1 WHERE channel = 'email'"); }
    long long deliveries(const std::string& eventKey) {
        return countOf("SELECT COUNT(*) FROM local_notification_deliveries WHERE event_key = ?", {eventKey});
    }
};

TEST_F(SqliteMemberServiceTest, AChangeIsQueuedAndTheSenderRunsInTheBackground) {
    testing::SupportLogRecording log;
    const Member created = service.createMember(memberNamed("Ada", "ada@example.org"), std::nullopt,
                                                std::string(" /pictures/ada.png "));
    EXPECT_EQ(created.fullName, "Ada");
    EXPECT_EQ(created.profileImage, "/pictures/ada.png");
    // The sender is started, never awaited; its failure is only logged.
    EXPECT_EQ(executor->pending(), 1u);
    EXPECT_EQ(executor->drain(), 1);
    EXPECT_NE(log.text().find("process notification queue"), std::string::npos);

    enableEmailRules();
    service.renewMember(created.id, std::nullopt);
    EXPECT_EQ(deliveries("membership_renewed"), 1);
    EXPECT_EQ(executor->pending(), 1u);
}

TEST_F(SqliteMemberServiceTest, AMemberChangeSucceedsWhenItsNotificationCannotBeQueued) {
    testing::SupportLogRecording log;
    Member member = service.createMember(memberNamed("Ada", "ada@example.org"), std::nullopt, std::nullopt);
    enableEmailRules();
    // A template that names an unknown value makes the queue refuse the event.
    exec("UPDATE local_notification_templates SET body = '{no_such_value}'");
    for (auto& field : member.fieldValues) {
        if (field.fieldKey == "full_name") field.value = "Ada Lovelace";
    }
    const Member updated = service.updateMember(member, std::nullopt);
    EXPECT_EQ(updated.fullName, "Ada Lovelace");
    EXPECT_EQ(textOf("SELECT full_name FROM members WHERE id = ?", {member.id}), "Ada Lovelace");
    EXPECT_NE(log.text().find("queue notification"), std::string::npos);
    EXPECT_EQ(deliveries("profile_updated"), 0);
}

TEST_F(SqliteMemberServiceTest, WritesNeedTheMemberKeysOfTheSession) {
    signInRestricted({"members.view"}, {"lib-1"});
    EXPECT_EQ(refusal([&] { service.createMember(memberNamed("Ada", "ada@example.org"), std::nullopt, std::nullopt); }),
              "The current staff role cannot perform this action.");
    EXPECT_EQ(refusal([&] { service.getMembers("org-1", {}); }), SqliteMemberService::kNotAvailableMessage);
}

TEST_F(SqliteMemberServiceTest, SettingsAreStoredNormalisedAndPreviewedForTheChosenType) {
    MemberEmailSettings email;
    email.mode = "auto";
    email.domainBase = "  My School.LOCAL ";
    email.domainSuffix = ".AUTO";
    email.separator = "+";
    email.serialDigits = 12;
    const auto saved = service.saveMemberEmailSettings("type-stu", email, "org-1");
    EXPECT_EQ(saved.settings.domainBase, "my-school");
    EXPECT_EQ(saved.settings.domainSuffix, "auto");
    EXPECT_EQ(saved.settings.separator, ".");
    EXPECT_EQ(saved.settings.serialDigits, 8);
    EXPECT_EQ(saved.preview, "student@my-school.auto");
    EXPECT_EQ(service.getMemberEmailSettings("org-1").settings.domainBase, "my-school");

    MemberIdSettings ids;
    ids.mode = "auto";
    ids.prefix = "LIB";
    ids.separator = "-";
    ids.totalDigits = 4;
    ids.startingNumber = 7;
    EXPECT_EQ(service.saveMemberIdSettings("type-stu", ids, "org-1").preview, "LIB-0007");
    EXPECT_EQ(service.getMemberIdSettings("org-1", std::nullopt).settings.prefix, "LIB");
}

TEST(MemberSettingsPreview, EmailSettingsAndSamplesFollowTheirCleaningRules) {
    MemberEmailSettings settings;
    settings.mode = "auto";
    settings.domainSuffix = "com";
    settings.separator = " _x";
    EXPECT_EQ(MemberSettingsPreview::normalizeEmailSettings(settings).domainSuffix, "local");
    EXPECT_EQ(MemberSettingsPreview::normalizeEmailSettings(settings).separator, "_");
    EXPECT_EQ(MemberSettingsPreview::normalizeEmailSettings(MemberEmailSettings{.domainBase = " -- "}).domainBase,
              "library");

    auto normalized = MemberSettingsPreview::normalizeEmailSettings(MemberEmailSettings{.mode = "auto"});
    EXPECT_EQ(MemberSettingsPreview::emailPreview(normalized, Json{{"name", "--Staff--"}}), "staff@library.local");
    EXPECT_EQ(MemberSettingsPreview::emailPreview(normalized, std::nullopt), "member@library.local");
    normalized.source = "member_id";
    EXPECT_EQ(MemberSettingsPreview::emailPreview(normalized, std::nullopt), "mb0001@library.local");
    normalized.mode = "manual";
    EXPECT_EQ(MemberSettingsPreview::emailPreview(normalized, std::nullopt), "");
}

TEST(MemberSettingsPreview, TheFallbackMemberIdAndTheViewPreferences) {
    MemberIdSettings ids;
    ids.mode = "auto";
    ids.prefix = "LIB";
    ids.separator = "-";
    ids.totalDigits = 4;
    ids.startingNumber = 7;
    EXPECT_EQ(MemberSettingsPreview::fallbackMemberIdPreview(ids, std::nullopt), "LIB-0007");
    ids.currentNumber = 12;
    EXPECT_EQ(MemberSettingsPreview::fallbackMemberIdPreview(ids, std::nullopt), "LIB-0013");
    ids.useMemberTypeCode = true;
    ids.memberTypeChars = 2;
    EXPECT_EQ(MemberSettingsPreview::fallbackMemberIdPreview(ids, Json{{"code", "s.T-x"}}), "LIB-sT-0013");
    ids.mode = "manual";
    EXPECT_EQ(MemberSettingsPreview::fallbackMemberIdPreview(ids, std::nullopt), "");

    const std::vector<std::string> offered{"name", "email", "phone"};
    EXPECT_EQ(MemberSettingsPreview::columnOrder(Json::array({"phone", "gone", "name", "name"}), offered),
              (std::vector<std::string>{"phone", "name", "name", "email"}));
    EXPECT_EQ(MemberSettingsPreview::columnOrder(Json("phone"), offered), offered);
    EXPECT_EQ(MemberSettingsPreview::viewMode(Json("grid")), "grid");
    EXPECT_EQ(MemberSettingsPreview::viewMode(Json("Grid")), "table");
    EXPECT_EQ(MemberSettingsPreview::viewMode(std::nullopt), "table");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
