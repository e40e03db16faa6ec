#include "features/reports/presentation/visitor_reports_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "core/localization/report_workspace_texts.h"
#include "core/utils/support_logger.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/workspace_section_tabs.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/reports/presentation/report_workspace.h"

namespace shelvora {

std::vector<std::string> VisitorReportsPage::offeredModules(bool canViewVisitors, bool canViewReadingRoom) {
    std::vector<std::string> offered;
    if (canViewVisitors) offered.emplace_back("visitors");
    if (canViewReadingRoom) offered.emplace_back("reading_room");
    return offered;
}

std::string VisitorReportsPage::startingModule(const std::vector<std::string>& offered, const std::string& module) {
    if (std::find(offered.begin(), offered.end(), module) != offered.end()) return module;
    return offered.empty() ? std::string() : offered.front();
}

VisitorReportsPage::VisitorReportsPage(AppConfig& config, bool canViewVisitors, bool canViewReadingRoom,
                                       const std::string& module, ModuleReportsPageOptions options, QWidget* parent)
    : QWidget(parent), _offered(offeredModules(canViewVisitors, canViewReadingRoom)) {
    setObjectName(QStringLiteral("visitor-reports-page"));
    _current = startingModule(_offered, module);
    SupportLogger::action("VisitorReportsPage", "open:" + _current);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    MainPageHeaderOptions header;
    header.onBack = std::move(options.onBack);
    auto* top = new MainPageHeader(config, std::move(header), this);
    top->setSizePolicy(QSizePolicy::Ignored, top->sizePolicy().verticalPolicy());
    column->addWidget(top);
    const ReportWorkspaceTexts& t = reportWorkspaceTexts(LocalizationScope::current().language());
    if (_current.empty()) {
        auto* none = new QLabel(LocalizationScope::text(t.noModules), this);
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none, 1);
        return;
    }
    std::vector<AppSelectItem<QString>> items;
    for (const auto& offered : _offered) {
        items.push_back({QString::fromStdString(offered),
                         LocalizationScope::text(offered == "visitors" ? t.visitorManager : t.readingRoom)});
    }
    _tabs = new WorkspaceSectionTabs(LocalizationScope::text(t.visitorManager), std::move(items),
                                     QString::fromStdString(_current),
                                     [this](const QString& value) { showModule(value.toStdString()); }, this);
    _tabs->setObjectName(QStringLiteral("visitor-reports-sections"));
    column->addWidget(_tabs);
    _workspace = new ReportWorkspace(ReportWorkspaceServices::forAppConfig(config, std::move(options.services)), _current,
                                     {}, this);
    column->addWidget(_workspace, 1);
}

void VisitorReportsPage::showModule(const std::string& module) {
    if (!_workspace || module == _current ||
        std::find(_offered.begin(), _offered.end(), module) == _offered.end()) {
        return;
    }
    _current = module;
    _tabs->setValue(QString::fromStdString(module));
    _workspace->setModule(module);
}

}  // namespace shelvora

#include "moc_visitor_reports_page.cpp"
