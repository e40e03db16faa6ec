#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "core/config/app_config.h"
#include "core/services/interfaces/member_type_service.h"
#include "core/services/interfaces/membership_plan_service.h"
#include "features/member_types/presentation/member_requests_pages.h"
#include "features/member_types/presentation/member_types_page.h"
#include "features/member_types/presentation/membership_plan_dialog.h"
#include "features/member_types/presentation/membership_plans_page.h"
#include "support/app_config_fakes.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

class FakeCatalogueTypes final : public MemberTypeService {
public:
    std::vector<MemberType> types;
    MemberTypeListResult getMemberTypes(const std::string&) override { return {types}; }
    MemberTypeTemplateResult getTemplates(const std::string&) override { return {}; }
    MemberType createMemberType(const MemberType& type) override { return type; }
    MemberType updateMemberType(const MemberType& type) override { return type; }
    MemberType updateMemberTypeStatus(const std::string& status, const std::string& id) override {
        for (auto& type : types) {
            if (type.id == id) type.status = status;
            if (type.id == id) return type;
        }
        throw std::runtime_error("Member type not found.");
    }
    void deleteMemberType(const std::string&) override {
        throw std::runtime_error("not used");
    }
};

class FakeCataloguePlans final : public MembershipPlanService {
public:
    std::vector<MembershipPlan> plans;
    std::mutex mutex;
    std::optional<MembershipPlan> updated;
    MembershipPlanListResult getMembershipPlans(const std::string&) override { return {plans}; }
    MembershipPlan createMembershipPlan(const MembershipPlan& plan) override { return plan; }
    MembershipPlan updateMembershipPlan(const MembershipPlan& plan) override {
        std::lock_guard lock(mutex);
        updated = plan;
        return plan;
    }
    MembershipPlan updateMembershipPlanStatus(const std::string&, const std::string&) override { return plans.front(); }
    MembershipPlan cloneMembershipPlan(const std::string&) override { return plans.front(); }
    void deleteMembershipPlan(const std::string&) override {}
};

MemberType catalogueType(const std::string& id, const std::string& name, const std::string& templateKey,
                         long long order) {
    MemberType type;
    type.id = id;
    type.name = name;
    type.code = "C" + id;
    type.templateKey = templateKey;
    type.displayOrder = order;
    return type;
}

class MemberCataloguePagesTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setSessionUser({.userId = "7", .name = "Staff", .role = "admin", .permissions = {}});
        library->tenants = {Tenant{"local-organization", "School", std::nullopt}};
        Library main;
        main.id = "lib-1";
        main.name = "Main";
        library->libraries = {main};
        services.library = [this] { return library; };
        services.memberTypes = [this] { return types; };
        services.membershipPlans = [this] { return plans; };
    }
    void TearDown() override {
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        UiStateFixture::TearDown();
    }

    testing::IsolatedDataFolder folder;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<testing::StubLibraryService> library = std::make_shared<testing::StubLibraryService>();
    std::shared_ptr<FakeCatalogueTypes> types = std::make_shared<FakeCatalogueTypes>();
    std::shared_ptr<FakeCataloguePlans> plans = std::make_shared<FakeCataloguePlans>();
    MemberCatalogueServices services;
};

TEST_F(MemberCataloguePagesTest, TypesAreSortedFilteredAndSwitchedInPlace) {
    types->types = {catalogueType("t2", "Zeta", "staff_employee", 0), catalogueType("t1", "Pupil", "student", 0),
                    catalogueType("t3", "Alpha", "public_member", 5)};
    MemberTypesPage page(*config, [] {}, services);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return !page.isLoading(); }));
    ASSERT_EQ(page.memberTypes().size(), 3u);
    EXPECT_EQ(page.memberTypes()[0].name, "Pupil");
    EXPECT_EQ(page.memberTypes()[2].name, "Alpha");
    page.searchField()->setText(QStringLiteral("STUDENT"));
    ASSERT_EQ(page.filteredTypes().size(), 1u);
    EXPECT_EQ(page.filteredTypes()[0].id, "t1");

    page.toggleStatus(page.memberTypes()[0]);
    ASSERT_TRUE(processEventsUntil([&] { return !page.isBusy(); }));
    EXPECT_EQ(page.messageLabel()->text(), QStringLiteral("Member type status updated successfully."));
    EXPECT_EQ(page.memberTypes()[0].status, "inactive");
}

TEST_F(MemberCataloguePagesTest, EditingAPlanThroughTheEditorKeepsWhatItDoesNotShow) {
    MembershipPlan plan;
    plan.id = "p1";
    plan.name = "Gold";
    plan.code = "GOLD";
    plan.tags = {"vip"};
    plan.displayOrder = 4;
    plan.setupMode = "advanced";
    plan.libraryIds = {"lib-1"};
    MembershipRuleGroup group;
    group.groupKey = "validity";
    MembershipRule renewal;
    renewal.ruleKey = "renewal_allowed";
    renewal.value = false;
    group.rules = {renewal};
    plan.ruleGroups = {group};
    plans->plans = {plan};
    MembershipPlansPage page(*config, [] {}, services);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return !page.isLoading(); }));

    bool edited = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<MembershipPlanDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->saveButton()->isEnabled());
        dialog->ruleField("borrow_limit")->setText(QStringLiteral("2"));
        EXPECT_TRUE(dialog->saveButton()->isEnabled());
        dialog->saveButton()->click();
        edited = true;
    });
    page.openEditor(page.plans().front());
    ASSERT_TRUE(edited);
    std::lock_guard lock(plans->mutex);
    ASSERT_TRUE(plans->updated);
    EXPECT_EQ(plans->updated->tags, (std::vector<std::string>{"vip"}));
    EXPECT_EQ(plans->updated->displayOrder, 4);
    EXPECT_EQ(plans->updated->setupMode, "advanced");
    EXPECT_EQ(plans->updated->ruleValue("renewal_allowed"), nlohmann::ordered_json(false));
    EXPECT_EQ(plans->updated->ruleValue("borrow_limit"), nlohmann::ordered_json(2));
    EXPECT_EQ(page.messageLabel()->text(), QStringLiteral("Membership plan updated successfully."));
}

TEST_F(MemberCataloguePagesTest, PendingRegistrationsInLocalModeShowOnlyTheNotice) {
    PendingRegistrationsPage page(*config, [] {});
    page.show();
    testing::processEventsFor(50);
    EXPECT_TRUE(page.notice()->isVisible());
    EXPECT_FALSE(page.registrationSwitch()->isEnabled());
    EXPECT_FALSE(page.registrationSwitch()->isChecked());
    EXPECT_FALSE(page.table()->isVisible());
    EXPECT_TRUE(page.registrations().empty());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
