#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "core/services/security_service.h"
#include "features/settings/presentation/notifications/notification_gateway_dialog.h"
#include "features/settings/presentation/notifications/notification_gateways_section.h"
#include "features/settings/presentation/notifications/notification_history_view.h"
#include "features/settings/presentation/notifications/notification_management_page.h"
#include "features/settings/presentation/notifications/notification_road_fixture.h"
#include "support/fake_http_server.h"
#include "support/loopback_smtp_server.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

// A librarian sets up the library's own mail server in the communication centre, checks the
// connection (a wrong password first), sends a test message and finds it in the history.
class NotificationGatewayRoad : public testing::NotificationRoadFixture {
protected:
    // Gateway credentials are stored encrypted with the installation's string key.
    NotificationGatewayRoad() {
        SecurityService::configureKeys({[] { return std::string("gateway-road-salt"); },
                                        [] { return std::string(64, 'd'); }});
    }
    ~NotificationGatewayRoad() override { SecurityService::configureKeys({}); }

    static void type(NotificationGatewayDialog* dialog, const char* key, const QString& text) {
        auto* field = qobject_cast<QLineEdit*>(dialog->field(key));
        ASSERT_NE(field, nullptr) << key;
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    static void press(NotificationGatewayDialog* dialog, QPushButton* button) {
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        button->click();
        ASSERT_TRUE(processEventsUntil([&] { return !dialog->isBusy(); }, 20000));
    }
};

}  // namespace

TEST_F(NotificationGatewayRoad, AMailServerIsVerifiedSendsATestMessageAndTheHistoryListsIt) {
    testing::LoopbackSmtpServer smtp("desk", "secret-1");
    if (!smtp.available()) GTEST_SKIP() << "python3-aiosmtpd is not installed";
    openDesk();
    page->hide();
    // A refused login is only reported once the connection check gives up: keep that short.
    NotificationSenderSettings settings;
    settings.probeTimeout = std::chrono::seconds(2);
    openCommunicationCentre(settings);

    notificationsPage->selectSection(NotificationManagementPage::Gateways);
    NotificationGatewaysSection* gateways = notificationsPage->gatewaysSection();
    ASSERT_NE(gateways, nullptr);
    EXPECT_EQ(gateways->tileSubtitle(0), "Not configured");
    gateways->tiles()[0]->click();
    auto* dialog = notificationsPage->findChild<NotificationGatewayDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->gatewayType(), "smtp");

    type(dialog, "provider", QStringLiteral("Riverside mail"));
    type(dialog, "host", QStringLiteral("127.0.0.1"));
    type(dialog, "port", QString::number(smtp.port()));
    // The encryption is a choice of three, not free text.
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog->field("encryption")), nullptr);
    dialog->setFieldText("encryption", QStringLiteral("none"));
    EXPECT_EQ(dialog->fieldText("encryption"), "none");
    type(dialog, "fromName", QStringLiteral("Riverside Library"));
    type(dialog, "fromEmail", QStringLiteral("desk@library.example"));
    type(dialog, "username", QStringLiteral("desk"));
    type(dialog, "password", QStringLiteral("wrong"));
    EXPECT_FALSE(dialog->sendTestButton()->isEnabled());
    EXPECT_EQ(dialog->sendTestHint(), "ⓘ  Save this gateway first.");
    press(dialog, dialog->saveButton());
    EXPECT_EQ(dialog->messageText(), "Gateway settings saved. Test the connection to activate it.")
        << dialog->errorText().toStdString();
    // Saved but not verified: the test message would be refused, so it waits and says why.
    QTest::keyClicks(dialog->recipientField(), QStringLiteral("ada@example.org"));
    EXPECT_FALSE(dialog->sendTestButton()->isEnabled());
    EXPECT_EQ(dialog->sendTestHint(), "ⓘ  Run \"Test connection\" to verify and activate this gateway first.");

    // The server refuses the login: the service's own sentence, and the gateway stays inactive.
    press(dialog, dialog->testConnectionButton());
    EXPECT_EQ(dialog->errorText(), "Gateway test failed. Check the provider settings and network access.");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM local_notification_gateways WHERE active = 1"), 0);

    type(dialog, "password", QStringLiteral("secret-1"));
    EXPECT_FALSE(dialog->testConnectionButton()->isEnabled()) << "an edit needs a save first";
    press(dialog, dialog->saveButton());
    press(dialog, dialog->testConnectionButton());
    EXPECT_EQ(dialog->messageText(), "Gateway connection verified. No member notification was sent.")
        << dialog->errorText().toStdString();
    EXPECT_TRUE(smtp.messages().empty());
    EXPECT_EQ(dialog->sendTestHint(), "");

    press(dialog, dialog->sendTestButton());
    EXPECT_EQ(dialog->messageText(), "Test message sent.") << dialog->errorText().toStdString();
    const auto messages = smtp.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].recipients, std::vector<std::string>{"ada@example.org"});
    EXPECT_EQ(messages[0].mailFrom, "desk@library.example");
    // No credential is stored or logged in the clear.
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM local_notification_gateways WHERE encrypted_secret LIKE '%secret-1%' "
                         "OR public_config_json LIKE '%secret-1%'"),
              0);

    // Closing on the saved gateway reloads the page: the tile now reads verified.
    const int loads = notificationsPage->loadCount();
    dialog->cancelButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return notificationsPage->loadCount() > loads; }));
    waitLoaded();
    EXPECT_EQ(notificationsPage->gatewaysSection()->tileSubtitle(0), "Riverside mail · Verified");

    // The test message has no member and no library: the active library's history lists it.
    ASSERT_TRUE(config->activeLibraryId().has_value());
    notificationsPage->selectSection(NotificationManagementPage::History);
    NotificationHistoryView* history = notificationsPage->historySection();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !history->isLoading(); }));
    const auto rows = history->tableRows();
    ASSERT_EQ(rows.size(), 1u) << history->errorText().toStdString();
    EXPECT_EQ(rows[0][1], "—");
    EXPECT_EQ(rows[0][2].toStdString().find("ada@example.org"), std::string::npos) << "masked";
    EXPECT_EQ(rows[0][5], "email");
    EXPECT_EQ(rows[0][6], "sent");
}

// With a library active, a librarian sets up an SMS provider, learns why the test message waits
// until the connection is verified, sends it and finds it in that library's history.
TEST_F(NotificationGatewayRoad, AnSmsProviderIsVerifiedSendsATestAndTheActiveLibrarysHistoryListsIt) {
    testing::FakeHttpServer provider;
    provider.onOther([](const testing::FakeHttpRequest&) { return testing::FakeHttpResponse::json(200, "{}"); });
    openDesk();
    page->hide();
    ASSERT_TRUE(config->activeLibraryId().has_value());
    openCommunicationCentre();

    notificationsPage->selectSection(NotificationManagementPage::Gateways);
    NotificationGatewaysSection* gateways = notificationsPage->gatewaysSection();
    ASSERT_NE(gateways, nullptr);
    ASSERT_EQ(gateways->tiles().size(), 3u);
    EXPECT_NE(gateways->tiles()[1]->accessibleName().indexOf(QStringLiteral("SMS gateway")), -1);
    EXPECT_NE(gateways->tiles()[2]->accessibleName().indexOf(QStringLiteral("WhatsApp gateway")), -1);
    gateways->tiles()[1]->click();
    auto* dialog = notificationsPage->findChild<NotificationGatewayDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->gatewayType(), "api");

    type(dialog, "provider", QStringLiteral("City SMS"));
    type(dialog, "url", QString::fromStdString(provider.url("/sms")));
    QTest::keyClicks(dialog->recipientField(), QStringLiteral("+8801711000111"));
    EXPECT_EQ(dialog->sendTestHint(), "ⓘ  Save this gateway first.");
    press(dialog, dialog->saveButton());
    ASSERT_TRUE(dialog->isSaved()) << dialog->errorText().toStdString();
    EXPECT_FALSE(dialog->sendTestButton()->isEnabled());
    EXPECT_EQ(dialog->sendTestHint(), "ⓘ  Run \"Test connection\" to verify and activate this gateway first.");

    press(dialog, dialog->testConnectionButton());
    EXPECT_EQ(dialog->messageText(), "Gateway connection verified. No member notification was sent.")
        << dialog->errorText().toStdString();
    EXPECT_EQ(dialog->sendTestHint(), "");
    const std::size_t before = provider.requestCount();
    press(dialog, dialog->sendTestButton());
    EXPECT_EQ(dialog->messageText(), "Test message sent.") << dialog->errorText().toStdString();
    // The outcome shows by the buttons, outside the scrolling form.
    EXPECT_EQ(dialog->findChild<QScrollArea*>()->findChild<QLabel*>(QStringLiteral("notification-gateway-message")),
              nullptr);
    ASSERT_EQ(provider.requestCount(), before + 1);
    EXPECT_NE(provider.requests().back().body.find("8801711000111"), std::string::npos);

    dialog->cancelButton()->click();
    waitLoaded();
    notificationsPage->selectSection(NotificationManagementPage::History);
    NotificationHistoryView* history = notificationsPage->historySection();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !history->isLoading(); }));
    const auto rows = history->tableRows();
    ASSERT_EQ(rows.size(), 1u) << history->errorText().toStdString();
    EXPECT_EQ(rows[0][1], "—");
    EXPECT_EQ(rows[0][2].toStdString().find("8801711000111"), std::string::npos) << "masked";
    EXPECT_EQ(rows[0][5], "sms");
    EXPECT_EQ(rows[0][6], "sent");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
