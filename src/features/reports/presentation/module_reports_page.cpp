#include "features/reports/presentation/module_reports_page.h"

#include <QVBoxLayout>

#include "core/utils/support_logger.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/reports/presentation/report_workspace.h"

namespace shelvora {

ModuleReportsPage::ModuleReportsPage(AppConfig& config, std::string module, ModuleReportsPageOptions options,
                                     nlohmann::ordered_json initialFilters, std::string initialReport,
                                     std::string initialPreset, QWidget* parent)
    : QWidget(parent), _module(std::move(module)) {
    setObjectName(QStringLiteral("module-reports-page"));
    SupportLogger::action("ModuleReportsPage", "open:" + _module);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    MainPageHeaderOptions header;
    header.onBack = std::move(options.onBack);
    _header = new MainPageHeader(config, std::move(header), this);
    _header->setSizePolicy(QSizePolicy::Ignored, _header->sizePolicy().verticalPolicy());
    column->addWidget(_header);
    ReportWorkspaceStart start{std::move(initialFilters), std::move(initialReport), std::move(initialPreset)};
    _workspace = new ReportWorkspace(ReportWorkspaceServices::forAppConfig(config, std::move(options.services)), _module,
                                     std::move(start), this);
    column->addWidget(_workspace, 1);
}

}  // namespace shelvora

#include "moc_module_reports_page.cpp"
