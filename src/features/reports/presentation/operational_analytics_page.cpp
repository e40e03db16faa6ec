#include "features/reports/presentation/operational_analytics_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/localization/report_workspace_texts.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/localization_scope.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/reports/domain/report_workspace_rules.h"
#include "features/reports/presentation/report_analytics_card.h"

namespace shelvora {

const std::vector<std::string>& OperationalAnalyticsPage::analyticsModules() {
    static const std::vector<std::string> modules = {"collection", "circulation", "members",
                                                     "accounts",   "visitors",    "reading_room"};
    return modules;
}

OperationalAnalyticsPage::OperationalAnalyticsPage(AppConfig& config, OperationalAnalyticsPageOptions options,
                                                   QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("operational-analytics-page"));
    SupportLogger::action("OperationalAnalyticsPage", "open");
    const ReportWorkspaceTexts& t = reportWorkspaceTexts(LocalizationScope::current().language());
    ReportWorkspaceServices services = ReportWorkspaceServices::forAppConfig(config, std::move(options.services));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    MainPageHeaderOptions header;
    header.onBack = std::move(options.onBack);
    auto* top = new MainPageHeader(config, std::move(header), this);
    top->setSizePolicy(QSizePolicy::Ignored, top->sizePolicy().verticalPolicy());
    outer->addWidget(top);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(16);
    auto* titleRow = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(LocalizationScope::text(LocalizationScope::current().analytics_title()), content);
    AppTheme::setTextRole(title, TextRole::HeadlineSmall);
    auto* subtitle = new QLabel(LocalizationScope::text(t.analyticsSubtitle), content);
    AppTheme::setTextRole(subtitle, TextRole::BodyMedium);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    titleRow->addLayout(titles, 1);
    _period = new AppSelectField<std::string>(
        AppSelectFieldOptions{.label = LocalizationScope::text(t.period), .hideLabel = true},
        {{"today", LocalizationScope::text(t.today)},
         {"this_month", LocalizationScope::text(t.thisMonth)},
         {"this_year", LocalizationScope::text(t.thisYear)}},
        _preset, [this](std::optional<std::string> preset) {
            if (preset) setPeriod(*preset);
        },
        content);
    _period->setObjectName(QStringLiteral("analytics-period"));
    _period->setFixedWidth(200);
    titleRow->addWidget(_period, 0, Qt::AlignTop);
    column->addLayout(titleRow);

    auto* grid = new QGridLayout;
    grid->setSpacing(16);
    int index = 0;
    for (const std::string& module : analyticsModules()) {
        if (!report_workspace::moduleAllows(module, "view", services.hasPermission)) continue;
        auto open = [openModule = options.openModuleReports, module] {
            if (openModule) openModule(module);
        };
        auto* card = new ReportAnalyticsCard(services, module, std::move(open), content);
        grid->addWidget(card, index / 2, index % 2);
        _cards.push_back(card);
        ++index;
    }
    column->addLayout(grid);
    if (_cards.empty()) {
        auto* none = new QLabel(LocalizationScope::text(t.noModules), content);
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
    }
    column->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    for (ReportAnalyticsCard* card : _cards) card->load(_preset);
}

void OperationalAnalyticsPage::setPeriod(const std::string& preset) {
    _preset = preset;
    _period->setValue(preset);
    for (ReportAnalyticsCard* card : _cards) card->load(preset);
}

}  // namespace shelvora

#include "moc_operational_analytics_page.cpp"
