#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/services/backend/unavailable_dashboard_calendar_notification_services.h"
#include "core/services/implementations/sqlite/sqlite_library_service.h"
#include "core/services/implementations/sqlite/sqlite_member_service.h"
#include "core/services/implementations/sqlite/sqlite_member_type_service.h"
#include "core/services/implementations/sqlite/sqlite_membership_plan_service.h"
#include "core/utils/background_executor.h"
#include "core/widgets/table_action_menu.h"
#include "features/member_types/presentation/member_catalogue_ui.h"
#include "features/member_types/presentation/member_type_dialog.h"
#include "features/member_types/presentation/member_types_page.h"
#include "features/members/presentation/member_form_dialog.h"
#include "features/members/presentation/members_page.h"
#include "support/app_config_fakes.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

// The open member form, if any.
MemberFormDialog* openMemberForm() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<MemberFormDialog*>(widget); form && form->isVisible()) return form;
    }
    return nullptr;
}

// The text field inside a member form input box ("member-field-<key>").
QLineEdit* memberFormText(QWidget* form, const QString& key) {
    auto* box = form->findChild<QWidget*>(QStringLiteral("member-field-") + key);
    return box ? box->findChild<QLineEdit*>() : nullptr;
}

void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

// A librarian's road over the real local store: a member type gets a custom field in its editor,
// the member form then asks for it, and the value saved with a new member comes back when the
// member is opened for editing.
class MemberTypeCustomFieldRoad : public testing::MemberStoreTest {
protected:
    void SetUp() override {
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setTenantId(std::string(kOrg));
        config->setActiveLibraryId(std::string("lib-1"));
        SessionUserUpdate user;
        user.userId = "admin-uuid";
        user.role = "admin";
        user.email = "admin@example.org";
        config->setSessionUser(user);
    }
    void TearDown() override {
        if (MemberFormDialog* form = openMemberForm()) form->reject();
        typesPage.reset();
        membersPage.reset();
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(20);
        config.reset();
    }

    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<SqliteLibraryService> library = std::make_shared<SqliteLibraryService>(store());
    std::shared_ptr<SqliteMemberTypeService> memberTypes = std::make_shared<SqliteMemberTypeService>(store());
    std::shared_ptr<SqliteMembershipPlanService> plans = std::make_shared<SqliteMembershipPlanService>(store());
    std::shared_ptr<SqliteMemberService> members = std::make_shared<SqliteMemberService>(
        store(), std::make_shared<UnavailableNotificationManagementService>(),
        std::make_shared<ManualBackgroundExecutor>());
    std::unique_ptr<MemberTypesPage> typesPage;
    std::unique_ptr<MembersPage> membersPage;
};

}  // namespace

TEST_F(MemberTypeCustomFieldRoad, ACustomFieldOfTheTypeIsAskedSavedAndReadBack) {
    // The member types page lists the store's "Student" type; its row menu opens the editor.
    MemberCatalogueServices catalogue;
    catalogue.library = [this] { return library; };
    catalogue.memberTypes = [this] { return memberTypes; };
    catalogue.membershipPlans = [this] { return plans; };
    typesPage = std::make_unique<MemberTypesPage>(*config, [] {}, catalogue);
    typesPage->resize(1280, 800);
    typesPage->show();
    ASSERT_TRUE(processEventsUntil([&] { return !typesPage->isLoading(); }));
    ASSERT_EQ(typesPage->memberTypes().size(), 1u) << typesPage->messageLabel()->text().toStdString();
    ASSERT_EQ(typesPage->memberTypes()[0].id, "type-stu");
    TableActionMenu* menu = TableActionMenu::fromWidget(typesPage->cellWidget(0, 5));
    ASSERT_NE(menu, nullptr);
    std::optional<TableActionItem> edit;
    for (const auto& item : menu->items()) {
        if (item && item->label == QStringLiteral("Edit")) edit = item;
    }
    ASSERT_TRUE(edit && edit->enabled);

    // In the editor: "Custom", "Add Custom Field", name it, save.
    bool drove = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<MemberTypeDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->saveButton()->isEnabled());
        dialog->tabs()->setCurrentIndex(2);
        auto* add = dialog->findChild<QPushButton*>(QStringLiteral("member-type-add-custom"));
        ASSERT_NE(add, nullptr);
        QTest::mouseClick(add, Qt::LeftButton);
        testing::processEventsFor(20);
        auto* row = dialog->findChild<QWidget*>(QStringLiteral("custom-custom_1"));
        ASSERT_NE(row, nullptr);
        auto* label = row->findChild<QLineEdit*>(QStringLiteral("custom-field-label"));
        ASSERT_NE(label, nullptr);
        label->clear();
        typeInto(label, QStringLiteral("Blood Group"));
        ASSERT_TRUE(dialog->saveButton()->isEnabled());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        drove = true;
        // A save that never answers must not hold the test.
        QPointer<MemberTypeDialog> guard(dialog);
        QTimer::singleShot(30000, [guard] {
            if (guard) guard->reject();
        });
    });
    edit->onSelected();
    ASSERT_TRUE(drove);
    EXPECT_EQ(typesPage->messageLabel()->text(), QStringLiteral("Member type updated successfully."));
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_type_fields WHERE member_type_id = 'type-stu' AND "
                      "field_key = 'custom_1' AND label = 'Blood Group' AND enabled = 1"),
              1);

    // The members page's "Add Member": the form's "Custom Data" tab asks for the new field.
    MembersPageServices membersServices;
    membersServices.members = [this] { return members; };
    membersServices.library = [this] { return library; };
    membersPage = std::make_unique<MembersPage>(*config, [] {}, membersServices);
    membersPage->resize(1280, 820);
    membersPage->show();
    ASSERT_TRUE(processEventsUntil([&] { return !membersPage->isReloading() && membersPage->addButton()->isEnabled(); }));
    QThreadPool::globalInstance()->waitForDone();
    testing::processEventsFor(20);
    QTest::mouseClick(membersPage->addButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([] { return openMemberForm() != nullptr; }));
    MemberFormDialog* form = openMemberForm();
    ASSERT_EQ(form->state().memberTypeId, std::optional<std::string>("type-stu"));
    QThreadPool::globalInstance()->waitForDone();
    testing::processEventsFor(20);

    auto* memberId = form->findChild<QLineEdit*>(QStringLiteral("member-id-input"));
    ASSERT_NE(memberId, nullptr);
    typeInto(memberId, QStringLiteral("STU-0042"));
    QLineEdit* name = memberFormText(form, QStringLiteral("full_name"));
    ASSERT_NE(name, nullptr);
    typeInto(name, QStringLiteral("Nadia Islam"));
    auto* email = form->findChild<QLineEdit*>(QStringLiteral("member-email-input"));
    ASSERT_NE(email, nullptr);
    typeInto(email, QStringLiteral("nadia@example.org"));
    ASSERT_EQ(form->tabBar()->tabText(3), QStringLiteral("Custom Data"));
    QTest::mouseClick(form->tabBar(), Qt::LeftButton, {}, form->tabBar()->tabRect(3).center());
    testing::processEventsFor(20);
    QLineEdit* blood = memberFormText(form, QStringLiteral("custom_1"));
    ASSERT_NE(blood, nullptr) << "the form has no input for the new custom field";
    EXPECT_TRUE(blood->isVisible());
    typeInto(blood, QStringLiteral("O+"));

    bool saved = false;
    QObject::connect(form, &MemberFormDialog::saveFinished, [&saved](bool success) { saved = success; });
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return saved; }, 20000)) << form->statusLabel()->text().toStdString();
    const std::string memberRow = textOf("SELECT id FROM members WHERE tenant_id = 'org-1'");
    ASSERT_NE(memberRow, "(null)");
    EXPECT_EQ(textOf("SELECT display_value FROM member_field_values WHERE member_id = ? AND field_key = 'custom_1'", {memberRow}),
              "O+");
    form->reject();
    ASSERT_TRUE(processEventsUntil([] { return openMemberForm() == nullptr; }));

    // Opened again for editing, the form shows the stored value.
    ASSERT_TRUE(processEventsUntil([&] { return !membersPage->isReloading() && membersPage->members().size() == 1; }));
    membersPage->openForm(membersPage->members()[0]);
    ASSERT_TRUE(processEventsUntil([] { return openMemberForm() != nullptr; }));
    form = openMemberForm();
    QThreadPool::globalInstance()->waitForDone();
    testing::processEventsFor(20);
    QTest::mouseClick(form->tabBar(), Qt::LeftButton, {}, form->tabBar()->tabRect(3).center());
    testing::processEventsFor(20);
    blood = memberFormText(form, QStringLiteral("custom_1"));
    ASSERT_NE(blood, nullptr);
    EXPECT_EQ(blood->text(), QStringLiteral("O+"));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
