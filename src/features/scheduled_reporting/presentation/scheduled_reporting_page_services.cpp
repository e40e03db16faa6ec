#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/reports/report_export_builder.h"
#include "core/services/security_service.h"
#include "core/utils/clock.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/scheduled_reporting/data/foreground_scheduled_report_runner.h"
#include "features/scheduled_reporting/presentation/scheduled_report_editor.h"
#include "features/scheduled_reporting/presentation/scheduled_reporting_page.h"

namespace shelvora {

namespace {

bool askToRun(QWidget* parent, const QString& title, const QString& text, const QString& cancel, const QString& confirm) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QPushButton* no = box.addButton(cancel, QMessageBox::RejectRole);
    QPushButton* yes = box.addButton(confirm, QMessageBox::AcceptRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

}  // namespace

ScheduledReportingPageServices ScheduledReportingPageServices::forAppConfig(AppConfig& config, std::function<void()> onBack) {
    AppConfig* app = &config;
    ScheduledReportingPageServices services;
    services.repository = [app] { return ScheduledReportingRepository(ScheduledReportingBackend::forAppConfig(*app)); };
    services.watchSettings = [app](QObject* owner, std::function<void()> changed) {
        auto* notifier = new AppConfigNotifier(*app, owner);
        QObject::connect(notifier, &AppConfigNotifier::changed, owner, [changed = std::move(changed)] { changed(); });
    };
    services.runOnce = [](const ScheduledReportingRepository& repository) {
        ForegroundScheduledReportRunnerOptions options;
        options.clock = std::make_shared<SystemClock>();
        options.exportFile = [](const nlohmann::ordered_json& payload, std::string_view format) {
            return ReportExportBuilder::generate(payload, format);
        };
        options.mailSettings = NotificationSenderSettings::fromEnvironment();
        ForegroundScheduledReportRunner runner(repository, std::move(options));
        runner.tick();
        runner.dispose();
    };
    services.confirm = askToRun;
    services.chooseSavePath = [](QWidget* parent, const QString& title, const QString& fileName)
        -> std::optional<std::filesystem::path> {
        const QString chosen = QFileDialog::getSaveFileName(parent, title, fileName);
        if (chosen.isEmpty()) return std::nullopt;
        return std::filesystem::path(chosen.toStdString());
    };
    services.editSchedule = [](QWidget* parent, const ScheduledReportingRepository& repository,
                               std::function<bool()> isCurrent, const std::optional<nlohmann::ordered_json>& detail) {
        return ScheduledReportEditor::open(parent, repository, std::move(isCurrent), detail);
    };
    services.newIdempotencyKey = [] { return SecurityService::generateUuidV7(); };
    services.makeHeader = [app, onBack = std::move(onBack)](QWidget* parent, std::function<void()> onLibraryChanged) -> QWidget* {
        MainPageHeaderOptions options;
        options.onBack = onBack;
        options.onLibraryChanged = std::move(onLibraryChanged);
        return new MainPageHeader(*app, std::move(options), parent);
    };
    return services;
}

}  // namespace shelvora
