#include <gtest/gtest.h>

#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/services/backend/unavailable_dashboard_calendar_notification_services.h"
#include "core/services/implementations/sqlite/sqlite_member_service.h"
#include "core/utils/background_executor.h"
#include "core/utils/xlsx_test_archive.h"
#include "features/members/domain/member_export.h"
#include "features/members/domain/member_list_query.h"
#include "features/members/domain/member_promotion.h"
#include "features/members/domain/member_selection.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// The members page's steps over the local store: filter a class, select all filtered, promote,
// export; the same domain calls the page makes, without the widgets.
class MemberRecordsLocalFlowTest : public testing::MemberStoreTest {
protected:
    void SetUp() override {
        MemberStoreTest::SetUp();
        addField("class_grade", "Class", "text", 0, 5);
        addField("academic_session", "Session", "text", 0, 6);
    }
    Member student(const std::string& name, const std::string& grade) {
        Member member;
        member.tenantId = "org-1";
        member.memberTypeId = "type-stu";
        member.membershipPlanId = "plan-1";
        member.libraryIds = {"lib-1"};
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"full_name", name}, {"email", name + "@example.org"}, {"library_card_number", "MB-" + name},
                 {"class_grade", grade}, {"academic_session", "2024"}}) {
            MemberFieldValue field;
            field.fieldKey = key;
            field.value = value;
            member.fieldValues.push_back(field);
        }
        return service.createMember(member, std::nullopt, std::nullopt);
    }

    std::shared_ptr<SqliteMemberService> service_ = std::make_shared<SqliteMemberService>(
        store(), std::make_shared<UnavailableNotificationManagementService>(),
        std::make_shared<ManualBackgroundExecutor>());
    SqliteMemberService& service = *service_;
};

TEST_F(MemberRecordsLocalFlowTest, FilterAClassSelectAllPromoteAndExportAsOds) {
    const Member ada = student("Ada", "Class 5");
    const Member ben = student("Ben", "Class 5");
    const Member cy = student("Cy", "Class 6");

    MemberListQueryState query;
    ASSERT_TRUE(query.applySearch("Class 5", "class_grade", "exact"));
    const MemberListQuery list = query.listQuery({}, std::nullopt, false);
    const MemberListResult page = service.getMembers("org-1", list);
    ASSERT_EQ(page.total, 2);

    MemberSelection selection;
    selection.selectAllFiltered();
    const auto fetch = memberQueryPageFetch(service_, "org-1", list);
    const auto covered = collectSelectedMembers(selection, page.total, page.members, fetch);
    std::vector<std::string> coveredIds;
    for (const auto& member : covered) coveredIds.push_back(member.id);

    const auto preview = service.previewPromotion({.promotionType = "class", .sourceClass = "Class 5",
                                                   .sourceSession = "2024", .targetClass = nextPromotionLevel("class", "Class 5"),
                                                   .targetSession = smartTargetSession("class", "Class 5", "2024", "Class 6"),
                                                   .tenantId = "org-1"});
    const auto ids = membersToPromote(promotionSourceGroupIds(preview), coveredIds);
    ASSERT_EQ(ids.size(), 2u);
    const auto promoted = service.applyPromotion(
        {.memberIds = ids, .promotionType = "class", .targetClass = "Class 6", .targetSession = "2025", .tenantId = "org-1"});
    EXPECT_EQ(promoted.success, 2);
    for (const auto& id : {ada.id, ben.id}) {
        const Member member = service.getMember("org-1", id);
        EXPECT_EQ(member.fieldDisplay("class_grade"), "Class 6") << member.fullName;
        EXPECT_EQ(member.fieldDisplay("academic_session"), "2025") << member.fullName;
    }
    EXPECT_EQ(service.getMember("org-1", cy.id).fieldDisplay("academic_session"), "2024");

    // The exported members are read again from the store, as the page does for a selection.
    std::vector<Member> exported;
    for (const auto& id : ids) exported.push_back(service.getMember("org-1", id));
    const auto columns = memberExportColumns({}, {"full_name", "status"}, AppLanguage::English);
    const std::string ods = memberExportBytes(buildMemberExportTable(columns, "d/m/Y", exported), "ods");
    std::string content;
    for (const auto& [name, text] : testing::unzip(ods)) {
        if (name == "content.xml") content = text;
    }
    EXPECT_NE(content.find("<text:p>MB-Ada</text:p>"), std::string::npos);
    EXPECT_NE(content.find("<text:p>Ben</text:p>"), std::string::npos);
    EXPECT_EQ(content.find("Cy"), std::string::npos);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
