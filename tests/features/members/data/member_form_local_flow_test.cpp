#include <gtest/gtest.h>

#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/services/backend/unavailable_dashboard_calendar_notification_services.h"
#include "core/services/implementations/sqlite/sqlite_member_service.h"
#include "core/utils/background_executor.h"
#include "features/members/domain/member_form_state.h"
#include "features/members/domain/member_row_actions.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// The member form's and the renewal dialog's steps over the local store, without the widgets:
// an add in auto member-id mode with the first fees, then a renewal with its fee.
class MemberFormLocalFlowTest : public testing::MemberStoreTest {
protected:
    MemberFormInputs formInputs() {
        const MemberListResult page = service.getMembers("org-1", MemberListQuery{.includeSupport = true});
        MemberFormInputs inputs;
        inputs.tenantId = "org-1";
        for (const auto& type : page.memberTypes) {
            if (type.isActive()) inputs.memberTypes.push_back(type);
        }
        inputs.membershipPlans = page.membershipPlans;
        inputs.libraries = page.libraries;
        inputs.memberIdSettings = service.getMemberIdSettings("org-1", std::string("type-stu"));
        inputs.memberEmailSettings = page.memberEmailSettings;
        return inputs;
    }

    SqliteMemberService service{store(), std::make_shared<UnavailableNotificationManagementService>(),
                                std::make_shared<ManualBackgroundExecutor>()};
};

}  // namespace

TEST_F(MemberFormLocalFlowTest, AnAutoIdAddWithItsFeeAndALaterRenewalReachTheLedger) {
    useAutoMemberIds();
    MemberFormContext context;
    context.activeLibraryId = "lib-1";
    context.adminDialingCode = "+880";
    context.mayRecordPayment = true;
    MemberFormState form(formInputs(), context);
    EXPECT_EQ(form.effectiveMemberId(), "LIB-STU-00001");
    form.changePlan("plan-1");
    ASSERT_TRUE(form.showPaymentTab());
    EXPECT_EQ(form.fees().totalMinor(), 15000);
    form.setValue("full_name", "Ada Lovelace");
    form.setValue("email", "ada@example.org");
    ASSERT_FALSE(form.saveProblem()) << form.saveProblem()->message;

    auto collection = form.financialCollection("2026-01-01");
    ASSERT_TRUE(collection);
    (*collection)["actor_id"] = "someone-else";  // never trusted by the local services
    const Member created = service.createMember(form.memberToSave(), collection, form.uploadPath());
    EXPECT_EQ(created.fieldDisplay("library_card_number"), "LIB-STU-00001");
    const auto slip = memberPaymentDocumentNumber(created);
    ASSERT_TRUE(slip);
    EXPECT_EQ(textOf("SELECT created_by FROM account_invoices WHERE member_id = ?", {created.id}), "admin-uuid");

    // The form clears for the next member, whose id preview moves on.
    form.resetForNextMember("Member created successfully.");
    const int request = form.beginMemberIdSettingsRequest();
    ASSERT_TRUE(form.applyMemberIdSettings(request, service.getMemberIdSettings("org-1", std::string("type-stu"))));
    EXPECT_EQ(form.effectiveMemberId(), "LIB-STU-00002");

    const MemberListResult page = service.getMembers("org-1", MemberListQuery{.includeSupport = true});
    const MemberRenewalOffer offer =
        memberRenewalOffer(created, page.membershipPlans, page.libraries, std::string("lib-1"), true);
    ASSERT_TRUE(offer.mayCollect);
    EXPECT_EQ(offer.fee.minor, 15050);
    const auto answer = confirmMemberRenewal({.collectFee = true, .libraryId = offer.defaultLibrary}, "2026-01-05");
    ASSERT_EQ(answer.kind, MemberRenewalAnswer::Kind::RenewWithFee);
    const Member renewed = service.renewMember(created.id, answer.payment);
    ASSERT_TRUE(memberPaymentDocumentNumber(renewed));
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM account_invoices WHERE member_id = ? AND total_minor = 15050", {created.id}), 1);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
