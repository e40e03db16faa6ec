#include "features/settings/presentation/notifications/notification_management_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

#include "core/config/app_config.h"
#include "core/widgets/section_refresh.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/workspace_section_tabs.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/settings/presentation/notifications/fake_notification_management_service.h"
#include "features/settings/presentation/notifications/notification_channel_choice_chip.h"
#include "features/settings/presentation/notifications/notification_create_template_dialog.h"
#include "features/settings/presentation/notifications/notification_page_fixture.h"
#include "features/settings/presentation/notifications/notification_rules_section.h"
#include "features/settings/presentation/notifications/notification_template_editor.h"
#include "features/settings/presentation/notifications/notification_templates_section.h"
#include "support/app_config_fakes.h"
#include "support/select_field_choice.h"
#include "support/stub_library_service.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;
using Map = nlohmann::ordered_json;

constexpr const char* kDenied = "You do not have permission to use this notification section.";

Map rule(const char* event, const char* channel, Map enabled, Map templateId, Map libraryId = Map()) {
    return Map{{"library_id", libraryId}, {"event_key", event}, {"channel", channel},
               {"enabled", enabled},      {"template_id", templateId}};
}

Map templateOf(const char* id, const char* name, const char* event, const char* channel, const char* status = "active") {
    return Map{{"id", id},         {"name", name},     {"event_key", event}, {"channel", channel},
               {"status", status}, {"version", 2},     {"subject", channel == std::string("email") ? "Loan" : ""},
               {"body", "Hello {member_name}"}};
}

// Two events; templates of e-mail, SMS and app; organization rules for item_issued on e-mail
// and SMS, a library override of L1 for the e-mail rule and a rule of L2 that must not show.
Map sampleOverview() {
    Map overview = Map::object();
    overview["events"] = Map::array({
        {{"key", "item_issued"}, {"label", "Item issued"}, {"variables", {"member_name", "item_title", "due_date"}}},
        {{"key", "item_returned"}, {"label", "Item returned"}, {"variables", {"member_name"}}},
    });
    overview["templates"] = Map::array({
        templateOf("mail-1", "Issued mail", "item_issued", "email"),
        templateOf("mail-old", "Old issued mail", "item_issued", "email", "inactive"),
        templateOf("sms-1", "Issued SMS", "item_issued", "sms"),
        templateOf("app-1", "Issued app", "item_issued", "app"),
    });
    overview["rules"] = Map::array({
        rule("item_issued", "email", 0, "mail-1"),
        rule("item_issued", "sms", 1, "sms-1"),
        rule("item_issued", "app", 0, "app-1"),
        rule("item_issued", "email", 1, "mail-1", "L1"),
        rule("item_issued", "sms", 0, "sms-1", "L2"),
        rule("item_returned", "sms", 1, "mail-old"),
    });
    return overview;
}

class NotificationManagementPageTest : public testing::NotificationPageFixture {
protected:
    void SetUp() override {
        NotificationPageFixture::SetUp();
        service->overviewAnswer = sampleOverview();
    }
    NotificationRulesSection* rulesSection() {
        page->selectSection(NotificationManagementPage::EventsAndRules);
        return page->rulesSection();
    }
    NotificationTemplateEditor* openEditor(const std::string& channel, std::size_t row = 0) {
        page->setTemplateChannel(channel);
        auto* section = page->templatesSection();
        if (!section || section->templateRows().size() <= row) return nullptr;
        section->templateRows()[row]->click();
        return page->findChild<NotificationTemplateEditor*>();
    }
};

}  // namespace

// --- Page -------------------------------------------------------------------------------------

TEST_F(NotificationManagementPageTest, AnOverviewWithoutRulesGivesAnEmptyFingerprintAndDisabledBoxes) {
    service->overviewAnswer.erase("rules");
    open();
    EXPECT_EQ(service->overviewRequests, std::vector<std::string>{"org-1"});
    EXPECT_TRUE(page->showsSections());
    EXPECT_TRUE(page->rules().empty());
    EXPECT_EQ(page->savedRuleFingerprint(), "");
    auto* rules = rulesSection();
    ASSERT_NE(rules, nullptr);
    for (const char* event : {"item_issued", "item_returned"}) {
        for (const char* channel : {"email", "sms", "whatsapp"}) {
            QCheckBox* box = rules->checkBox(event, channel);
            ASSERT_NE(box, nullptr) << event << channel;
            EXPECT_FALSE(box->isChecked());
            EXPECT_FALSE(box->isEnabled());
            EXPECT_FALSE(rules->templateField(event, channel)->isEnabled());
            EXPECT_FALSE(rules->templateField(event, channel)->hasSelection());
        }
    }
    EXPECT_FALSE(rules->saveButton()->isEnabled());
}

TEST_F(NotificationManagementPageTest, TheActiveLibrarysRulesOverrideTheOrganizationsAndOthersAreIgnored) {
    open();
    auto* rules = rulesSection();
    // Organization scope: e-mail off, SMS on ("enabled" 1), and L2's SMS override unseen.
    EXPECT_FALSE(rules->checkBox("item_issued", "email")->isChecked());
    EXPECT_TRUE(rules->checkBox("item_issued", "sms")->isChecked());
    EXPECT_EQ(page->rulesLibraryId(), std::nullopt);

    config->setActiveLibraryId(std::string("L1"));
    page->refreshButton()->click();
    waitLoaded();
    rules = rulesSection();
    EXPECT_TRUE(rules->checkBox("item_issued", "email")->isChecked()) << "L1's own e-mail rule";
    EXPECT_TRUE(rules->checkBox("item_issued", "sms")->isChecked()) << "the organization's SMS rule";
    EXPECT_EQ(page->rulesLibraryId(), std::optional<std::string>("L1"));
    EXPECT_EQ(page->rules().size(), 4u);
}

TEST_F(NotificationManagementPageTest, AFailedReloadShowsTheFailureViewAndTheNextSuccessTheSelectedSection) {
    open();
    page->selectSection(NotificationManagementPage::EventsAndRules);
    service->failure = "Database error: no such table";
    page->refreshButton()->click();
    waitLoaded();
    EXPECT_TRUE(page->showsFailure());
    EXPECT_FALSE(page->showsSections());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("notification-failure-text"))->text(),
              "Unable to load Notification Management. Please try again.");

    service->failure.reset();
    page->failureRefreshButton()->click();
    waitLoaded();
    EXPECT_TRUE(page->showsSections());
    EXPECT_EQ(page->section(), NotificationManagementPage::EventsAndRules);
    EXPECT_NE(page->rulesSection(), nullptr);
    EXPECT_TRUE(page->sectionButton(NotificationManagementPage::EventsAndRules)->isChecked());
}

TEST_F(NotificationManagementPageTest, TheRailShowsFrom900WideAndTheTabsBelow) {
    // The workspace is the page less its 24-pixel margins.
    open(900 + 48);
    EXPECT_TRUE(page->showsRail());
    EXPECT_TRUE(page->rail()->isVisible());
    EXPECT_FALSE(page->tabs()->isVisible());
    page->resize(899 + 48, 900);
    testing::processEventsFor(5);
    EXPECT_FALSE(page->showsRail());
    EXPECT_FALSE(page->rail()->isVisible());
    EXPECT_TRUE(page->tabs()->isVisible());
    // A tab moves to its section; the rail follows.
    page->tabs()->tab(QStringLiteral("1"))->click();
    EXPECT_EQ(page->section(), NotificationManagementPage::EventsAndRules);
    EXPECT_TRUE(page->sectionButton(1)->isChecked());
    EXPECT_FALSE(page->sectionButton(0)->isChecked());
}

TEST_F(NotificationManagementPageTest, UsageAndHistoryShowTheDenialWithoutTheirPermissions) {
    signIn("staff", {"notifications.view"});
    open();
    for (int section : {NotificationManagementPage::Usage, NotificationManagementPage::History}) {
        page->selectSection(section);
        EXPECT_EQ(page->sectionMessage(), kDenied) << section;
    }
    page->selectSection(NotificationManagementPage::Gateways);
    EXPECT_EQ(page->sectionMessage(), "");
    page->selectSection(NotificationManagementPage::Templates);
    EXPECT_NE(page->templatesSection(), nullptr);

    signIn("staff", {"notifications.view", "notifications.usage.view", "notifications.history.view"});
    page->selectSection(NotificationManagementPage::Usage);
    EXPECT_EQ(page->sectionMessage(), "");
    page->selectSection(NotificationManagementPage::History);
    EXPECT_EQ(page->sectionMessage(), "");
}

// --- Templates --------------------------------------------------------------------------------

TEST_F(NotificationManagementPageTest, TheLocalAppFilterShowsTheInformationRowAndDisabledRows) {
    open();
    auto* section = page->templatesSection();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(page->templateChannel(), "app");
    ASSERT_NE(section->appInfoRow(), nullptr);
    EXPECT_FALSE(section->appInfoRow()->isEnabled());
    EXPECT_EQ(section->createRow(), nullptr);
    ASSERT_EQ(section->templateRows().size(), 1u);
    EXPECT_FALSE(section->templateRows()[0]->isEnabled());

    // The e-mail chip: "Create template" and two rows; the create dialog still offers app.
    section->chips()[1]->click();
    section = page->templatesSection();
    EXPECT_EQ(page->templateChannel(), "email");
    EXPECT_TRUE(section->chips()[1]->isSelected());
    ASSERT_NE(section->createRow(), nullptr);
    EXPECT_TRUE(section->createRow()->isEnabled());
    ASSERT_EQ(section->templateRows().size(), 2u);
    EXPECT_TRUE(section->templateRows()[0]->isEnabled());
    EXPECT_EQ(section->templateRows()[0]->accessibleName(), "Issued mail, Email - Item issued - v2");
    NotificationCreateTemplateDialog* dialog = section->createTemplate();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->eventKey(), "item_issued");
    EXPECT_EQ(dialog->channel(), "email");
    ASSERT_EQ(dialog->channelField()->items().size(), 4u);
    EXPECT_EQ(dialog->channelField()->items()[0].value, "app");
    testing::chooseSelectValue(dialog->channelField(), std::string("sms"));
    EXPECT_EQ(dialog->channel(), "sms");
    testing::chooseSelectValue(dialog->eventField(), std::string("item_returned"));
    dialog->saveButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return page->findChild<NotificationTemplateEditor*>() != nullptr; }));
    auto* editor = page->findChild<NotificationTemplateEditor*>();
    EXPECT_EQ(editor->editedTemplate()["channel"], "sms");
    EXPECT_EQ(editor->editedTemplate()["event_key"], "item_returned");
    EXPECT_EQ(editor->placeholderChips().size(), 1u);
    EXPECT_FALSE(editor->editedTemplate().contains("id"));
    EXPECT_EQ(editor->restoreButton(), nullptr) << "no restore without an id";
    editor->reject();
}

TEST_F(NotificationManagementPageTest, WithoutTemplatePermissionCreateAndRowsAreDisabled) {
    signIn("staff", {"notifications.view", "notifications.tests.send"});
    open();
    page->setTemplateChannel("email");
    auto* section = page->templatesSection();
    EXPECT_FALSE(section->createRow()->isEnabled());
    for (QPushButton* row : section->templateRows()) EXPECT_FALSE(row->isEnabled());
}

TEST_F(NotificationManagementPageTest, TheEditorEnablesSaveOnlyForARealChange) {
    open();
    auto* editor = openEditor("sms");
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    EXPECT_EQ(editor->subjectField(), nullptr);
    EXPECT_EQ(editor->counter()->text(), "Characters: 19 · SMS parts: 1");

    editor->nameField()->setText(editor->nameField()->text() + QStringLiteral("   "));
    EXPECT_FALSE(editor->saveButton()->isEnabled()) << "blanks in the name alone";
    editor->messageField()->setPlainText(editor->messageField()->toPlainText() + QStringLiteral("  "));
    EXPECT_TRUE(editor->saveButton()->isEnabled()) << "blanks in the message";
    editor->messageField()->setPlainText(QStringLiteral("Hello {member_name}"));
    EXPECT_FALSE(editor->saveButton()->isEnabled());

    editor->reject();

    // A template stored without a status: Inactive enables Save, Active again disables it.
    Map stored = templateOf("sms-2", "Bare", "item_issued", "sms");
    stored.erase("status");
    auto* bare = NotificationTemplateEditor::open(*page, stored);
    EXPECT_EQ(bare->statusField()->value(), std::optional<std::string>("active"));
    testing::chooseSelectValue(bare->statusField(), std::string("inactive"));
    EXPECT_TRUE(bare->saveButton()->isEnabled());
    testing::chooseSelectValue(bare->statusField(), std::string("active"));
    EXPECT_FALSE(bare->saveButton()->isEnabled());
    bare->reject();
}

TEST_F(NotificationManagementPageTest, PlaceholderChipsAppendWithOneBlankAndTheCounterCountsCharacters) {
    open();
    Map empty = templateOf("sms-3", "Empty", "item_issued", "sms");
    empty["body"] = "";
    auto* editor = NotificationTemplateEditor::open(*page, empty);
    EXPECT_EQ(editor->counter()->text(), "Characters: 0 · SMS parts: 0");
    ASSERT_EQ(editor->placeholderChips().size(), 3u);
    editor->placeholderChips()[1]->click();
    EXPECT_EQ(editor->messageField()->toPlainText(), "{item_title}");
    editor->messageField()->setPlainText(QStringLiteral("Due "));
    editor->placeholderChips()[2]->click();
    EXPECT_EQ(editor->messageField()->toPlainText(), "Due  {due_date}");
    // e + combining acute: one character, two code points for the parts.
    editor->messageField()->setPlainText(QString::fromUtf8("e\xCC\x81"));
    EXPECT_EQ(editor->counter()->text(), "Characters: 1 · SMS parts: 1");
    editor->reject();
}

TEST_F(NotificationManagementPageTest, TheTestRowFollowsChannelRecipientAndPermission) {
    config->setMode(AppMode::Cloud);
    config->setTenantId(std::string("org-1"));
    signIn("admin", {});
    open();
    auto* app = openEditor("app");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->testRecipientField(), nullptr);
    EXPECT_EQ(app->sendTestButton(), nullptr);
    ASSERT_NE(app->actionLinkField(), nullptr);
    EXPECT_EQ(app->actionLinkField()->placeholderText(), "/account/loans");
    app->reject();
    ASSERT_TRUE(processEventsUntil([&] { return page->findChild<NotificationTemplateEditor*>() == nullptr; }));

    auto* email = openEditor("email");
    ASSERT_NE(email, nullptr);
    EXPECT_EQ(email->testRecipientField()->placeholderText(), "Test email address");
    email->sendTestButton()->click();
    testing::processEventsFor(5);
    EXPECT_TRUE(service->tests.empty()) << "an empty recipient sends nothing";
    email->subjectField()->setText(QStringLiteral("Unsaved subject"));
    email->testRecipientField()->setText(QStringLiteral("  desk@example.org "));
    email->sendTestButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !email->isBusy() && !service->tests.empty(); }));
    EXPECT_EQ(service->tests[0]["recipient"], "desk@example.org");
    EXPECT_EQ(service->tests[0]["template"]["subject"], "Unsaved subject");
    EXPECT_EQ(SnackBar::current(email)->text(), "Test message sent.");
    email->reject();
    ASSERT_TRUE(processEventsUntil([&] { return page->findChild<NotificationTemplateEditor*>() == nullptr; }));

    signIn("staff", {"notifications.templates.manage"});
    auto* restricted = openEditor("email");
    ASSERT_NE(restricted, nullptr);
    EXPECT_FALSE(restricted->sendTestButton()->isEnabled());
    restricted->reject();
}

TEST_F(NotificationManagementPageTest, ASaveSendsTheOpenedVersionAndARefusalKeepsTheEdits) {
    open();
    auto* editor = openEditor("email");
    ASSERT_NE(editor, nullptr);
    editor->messageField()->setPlainText(QStringLiteral("Changed {member_name}"));
    const char* refusal = "This notification template was changed by someone else. Reload it and try again.";
    service->writeFailure = refusal;
    editor->saveButton()->click();
    EXPECT_TRUE(editor->isBusy());
    EXPECT_FALSE(editor->cancelButton()->isEnabled());
    ASSERT_TRUE(processEventsUntil([&] { return !editor->isBusy(); }));
    ASSERT_EQ(service->templateSaves.size(), 1u);
    EXPECT_EQ(service->templateSaves[0]["version"], 2);
    EXPECT_EQ(service->templateSaves[0]["id"], "mail-1");
    EXPECT_EQ(SnackBar::current(editor)->text(), refusal);
    EXPECT_EQ(editor->messageField()->toPlainText(), "Changed {member_name}");
    EXPECT_TRUE(editor->saveButton()->isEnabled());

    // A save that works closes the editor and reloads the page.
    service->writeFailure.reset();
    const int loads = page->loadCount();
    editor->saveButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return page->findChild<NotificationTemplateEditor*>() == nullptr; }));
    EXPECT_GT(page->loadCount(), loads);
    waitLoaded();
    EXPECT_EQ(page->templateChannel(), "email") << "the filter survives the reload";
}

TEST_F(NotificationManagementPageTest, PreviewAndRestoreDefault) {
    open();
    auto* editor = openEditor("email");
    ASSERT_NE(editor, nullptr);
    editor->previewButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return editor->isPreviewShown(); }));
    EXPECT_EQ(editor->previewSubjectText(), "Rendered subject");
    EXPECT_EQ(editor->previewBodyText(), "Rendered body");
    EXPECT_EQ(service->previews[0]["subject"], "Loan");
    EXPECT_TRUE(service->previews[0]["title"].is_null());
    editor->previewButton()->click();
    EXPECT_FALSE(editor->isPreviewShown());
    EXPECT_EQ(service->previews.size(), 1u);

    // "Cancel" in the confirmation restores nothing; "Restore" restores and reloads.
    editor->restoreButton()->click();
    ASSERT_NE(editor->restoreConfirmation(), nullptr);
    EXPECT_EQ(editor->restoreConfirmation()->text(),
              "Restore the system template? Your current customized content will be replaced.");
    const auto press = [&](const char* label) {
        QMessageBox* box = editor->restoreConfirmation();
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == label) return button->click();
        }
        FAIL() << label;
    };
    press("Cancel");
    testing::processEventsFor(5);
    ASSERT_TRUE(service->restores.empty());
    editor->restoreButton()->click();
    press("Restore");
    ASSERT_TRUE(processEventsUntil([&] { return page->findChild<NotificationTemplateEditor*>() == nullptr; }));
    EXPECT_EQ(service->restores, std::vector<std::string>{"mail-1"});
}

// --- Events and rules -------------------------------------------------------------------------

TEST_F(NotificationManagementPageTest, RuleCellsFollowTheirRuleAndTemplates) {
    open();
    auto* rules = rulesSection();
    ASSERT_TRUE(rules->showsGrid());
    // No rule: clear, disabled and an empty selection.
    EXPECT_FALSE(rules->checkBox("item_returned", "email")->isEnabled());
    EXPECT_FALSE(rules->templateField("item_returned", "email")->hasSelection());
    // A rule pointing at an inactive template shows no label.
    EXPECT_TRUE(rules->checkBox("item_returned", "sms")->isChecked());
    EXPECT_FALSE(rules->templateField("item_returned", "sms")->hasSelection());
    EXPECT_TRUE(rules->templateField("item_returned", "sms")->items().empty());
    // Options are the active templates of the event and channel.
    ASSERT_EQ(rules->templateField("item_issued", "email")->items().size(), 1u);
    EXPECT_EQ(rules->templateField("item_issued", "email")->shownText(), "Issued mail");
    // Local mode: the app cells are information icons.
    EXPECT_EQ(rules->checkBox("item_issued", "app"), nullptr);
    ASSERT_NE(rules->infoIcon("item_issued", "app"), nullptr);
    EXPECT_TRUE(rules->infoIcon("item_returned", "app")->toolTip().startsWith("In-app member notifications"));

    // Unticking keeps the template; ticking again returns to clean.
    QCheckBox* sms = rules->checkBox("item_issued", "sms");
    sms->click();
    EXPECT_FALSE(rules->templateField("item_issued", "sms")->isEnabled());
    EXPECT_EQ(page->rules()[1]["templateId"], "sms-1");
    EXPECT_TRUE(rules->saveButton()->isEnabled());
    sms->click();
    EXPECT_FALSE(rules->saveButton()->isEnabled());

    // The cards below 760: the app lines are information icons too.
    page->resize(700, 900);
    testing::processEventsFor(5);
    rules = page->rulesSection();
    ASSERT_FALSE(rules->showsGrid());
    EXPECT_NE(rules->infoIcon("item_issued", "app"), nullptr);
    EXPECT_EQ(rules->checkBox("item_issued", "app"), nullptr);
    EXPECT_TRUE(rules->checkBox("item_issued", "sms")->isChecked());
}

TEST_F(NotificationManagementPageTest, WithoutTheRulesPermissionEverythingIsDisabled) {
    signIn("staff", {"notifications.view"});
    open();
    auto* rules = rulesSection();
    for (const char* channel : {"email", "sms", "whatsapp"}) {
        EXPECT_FALSE(rules->checkBox("item_issued", channel)->isEnabled());
        EXPECT_FALSE(rules->templateField("item_issued", channel)->isEnabled());
    }
    page->rules()[0]["enabled"] = true;
    rules->refresh();
    EXPECT_FALSE(rules->saveButton()->isEnabled());
}

TEST_F(NotificationManagementPageTest, ASaveWritesEveryRuleForTheLibraryTheyWereLoadedFor) {
    config->setActiveLibraryId(std::string("L1"));
    open();
    auto* rules = rulesSection();
    rules->checkBox("item_issued", "sms")->click();
    // A library chosen elsewhere after the load does not change whose rules these are.
    config->setActiveLibraryId(std::string("L2"));
    rules->saveButton()->click();
    EXPECT_EQ(rules->saveButton()->text(), "Saving...");
    EXPECT_FALSE(rules->saveButton()->isEnabled());
    ASSERT_TRUE(processEventsUntil([&] { return !page->isSavingRules() && !page->isLoading(); }));
    const auto& saved = service->ruleSaves[0];
    EXPECT_EQ(saved.organizationId, "org-1");
    EXPECT_EQ(saved.libraryId, std::optional<std::string>("L1"));
    ASSERT_EQ(saved.rules.size(), 4u) << "inherited rules are saved too";
    EXPECT_EQ(saved.rules[1], (Map{{"eventKey", "item_issued"}, {"channel", "sms"}, {"enabled", false}, {"templateId", "sms-1"}}));
    EXPECT_EQ(service->overviewRequests.size(), 2u) << "the save reloads";

    // A library picked in the header reloads its rules; the next save is that library's.
    auto* header = page->findChild<MainPageHeader*>();
    ASSERT_NE(header, nullptr);
    const int loads = page->loadCount();
    header->selectLibrary("L2");
    ASSERT_TRUE(processEventsUntil([&] { return page->loadCount() > loads && !page->isLoading(); }));
    EXPECT_EQ(page->rulesLibraryId(), std::optional<std::string>("L2"));
    rules = rulesSection();
    EXPECT_FALSE(rules->checkBox("item_issued", "sms")->isChecked()) << "L2's own SMS rule";
    rules->checkBox("item_issued", "email")->click();
    rules->saveButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isSavingRules() && !page->isLoading(); }));
    ASSERT_EQ(service->ruleSaves.size(), 2u);
    EXPECT_EQ(service->ruleSaves[1].libraryId, std::optional<std::string>("L2"));

    // A refused save keeps the edits and shows the refusal.
    rules = rulesSection();
    rules->checkBox("item_issued", "email")->click();
    service->writeFailure = "You do not have permission to perform this notification action.";
    rules->saveButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isSavingRules(); }));
    EXPECT_EQ(SnackBar::current(page.get())->text(), "You do not have permission to perform this notification action.");
    EXPECT_TRUE(page->rulesSection()->saveButton()->isEnabled());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
