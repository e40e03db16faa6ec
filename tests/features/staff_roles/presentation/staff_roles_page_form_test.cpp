#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "features/staff_roles/presentation/staff_roles_page_form.h"
#include "features/staff_roles/presentation/staff_roles_page_tiles.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using staff_roles::StaffRoleFormResult;

std::vector<StaffRolePermissionGroup> formGroups() {
    return {{"circulation",
             "Circulation Manager",
             {{"circulation.view", "View Circulation", std::nullopt},
              {"circulation.issue", "Issue Items", std::nullopt},
              {"circulation.return", "Return Items", std::nullopt}}},
            {"members", "Members", {{"members.view", "View Members", std::nullopt}}}};
}

StaffRole editedRole() {
    StaffRole role;
    role.id = "role-7";
    role.name = "Desk";
    role.description = "Front desk";
    role.permissions = {"members.view", "legacy.key"};
    return role;
}

class StaffRoleFormDialogTest : public testing::UiStateFixture {
protected:
    // A form whose callback keeps what it was given and answers with `answer` (none: it holds the
    // reply for the test to give later).
    std::unique_ptr<StaffRoleFormDialog> open(const std::optional<StaffRole>& role,
                                              std::vector<StaffRolePermissionGroup> groups,
                                              std::optional<StaffRoleSaveResponse> answer = std::nullopt) {
        auto dialog = std::make_unique<StaffRoleFormDialog>(
            role, std::move(groups), [this, answer](const StaffRoleFormResult& result, StaffRoleFormDialog::Reply reply) {
                results.push_back(result);
                if (answer) {
                    reply(*answer);
                } else {
                    held = std::move(reply);
                }
            });
        dialog->resize(720, 700);
        dialog->show();
        QCoreApplication::processEvents();
        return dialog;
    }

    std::vector<StaffRoleFormResult> results;
    StaffRoleFormDialog::Reply held;
};

TEST_F(StaffRoleFormDialogTest, AnEditOffersSaveOnlyWhileTheInputDiffers) {
    auto dialog = open(editedRole(), formGroups());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Role"));
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    PermissionTile* issue = dialog->tile("circulation.issue");
    ASSERT_NE(issue, nullptr);
    QTest::mouseClick(issue, Qt::LeftButton);
    EXPECT_TRUE(issue->isChecked());
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    QTest::mouseClick(issue, Qt::LeftButton);
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    // Blanks around the texts are no change either.
    dialog->nameField()->setText(QStringLiteral("  Desk  "));
    dialog->descriptionField()->setPlainText(QStringLiteral("Front desk\n"));
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    dialog->activeSwitch()->click();
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    dialog->submit();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].name, "Desk");
    EXPECT_EQ(results[0].description, "Front desk");
    EXPECT_FALSE(results[0].isActive);
    // The key no group offers stays with the role.
    EXPECT_EQ(results[0].permissions, (std::vector<std::string>{"legacy.key", "members.view"}));
}

TEST_F(StaffRoleFormDialogTest, ABlankNameIsRefusedAndTheNextChangeClearsTheError) {
    auto dialog = open(std::nullopt, formGroups());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Add Role"));
    EXPECT_TRUE(dialog->activeSwitch()->isChecked());
    QTest::mouseClick(dialog->tile("members.view"), Qt::LeftButton);
    dialog->nameField()->setText(QStringLiteral("   "));
    ASSERT_TRUE(dialog->saveButton()->isEnabled());
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Role name is required."));
    EXPECT_TRUE(results.empty());
    QTest::keyClicks(dialog->nameField(), QStringLiteral(" Desk assistant"));
    EXPECT_TRUE(dialog->errorText().isEmpty());
}

TEST_F(StaffRoleFormDialogTest, SectionsAndCheckAllFlipTheirWordingAndKeysComeSorted) {
    auto dialog = open(editedRole(), formGroups());
    PermissionGroupCard* circulation = dialog->groupCard("circulation");
    ASSERT_NE(circulation, nullptr);
    EXPECT_EQ(circulation->sectionButton()->text(), QStringLiteral("Check section"));
    EXPECT_EQ(dialog->groupCard("members")->sectionButton()->text(), QStringLiteral("Uncheck section"));
    EXPECT_EQ(dialog->checkAllButton()->text(), QStringLiteral("Check all"));
    circulation->sectionButton()->click();
    EXPECT_EQ(circulation->sectionButton()->text(), QStringLiteral("Uncheck section"));
    EXPECT_EQ(dialog->checkAllButton()->text(), QStringLiteral("Uncheck all"));
    // The stored key outside the groups survived the section.
    EXPECT_TRUE(dialog->state().isSelected("legacy.key"));
    QTest::mouseClick(dialog->tile("circulation.issue"), Qt::LeftButton);
    EXPECT_EQ(circulation->sectionButton()->text(), QStringLiteral("Check section"));
    EXPECT_EQ(dialog->checkAllButton()->text(), QStringLiteral("Check all"));
    circulation->sectionButton()->click();
    // Every offered key is selected, with the stored one beside them: "Uncheck all".
    EXPECT_EQ(dialog->checkAllButton()->text(), QStringLiteral("Uncheck all"));
    EXPECT_TRUE(dialog->state().isSelected("legacy.key"));
    QTest::mouseClick(dialog->tile("members.view"), Qt::LeftButton);
    // "Check all" selects exactly the offered keys: the stored one goes.
    dialog->checkAllButton()->click();
    EXPECT_EQ(dialog->checkAllButton()->text(), QStringLiteral("Uncheck all"));
    EXPECT_FALSE(dialog->state().isSelected("legacy.key"));
    dialog->submit();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].permissions, (std::vector<std::string>{"circulation.issue", "circulation.return",
                                                                "circulation.view", "members.view"}));
    ASSERT_TRUE(held);
    held({std::nullopt, std::string("Refused.")});
    dialog->checkAllButton()->click();
    EXPECT_TRUE(dialog->state().selection().empty());
    EXPECT_EQ(dialog->checkAllButton()->text(), QStringLiteral("Check all"));
    for (PermissionTile* tile : circulation->tiles()) EXPECT_FALSE(tile->isChecked());
    EXPECT_TRUE(dialog->errorText().isEmpty());
}

TEST_F(StaffRoleFormDialogTest, WithoutGroupsCheckAllEmptiesTheRolesKeys) {
    auto dialog = open(editedRole(), {});
    EXPECT_TRUE(dialog->groupCards().empty());
    EXPECT_EQ(dialog->checkAllButton()->text(), QStringLiteral("Check all"));
    dialog->checkAllButton()->click();
    EXPECT_TRUE(dialog->state().selection().empty());
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
}

TEST_F(StaffRoleFormDialogTest, TilesStandTwoARowFrom560OfInnerWidthAndOneBelow) {
    auto dialog = open(std::nullopt, formGroups());
    PermissionGroupCard* card = dialog->groupCard("circulation");
    const int padding = card->layout()->contentsMargins().left() + card->layout()->contentsMargins().right();
    card->setFixedWidth(560 + padding);
    QCoreApplication::processEvents();
    EXPECT_EQ(card->tileColumns(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(card->tiles()[0]->y(), card->tiles()[1]->y());
    EXPECT_NEAR(card->tiles()[0]->width(), (560 - 10) / 2, 1);
    card->setFixedWidth(559 + padding);
    QCoreApplication::processEvents();
    EXPECT_EQ(card->tileColumns(), 1);
    QCoreApplication::processEvents();
    EXPECT_GT(card->tiles()[1]->y(), card->tiles()[0]->y());
    EXPECT_GE(card->tiles()[0]->height(), 52);
}

TEST_F(StaffRoleFormDialogTest, AFailedSaveShowsTheMessageAndASavedRoleClosesTheDialog) {
    auto dialog = open(editedRole(), formGroups());
    dialog->nameField()->setText(QStringLiteral("Desk 2"));
    dialog->submit();
    ASSERT_TRUE(held);
    // While saving, nothing closes the dialog and Save waits.
    EXPECT_TRUE(dialog->isSaving());
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    EXPECT_FALSE(dialog->closeButton()->isEnabled());
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
    held({std::nullopt, std::string("  A role with this name already exists.  ")});
    EXPECT_EQ(dialog->errorText(), QStringLiteral("A role with this name already exists."));
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Desk 2"));

    dialog->submit();
    held({std::nullopt, std::string("   ")});
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Unable to save staff role."));

    dialog->submit();
    StaffRole saved = editedRole();
    saved.name = "Desk 2";
    held({saved, std::nullopt});
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_TRUE(dialog->savedRole());
    EXPECT_EQ(dialog->savedRole()->name, "Desk 2");
}

TEST_F(StaffRoleFormDialogTest, TheFormIsWordedInArabicAndLaidOutRightToLeft) {
    LocalizationScope::setLanguage("ar");
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    auto dialog = open(std::nullopt, formGroups());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("إضافة دور"));
    EXPECT_EQ(dialog->checkAllButton()->text(), QStringLiteral("تحديد الكل"));
    PermissionGroupCard* card = dialog->groupCard("circulation");
    card->setFixedWidth(700);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The first tile stands on the right.
    EXPECT_GT(card->tiles()[0]->x(), card->tiles()[1]->x());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
