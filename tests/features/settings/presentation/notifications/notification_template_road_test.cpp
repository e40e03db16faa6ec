#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "core/widgets/section_refresh.h"
#include "core/widgets/snack_bar.h"
#include "features/settings/presentation/notifications/notification_management_page.h"
#include "features/settings/presentation/notifications/notification_road_fixture.h"
#include "features/settings/presentation/notifications/notification_rules_section.h"
#include "features/settings/presentation/notifications/notification_template_editor.h"
#include "features/settings/presentation/notifications/notification_templates_section.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;

constexpr const char* kTemplateId = "org-1:item_issued:email";

// A librarian rewrites the loan e-mail in the communication centre, switches its rule on for the
// desk's library, and issues a loan: the queued e-mail carries the new text.
class NotificationTemplateRoad : public testing::NotificationRoadFixture {
protected:
    NotificationTemplateEditor* openIssuedEmail() {
        notificationsPage->setTemplateChannel("email");
        auto* section = notificationsPage->templatesSection();
        for (QPushButton* row : section->templateRows()) {
            if (row->accessibleName().contains(QStringLiteral("Email - Item issued - v"))) {
                row->click();
                return notificationsPage->findChild<NotificationTemplateEditor*>();
            }
        }
        return nullptr;
    }

    static void clickPlaceholder(NotificationTemplateEditor* editor, const char* placeholder) {
        for (QPushButton* chip : editor->placeholderChips()) {
            if (chip->text() == QLatin1String(placeholder)) return chip->click();
        }
        ADD_FAILURE() << "no chip " << placeholder;
    }

};

}  // namespace

TEST_F(NotificationTemplateRoad, AnEditedTemplateAndItsRuleReachTheLoanEmail) {
    exec("UPDATE members SET email = 'm1@example.org' WHERE id = 'm-1'");
    openDesk();
    page->hide();
    openCommunicationCentre();

    // The item_issued e-mail: a new subject and message, saved.
    NotificationTemplateEditor* editor = openIssuedEmail();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    editor->subjectField()->selectAll();
    QTest::keyClicks(editor->subjectField(), QStringLiteral("Your loan from Riverside"));
    editor->messageField()->selectAll();
    QTest::keyClicks(editor->messageField(), QStringLiteral("Enjoy"));
    clickPlaceholder(editor, "{item_title}");
    editor->messageField()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->messageField(), QStringLiteral(" - please bring it back on"));
    clickPlaceholder(editor, "{due_date}");
    EXPECT_EQ(editor->messageField()->toPlainText(), "Enjoy {item_title} - please bring it back on {due_date}");
    // The store renders the unsaved text with its sample values.
    editor->previewButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return editor->isPreviewShown() || !editor->isBusy(); }));
    ASSERT_TRUE(processEventsUntil([&] { return editor->isPreviewShown(); }, 1000))
        << (SnackBar::current(editor) ? SnackBar::current(editor)->text().toStdString() : std::string());
    EXPECT_EQ(editor->previewSubjectText(), "Your loan from Riverside");
    EXPECT_TRUE(editor->previewBodyText().startsWith(QStringLiteral("Enjoy "))) << editor->previewBodyText().toStdString();
    EXPECT_FALSE(editor->previewBodyText().contains(QLatin1Char('{'))) << editor->previewBodyText().toStdString();
    ASSERT_TRUE(editor->saveButton()->isEnabled());
    editor->saveButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return notificationsPage->findChild<NotificationTemplateEditor*>() == nullptr; }))
        << (SnackBar::current(editor) ? SnackBar::current(editor)->text().toStdString() : std::string());
    waitLoaded();
    EXPECT_EQ(countWhere(std::string("SELECT COUNT(*) FROM local_notification_templates WHERE id = '") + kTemplateId +
                         "' AND version = 2 AND subject = 'Your loan from Riverside'"),
              1);

    // A colleague saves the template meanwhile: this editor's older copy is refused, edits kept.
    editor = openIssuedEmail();
    ASSERT_NE(editor, nullptr);
    Json colleague = editor->editedTemplate();
    notifications->saveTemplate(kTenant, Json{{"id", kTemplateId}, {"name", colleague["name"]},
                                              {"eventKey", "item_issued"}, {"channel", "email"},
                                              {"subject", "Colleague"}, {"body", "Colleague {item_title}"},
                                              {"version", 2}});
    QTest::keyClicks(editor->messageField(), QStringLiteral("!"));
    editor->saveButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !editor->isBusy(); }));
    ASSERT_NE(SnackBar::current(editor), nullptr);
    EXPECT_EQ(SnackBar::current(editor)->text(),
              "This notification template was changed by someone else. Reload it and try again.");
    EXPECT_TRUE(editor->messageField()->toPlainText().contains(QStringLiteral("!")));
    // Put the road's text back, from a fresh copy.
    editor->reject();
    notificationsPage->refreshButton()->click();
    waitLoaded();
    editor = openIssuedEmail();
    ASSERT_NE(editor, nullptr);
    editor->subjectField()->setText(QStringLiteral("Your loan from Riverside"));
    editor->messageField()->setPlainText(QStringLiteral("Enjoy {item_title} - please bring it back on {due_date}"));
    editor->saveButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return notificationsPage->findChild<NotificationTemplateEditor*>() == nullptr; }));
    waitLoaded();

    // Its rule, on for the desk's library.
    notificationsPage->selectSection(NotificationManagementPage::EventsAndRules);
    NotificationRulesSection* rules = notificationsPage->rulesSection();
    ASSERT_NE(rules, nullptr);
    QCheckBox* box = rules->checkBox("item_issued", "email");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_EQ(rules->templateField("item_issued", "email")->value(), std::optional<std::string>(kTemplateId));
    ASSERT_TRUE(rules->saveButton()->isEnabled());
    rules->saveButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !notificationsPage->isSavingRules() && !notificationsPage->isLoading(); }));
    EXPECT_TRUE(notificationsPage->rulesSection()->checkBox("item_issued", "email")->isChecked());
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM local_notification_rules WHERE library_id = 'L1' AND "
                         "event_key = 'item_issued' AND channel = 'email' AND enabled = 1"),
              1);

    // The desk: one loan, and the queued e-mail speaks the new words.
    notificationsPage->hide();
    page->show();
    scan(page->memberBox(), QStringLiteral("CARD-1"));
    ASSERT_TRUE(processEventsUntil([&] { return page->selectedMember().has_value(); }));
    scan(page->itemBox(), QStringLiteral("B-001"));
    ASSERT_TRUE(processEventsUntil([&] { return page->deskQueue().size() == 1 && !page->admitting(); }));
    QTest::keyClick(page->itemBox()->field(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return page->deskQueue().empty() && !page->busy(); }))
        << page->feedbackMessage().toStdString();
    ASSERT_EQ(openLoans(), 1);
    const auto delivery = row("SELECT rendered_subject, rendered_body, status FROM local_notification_deliveries "
                              "WHERE event_key = 'item_issued' AND channel = 'email'");
    ASSERT_TRUE(delivery.has_value()) << dumpRows("local_notification_deliveries");
    EXPECT_EQ((*delivery)["rendered_subject"], "Your loan from Riverside");
    const std::string body = (*delivery)["rendered_body"].get<std::string>();
    EXPECT_TRUE(body.starts_with("Enjoy ")) << body;
    EXPECT_NE(body.find(" - please bring it back on "), std::string::npos) << body;
    EXPECT_EQ(body.find('{'), std::string::npos) << body;
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
