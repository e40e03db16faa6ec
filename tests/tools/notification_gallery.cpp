// The communication centre's Gateways and History with sample data, for looking at them in each
// theme and language.
//   notification_gallery [--theme light|dark] [--lang en|bn|ar] [--scene SCENE] [--grab out.png]
// SCENE: gateways, gateway (the SMS gateway saved but not yet verified), history (with a test
// message). Without --grab the window stays open.
#include <QApplication>
#include <QCommandLineParser>
#include <QPainter>
#include <QThreadPool>
#include <QTimer>

#include "core/config/app_config.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/settings/presentation/notifications/fake_notification_management_service.h"
#include "features/settings/presentation/notifications/notification_gateway_dialog.h"
#include "features/settings/presentation/notifications/notification_gateways_section.h"
#include "features/settings/presentation/notifications/notification_management_page.h"
#include "support/app_config_fakes.h"
#include "support/stub_library_service.h"
#include "support/ui_test_support.h"

using namespace shelvora;
using Map = nlohmann::ordered_json;

namespace {

Map galleryDelivery(const char* id, Map member, const char* recipient, const char* event, const char* channel,
                    const char* status, const char* created) {
    return Map{{"id", id},           {"created_at", created}, {"member_name", member}, {"recipient_masked", recipient},
               {"event_key", event}, {"template_name", ""},   {"channel", channel},    {"status", status},
               {"attempts", 1},      {"provider", "api"},     {"failure_reason", ""}};
}

QImage galleryComposite(QWidget& window, QWidget* dialog) {
    QImage image = window.grab().toImage();
    if (!dialog) return image;
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(0, 0, 0, 120));
    const QImage front = dialog->grab().toImage();
    painter.drawImage(QPoint((image.width() - front.width()) / 2, (image.height() - front.height()) / 2), front);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"grab", "PNG to write", "file"},
                       {"scene", "gateways, gateway or history", "scene", "gateways"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    const QString scene = parser.value("scene");
    const bool dark = parser.value("theme") == QLatin1String("dark");
    AppTheme::apply(app, dark ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);

    shelvora::testing::AppConfigFakes fakes;
    AppConfig config(fakes.dependencies());
    config.initialize();
    config.setMode(AppMode::Local);
    config.setTenantId(std::string("org-1"));
    config.setActiveLibraryId(std::string("lib-1"));
    SessionUserUpdate user;
    user.userId = "staff-1";
    user.role = "admin";
    config.setSessionUser(user);

    auto library = std::make_shared<shelvora::testing::StubLibraryService>();
    library->tenants = {Tenant{"org-1", "Riverside", std::nullopt}};
    auto service = std::make_shared<shelvora::testing::FakeNotificationManagementService>();
    service->overviewAnswer = Map{
        {"gateways", Map::array({{{"channel", "email"}, {"provider", "Riverside mail"}, {"type", "smtp"},
                                  {"active", 1}, {"verified_at", "2026-06-20T08:00:00Z"}},
                                 {{"channel", "sms"}, {"provider", "City SMS"}, {"gateway_type", "api"},
                                  {"active", 0}, {"public_config", Map{{"url", "https://sms.example.org/send"}}}}})}};
    service->historyAnswer = [](const Map&) {
        Map items = Map::array();
        items.push_back(galleryDelivery("t-1", nullptr, "*********0111", "gateway_test", "sms", "sent",
                                        "2026-06-20T09:12:00Z"));
        items.push_back(galleryDelivery("d-1", "Ada Reader", "*********0200", "overdue_reminder", "sms", "cancelled",
                                        "2026-06-20T08:05:00Z"));
        items.push_back(galleryDelivery("d-2", "Ada Reader", "ad***@example.org", "overdue_reminder", "email", "sent",
                                        "2026-06-20T08:05:00Z"));
        return Map{{"items", items}, {"total", 3}};
    };

    NotificationManagementPageOptions options;
    options.library = [library] { return library; };
    options.notifications = [service] { return service; };
    NotificationManagementPage page(config, std::move(options));
    page.resize(1280, 860);
    page.show();
    shelvora::testing::processEventsUntil([&] { return !page.isLoading(); });
    QWidget* dialog = nullptr;
    if (scene == QLatin1String("history")) {
        page.selectSection(NotificationManagementPage::History);
    } else {
        page.selectSection(NotificationManagementPage::Gateways);
        if (scene == QLatin1String("gateway")) {
            dialog = page.gatewaysSection()->openGateway("sms");
            if (auto* gateway = qobject_cast<NotificationGatewayDialog*>(dialog)) {
                gateway->setFieldText("recipient", QStringLiteral("+8801711000111"));
            }
        }
    }
    shelvora::testing::processEventsFor(300);

    if (parser.isSet("grab")) {
        galleryComposite(page, dialog).save(parser.value("grab"));
        if (dialog) dialog->close();
        QThreadPool::globalInstance()->waitForDone();
        return 0;
    }
    return app.exec();
}
