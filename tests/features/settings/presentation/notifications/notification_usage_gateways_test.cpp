#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "core/widgets/localization_scope.h"
#include "features/settings/presentation/notifications/notification_channel_labels.h"
#include "features/settings/presentation/notifications/notification_gateway_dialog.h"
#include "features/settings/presentation/notifications/notification_gateways_section.h"
#include "features/settings/presentation/notifications/notification_page_fixture.h"
#include "features/settings/presentation/notifications/notification_usage_section.h"
#include "support/select_field_choice.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;
using Map = nlohmann::ordered_json;

constexpr const char* kCloudOnly =
    "In-app member notifications are available only in a Cloud setup. Local email and SMS delivery requires a "
    "reachable configured provider.";

// What the local store reports, then two metered cloud channels.
Map usageOverview() {
    return Map{{"usage",
                Map::array({{{"channel", "app"}, {"providerManaged", false}, {"unlimited", true}, {"available", false}},
                            {{"channel", "email"}, {"providerManaged", true}, {"unlimited", false}, {"used", 4}},
                            {{"channel", "sms"}, {"providerManaged", true}, {"unlimited", false}, {"used", 0}},
                            {{"channel", "whatsapp"}, {"providerManaged", true}, {"unlimited", false}, {"used", 2}}})}};
}

class NotificationUsageTest : public testing::NotificationPageFixture {
protected:
    NotificationUsageSection* openUsage(int width = 1280) {
        open(width);
        page->selectSection(NotificationManagementPage::Usage);
        return page->usageSection();
    }
    // Widens or narrows the page until the section is exactly `width` wide.
    void sectionWidth(QWidget* section, int width) {
        for (int attempt = 0; attempt < 3 && section->width() != width; ++attempt) {
            page->resize(page->width() + width - section->width(), page->height());
            testing::processEventsFor(5);
        }
        ASSERT_EQ(section->width(), width);
    }
};

class NotificationGatewaysTest : public testing::NotificationPageFixture {
protected:
    NotificationGatewaysSection* openGateways(bool cloud = false) {
        config->setMode(cloud ? AppMode::Cloud : AppMode::Local);
        open();
        page->selectSection(NotificationManagementPage::Gateways);
        return page->gatewaysSection();
    }
    NotificationGatewayDialog* openDialog(const char* channel) {
        NotificationGatewaysSection* section = page->gatewaysSection();
        if (!section) return nullptr;
        return section->openGateway(channel);
    }
    static void waitIdle(NotificationGatewayDialog* dialog) {
        ASSERT_TRUE(processEventsUntil([&] { return !dialog->isBusy(); }));
    }
    static std::vector<std::string> typeValues(NotificationGatewayDialog* dialog) {
        std::vector<std::string> values;
        for (const auto& item : dialog->typeField()->items()) values.push_back(item.value);
        return values;
    }
};

}  // namespace

// --- Usage ------------------------------------------------------------------------------------

TEST_F(NotificationUsageTest, TheCardsStandInARowFrom800WideAndInAColumnBelow) {
    service->overviewAnswer = usageOverview();
    NotificationUsageSection* usage = openUsage();
    ASSERT_NE(usage, nullptr);
    ASSERT_EQ(usage->cards().size(), 4u);
    EXPECT_EQ(usage->cards()[1]->objectName(), "notification-usage-email");
    sectionWidth(usage, 800);
    EXPECT_TRUE(usage->showsRow());
    EXPECT_EQ(usage->cards()[0]->y(), usage->cards()[3]->y());
    EXPECT_EQ(usage->cards()[0]->height(), usage->cards()[3]->height()) << "stretched to the tallest";
    sectionWidth(usage, 799);
    EXPECT_FALSE(usage->showsRow());
    EXPECT_LT(usage->cards()[0]->y(), usage->cards()[1]->y());
    EXPECT_EQ(usage->cards()[0]->width(), usage->cards()[1]->width());
}

TEST_F(NotificationUsageTest, LocalUsageShowsTheCloudOnlyTextOnceAndTheProviderThreeTimesWithoutBars) {
    service->overviewAnswer = usageOverview();
    NotificationUsageSection* usage = openUsage();
    ASSERT_NE(usage, nullptr);
    int cloudOnly = 0;
    int provider = 0;
    for (int card = 0; card < 4; ++card) {
        cloudOnly += usage->statusText(card) == kCloudOnly;
        provider += usage->statusText(card) == "Usage is managed by your provider";
        EXPECT_EQ(usage->bar(card), nullptr);
        EXPECT_TRUE(usage->figures(card).isEmpty());
    }
    EXPECT_EQ(cloudOnly, 1);
    EXPECT_EQ(provider, 3);
}

TEST_F(NotificationUsageTest, MeteredCardsShowTheBarTheFourFiguresAndTheirWarning) {
    service->overviewAnswer = Map{
        {"usage", Map::array({{{"channel", "sms"}, {"unlimited", false}, {"free", 100}, {"purchased", 50}, {"used", 30},
                               {"remaining", 120}, {"warning", "low"}},
                              {{"channel", "whatsapp"}, {"unlimited", false}, {"free", 0}, {"used", 5},
                               {"warning", "exhausted"}},
                              {{"channel", "email"}, {"providerManaged", true}, {"warning", "exhausted"}}})}};
    NotificationUsageSection* usage = openUsage();
    ASSERT_NE(usage, nullptr);
    EXPECT_EQ(usage->statusText(0), "120 remaining");
    ASSERT_NE(usage->bar(0), nullptr);
    EXPECT_EQ(usage->bar(0)->value(), 200);
    EXPECT_EQ(usage->figures(0), (QStringList{"100", "50", "30", "120"}));
    ASSERT_NE(usage->warning(0), nullptr);
    EXPECT_EQ(usage->warning(0)->text(), "Communication credits are running low.");
    EXPECT_TRUE(usage->warning(0)->styleSheet().contains(QStringLiteral("#b45309")));

    EXPECT_EQ(usage->statusText(1), "0 remaining");
    EXPECT_EQ(usage->bar(1)->value(), 1000);
    EXPECT_EQ(usage->figures(1), (QStringList{"0", "0", "5", "0"}));
    EXPECT_EQ(usage->warning(1)->text(), "Credits exhausted. This platform channel cannot send.");
    EXPECT_TRUE(usage->warning(1)->styleSheet().contains(QStringLiteral("#ef4444")));

    EXPECT_EQ(usage->bar(2), nullptr);
    EXPECT_EQ(usage->warning(2), nullptr);
}

TEST_F(NotificationUsageTest, NoUsageListGivesAnEmptySection) {
    NotificationUsageSection* usage = openUsage();
    ASSERT_NE(usage, nullptr);
    EXPECT_TRUE(usage->cards().empty());
}

// --- Gateways ---------------------------------------------------------------------------------

TEST_F(NotificationGatewaysTest, TilesTellTheStateOfEachChannelAndNeedTheManagePermission) {
    service->overviewAnswer = Map{
        {"gateways", Map::array({{{"channel", "sms"}, {"gateway_type", "api"}, {"active", 1}},
                                 {{"channel", "email"}, {"provider", "Riverside mail"}, {"type", "smtp"},
                                  {"active", false}}})}};
    NotificationGatewaysSection* section = openGateways();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->note()->text(),
              "Standalone setup uses your own SMTP or HTTPS API provider. Platform gateways are available in Cloud setup.");
    EXPECT_EQ(section->tileSubtitle(0), "Riverside mail · Needs connection verification");
    EXPECT_EQ(section->tileSubtitle(1), "api · Verified");
    EXPECT_EQ(section->tileSubtitle(2), "Not configured");
    for (QPushButton* tile : section->tiles()) EXPECT_TRUE(tile->isEnabled());

    // Active without a verification time: the tile says verified, the dialog asks for a check.
    NotificationGatewayDialog* dialog = openDialog("sms");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->verificationText().endsWith(QStringLiteral("Needs connection verification")));
    dialog->reject();

    page.reset();
    signIn("librarian", {"notifications.view"});
    section = openGateways(true);
    EXPECT_EQ(section->note()->text(), kCloudOnly);
    for (QPushButton* tile : section->tiles()) EXPECT_FALSE(tile->isEnabled());
}

// Each tile names its own channel in the screen's language; the WhatsApp tile is no second
// "SMS gateway" and has a glyph of its own.
TEST_F(NotificationGatewaysTest, EachTileNamesItsChannelInEveryLanguage) {
    struct Case {
        const char* language;
        std::vector<QString> titles;
    };
    const std::vector<Case> cases = {
        {"en", {"Email gateway", "SMS gateway", "WhatsApp gateway"}},
        {"bn", {"ইমেইল গেটওয়ে", "এসএমএস গেটওয়ে", "হোয়াটসঅ্যাপ গেটওয়ে"}},
        {"ar", {"بوابة البريد الإلكتروني", "بوابة الرسائل القصيرة", "بوابة واتساب"}},
    };
    struct EnglishAfterwards {
        ~EnglishAfterwards() { LocalizationScope::setLanguage("en"); }
    } restore;
    for (const auto& c : cases) {
        LocalizationScope::setLanguage(c.language);
        page.reset();
        NotificationGatewaysSection* section = openGateways();
        ASSERT_NE(section, nullptr);
        ASSERT_EQ(section->tiles().size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(section->tiles()[i]->accessibleName().startsWith(c.titles[i] + QStringLiteral(", ")))
                << c.language << ": " << section->tiles()[i]->accessibleName().toStdString();
            const auto glyphs = section->tiles()[i]->findChildren<QLabel*>();
            const bool glyphShown = std::any_of(glyphs.begin(), glyphs.end(), [&](const QLabel* label) {
                return label->text() == notificationChannelGlyph(NotificationGatewaysSection::kChannels[i]);
            });
            EXPECT_TRUE(glyphShown) << c.language << " tile " << i;
        }
    }
    EXPECT_NE(notificationChannelGlyph("whatsapp"), notificationChannelGlyph("sms"));
}

TEST_F(NotificationGatewaysTest, ANewLocalEmailGatewayOpensAsSmtpAndOnlyRealEditsEnableSave) {
    openGateways();
    NotificationGatewayDialog* dialog = openDialog("email");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->gatewayType(), "smtp");
    EXPECT_EQ(typeValues(dialog), (std::vector<std::string>{"smtp", "api"}));
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog->field("port"))->text(), "587");
    EXPECT_EQ(dialog->fieldText("encryption"), "tls");
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog->field("password"))->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog->field("url"), nullptr);
    EXPECT_FALSE(dialog->isSaved());
    EXPECT_FALSE(dialog->saveButton()->isEnabled());

    // The test recipient is never part of what is saved.
    QTest::keyClicks(dialog->recipientField(), QStringLiteral("ada@example.org"));
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    QTest::keyClicks(qobject_cast<QLineEdit*>(dialog->field("host")), QStringLiteral("m"));
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    QTest::keyClick(qobject_cast<QLineEdit*>(dialog->field("host")), Qt::Key_Backspace);
    EXPECT_FALSE(dialog->saveButton()->isEnabled()) << "undoing the edit";
    dialog->reject();
}

TEST_F(NotificationGatewaysTest, CloudGatewaysOpenAsPlatformAndTypeListsFollowTheChannel) {
    service->overviewAnswer = Map{{"gateways", Map::array({{{"channel", "sms"}, {"type", "platform"}, {"active", 1}}})}};
    openGateways(true);
    NotificationGatewayDialog* email = openDialog("email");
    EXPECT_EQ(email->gatewayType(), "platform");
    EXPECT_EQ(typeValues(email), (std::vector<std::string>{"platform", "smtp", "api"}));
    EXPECT_EQ(email->field("provider"), nullptr);
    EXPECT_FALSE(email->saveButton()->isEnabled());
    testing::chooseSelectValue(email->typeField(), "smtp");
    EXPECT_TRUE(email->saveButton()->isEnabled());
    testing::chooseSelectValue(email->typeField(), "platform");
    EXPECT_FALSE(email->saveButton()->isEnabled());
    email->reject();

    NotificationGatewayDialog* whatsapp = openDialog("whatsapp");
    EXPECT_EQ(typeValues(whatsapp), std::vector<std::string>{"meta_cloud"});
    EXPECT_EQ(whatsapp->typeField()->shownText(), "Meta WhatsApp Cloud API");
    whatsapp->reject();

    // A saved platform gateway is saved as it stands: the test actions are open at once.
    NotificationGatewayDialog* sms = openDialog("sms");
    EXPECT_EQ(sms->gatewayType(), "platform");
    EXPECT_TRUE(sms->isSaved());
    EXPECT_TRUE(sms->testConnectionButton()->isEnabled());
    sms->reject();
}

TEST_F(NotificationGatewaysTest, AStoredPlatformGatewayOpensLocallyAsSmtpOrApiWithSaveDisabled) {
    service->overviewAnswer = Map{{"gateways", Map::array({{{"channel", "email"}, {"type", "platform"}},
                                                           {{"channel", "sms"}, {"gateway_type", "platform"}}})}};
    openGateways();
    for (const auto& [channel, type] : {std::pair{"email", "smtp"}, std::pair{"sms", "api"}}) {
        NotificationGatewayDialog* dialog = openDialog(channel);
        EXPECT_EQ(dialog->gatewayType(), type);
        EXPECT_FALSE(dialog->saveButton()->isEnabled()) << channel;
        EXPECT_EQ(typeValues(dialog).front(), type == std::string("smtp") ? "smtp" : "api");
        dialog->reject();
    }
    NotificationGatewayDialog* sms = openDialog("sms");
    EXPECT_EQ(sms->field("subjectParameter"), nullptr) << "SMS has no subject";
    EXPECT_EQ(sms->field("headersJson")->layoutDirection(), Qt::LeftToRight);
    sms->reject();
}

TEST_F(NotificationGatewaysTest, SavingChecksRequiredFieldsSendsOnlyTypedSecretsAndOpensTheTests) {
    openGateways();
    const int loadsBefore = page->loadCount();
    NotificationGatewayDialog* dialog = openDialog("email");
    dialog->setFieldText("port", QStringLiteral("25a"));
    dialog->setFieldText("username", QStringLiteral("   "));
    dialog->setFieldText("password", QStringLiteral("  "));
    dialog->saveButton()->click();
    EXPECT_EQ(dialog->fieldError("host"), "Host");
    EXPECT_EQ(dialog->fieldError("provider"), "Provider name");
    EXPECT_EQ(dialog->fieldError("fromName"), "");
    EXPECT_TRUE(service->gatewaySaves.empty());

    dialog->setFieldText("provider", QStringLiteral(" Riverside mail "));
    dialog->setFieldText("host", QStringLiteral("mail.example.org"));
    dialog->setFieldText("fromEmail", QStringLiteral("desk@example.org"));
    dialog->saveButton()->click();
    EXPECT_EQ(dialog->saveButton()->text(), "Saving...");
    waitIdle(dialog);
    ASSERT_EQ(service->gatewaySaves.size(), 1u);
    const Map& sent = service->gatewaySaves[0];
    EXPECT_EQ(sent["provider"], "Riverside mail");
    EXPECT_TRUE(sent["config"]["port"].is_null());
    // The password of blanks goes as typed, the blank username not.
    EXPECT_EQ(sent["secrets"], (Map{{"password", "  "}}));
    EXPECT_EQ(dialog->messageText(), "Gateway settings saved. Test the connection to activate it.");
    EXPECT_TRUE(dialog->isSaved());
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    EXPECT_TRUE(dialog->testConnectionButton()->isEnabled());
    EXPECT_FALSE(dialog->sendTestButton()->isEnabled()) << "no recipient yet";
    QTest::keyClicks(dialog->recipientField(), QStringLiteral("ada@example.org"));
    // A saved gateway sends only after its connection test: the button waits and says why.
    EXPECT_FALSE(dialog->sendTestButton()->isEnabled());
    EXPECT_EQ(dialog->sendTestHint(), "ⓘ  Run \"Test connection\" to verify and activate this gateway first.");
    EXPECT_TRUE(dialog->isSaved());

    dialog->testConnectionButton()->click();
    waitIdle(dialog);
    EXPECT_EQ(service->gatewayTests, std::vector<std::string>{"email"});
    EXPECT_EQ(dialog->messageText(), "Gateway connection verified. No member notification was sent.");
    EXPECT_TRUE(dialog->sendTestButton()->isEnabled());
    EXPECT_EQ(dialog->sendTestHint(), "");
    dialog->sendTestButton()->click();
    waitIdle(dialog);
    ASSERT_EQ(service->tests.size(), 1u);
    EXPECT_EQ(service->tests[0]["recipient"], "ada@example.org");
    EXPECT_EQ(dialog->messageText(), "Test message sent.");

    dialog->cancelButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return page->loadCount() > loadsBefore; }));
    waitLoaded();
}

TEST_F(NotificationGatewaysTest, BadJsonAndRefusalsShowTheirTextAndKeepTheDialogAsItWas) {
    service->overviewAnswer = Map{{"gateways", Map::array({{{"channel", "sms"}, {"provider", "TextLine"}, {"type", "api"},
                                                            {"secret_configured", 1},
                                                            {"config", {{"url", "https://sms.example.org/send"},
                                                                        {"headers", {{"X-Desk", "1"}}}}}}})}};
    openGateways();
    const int loadsBefore = page->loadCount();
    NotificationGatewayDialog* dialog = openDialog("sms");
    EXPECT_TRUE(dialog->showsSavedSecretNote());
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(dialog->field("headersJson"))->toPlainText(), "{\n  \"X-Desk\": \"1\"\n}");
    for (const char* broken : {"[1, 2]", "{\"X-Desk\": "}) {
        dialog->setFieldText("headersJson", QString::fromLatin1(broken));
        dialog->saveButton()->click();
        waitIdle(dialog);
        EXPECT_EQ(dialog->errorText(), "Enter a valid JSON object for headers and provider parameters.") << broken;
    }
    EXPECT_TRUE(service->gatewaySaves.empty());

    dialog->setFieldText("headersJson", QString());
    service->writeFailure = "API gateway URL must be a valid HTTPS address.";
    dialog->saveButton()->click();
    waitIdle(dialog);
    EXPECT_EQ(dialog->errorText(), "API gateway URL must be a valid HTTPS address.");
    EXPECT_EQ(dialog->messageText(), "");
    EXPECT_FALSE(dialog->isSaved());
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    ASSERT_EQ(service->gatewaySaves.size(), 1u);
    EXPECT_EQ(service->gatewaySaves[0]["config"]["headers"], Map::object());
    EXPECT_EQ(service->gatewaySaves[0]["config"]["subjectParameter"], "subject");

    // Unsaved changes: "Cancel" answers false and the page does not reload.
    dialog->cancelButton()->click();
    testing::processEventsFor(20);
    EXPECT_EQ(page->loadCount(), loadsBefore);
}

TEST_F(NotificationGatewaysTest, WithoutTheTestPermissionBothTestActionsStayDisabled) {
    signIn("librarian", {"notifications.view", "notifications.gateways.manage"});
    service->overviewAnswer = Map{{"gateways", Map::array({{{"channel", "email"}, {"type", "smtp"}, {"active", 1}}})}};
    openGateways();
    NotificationGatewayDialog* dialog = openDialog("email");
    QTest::keyClicks(dialog->recipientField(), QStringLiteral("ada@example.org"));
    EXPECT_TRUE(dialog->isSaved());
    EXPECT_FALSE(dialog->testConnectionButton()->isEnabled());
    EXPECT_FALSE(dialog->sendTestButton()->isEnabled());
    dialog->reject();
}

TEST_F(NotificationGatewaysTest, ClosingTheDialogWipesWhatWasTyped) {
    openGateways();
    NotificationGatewayDialogInputs inputs;
    inputs.service = service;
    inputs.tenantId = "org-1";
    inputs.channel = "email";
    NotificationGatewayDialog dialog(std::move(inputs));
    dialog.setFieldText("password", QStringLiteral("s3cret"));
    EXPECT_EQ(dialog.fieldText("password"), "s3cret");
    dialog.reject();
    EXPECT_EQ(dialog.fieldText("password"), "");
    EXPECT_EQ(dialog.fieldText("port"), "");
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.field("password"))->text(), "");
    EXPECT_EQ(dialog.answer(), std::nullopt);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
