#include "features/reports/presentation/report_workspace_services.h"

#include <QFileDialog>
#include <QInputDialog>

#include <QDate>

#include "core/config/app_config.h"
#include "core/localization/report_workspace_texts.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/reporting_service.h"
#include "core/widgets/destructive_confirmation.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/localization_scope.h"


namespace shelvora {

namespace report_workspace_services_detail {
namespace {

constexpr const char* kLocalOrganization = "local-organization";

}  // namespace
}  // namespace report_workspace_services_detail

ReportWorkspaceServices ReportWorkspaceServices::forAppConfig(AppConfig& config, ReportWorkspaceServices given) {
    using namespace report_workspace_services_detail;
    AppConfig* app = &config;
    ReportWorkspaceServices services = std::move(given);
    if (!services.reporting) {
        services.reporting = [app]() -> std::shared_ptr<ReportingService> {
            auto* backend = dynamic_cast<ServiceBackendManager*>(&app->backendManager());
            auto reporting = backend ? backend->reporting() : nullptr;
            if (!reporting) throw std::runtime_error("The reporting service is not available.");
            return reporting;
        };
    }
    if (!services.organizationId) {
        services.organizationId = [app] { return app->tenantId().value_or(kLocalOrganization); };
    }
    if (!services.hasPermission) services.hasPermission = [app](std::string_view key) { return app->hasPermission(key); };
    if (!services.datePattern) services.datePattern = [app] { return app->dateTimeFormat(); };
    if (!services.timePattern) services.timePattern = [app] { return app->timeFormat(); };
    if (!services.timezone) services.timezone = [app] { return app->timezone(); };
    if (!services.today) {
        services.today = [] { return QDate::currentDate().toString(Qt::ISODate).toStdString(); };
    }
    if (!services.chooseSavePath) {
        services.chooseSavePath = [](QWidget* parent, const QString& title, const std::string& suggestedName,
                                     const std::string& extension) -> std::optional<std::string> {
            const QString chosen = QFileDialog::getSaveFileName(parent, title, QString::fromStdString(suggestedName),
                                                                QStringLiteral("*.") + QString::fromStdString(extension));
            if (chosen.isEmpty()) return std::nullopt;
            return chosen.toStdString();
        };
    }
    if (!services.askViewName) {
        services.askViewName = [](QWidget* parent, const QString& title, const QString& label) -> std::optional<std::string> {
            QInputDialog dialog(parent);
            dialog.setWindowTitle(title);
            dialog.setLabelText(label);
            dialog.setInputMode(QInputDialog::TextInput);
            // A view name is a name: it holds the names' bound, as its store does.
            if (auto* edit = dialog.findChild<QLineEdit*>()) field_limits::limitField(edit, label.toStdString(), field_bounds::TextKind::Name);
            if (dialog.exec() != QDialog::Accepted) return std::nullopt;
            const QString name = dialog.textValue();
            if (name.trimmed().isEmpty()) return std::nullopt;
            return name.trimmed().toStdString();
        };
    }
    if (!services.confirmDeleteView) {
        services.confirmDeleteView = [](QWidget* parent, const QString& title, const QString& question) {
            const ReportWorkspaceTexts& t = reportWorkspaceTexts(LocalizationScope::current().language());
            return confirmDestructive(parent, title, question, LocalizationScope::text(t.cancel),
                                      LocalizationScope::text(t.deleteAction));
        };
    }
    return services;
}

}  // namespace shelvora
