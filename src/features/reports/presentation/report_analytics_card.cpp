#include "features/reports/presentation/report_analytics_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/localization/navigation_hub_texts.h"
#include "core/localization/report_workspace_texts.h"
#include "core/localization/stored_value_names.h"
#include "core/reports/report_export_builder.h"
#include "core/services/backend/unavailable_accounts_reporting_services.h"
#include "core/services/interfaces/reporting_service.h"
#include "core/theme/app_theme.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "features/reports/domain/localized_report_name.h"
#include "features/reports/domain/report_workspace_rules.h"
#include "features/reports/presentation/report_chart_view.h"

namespace shelvora {

namespace report_analytics_card_detail {
namespace {

using Json = nlohmann::ordered_json;

QString text(std::string_view utf8) { return LocalizationScope::text(utf8); }

std::string_view moduleTitle(const NavigationHubTexts& hub, const std::string& module) {
    if (module == "circulation") return hub.circulationReports.title;
    if (module == "members") return hub.memberReports.title;
    if (module == "accounts") return hub.accountsReports.title;
    if (module == "visitors") return hub.visitorReports.title;
    if (module == "reading_room") return hub.readingRoomReports.title;
    return hub.collectionReports.title;
}

}  // namespace
}  // namespace report_analytics_card_detail

ReportAnalyticsCard::ReportAnalyticsCard(ReportWorkspaceServices services, std::string module,
                                         std::function<void()> onOpen, QWidget* parent)
    : QFrame(parent), _services(std::move(services)), _module(std::move(module)) {
    using namespace report_analytics_card_detail;
    setObjectName(QStringLiteral("report-analytics-card"));
    setStyleSheet(QStringLiteral(
        "QFrame#report-analytics-card{border:1px solid palette(mid);border-radius:16px;background:palette(base);}"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* top = new QHBoxLayout;
    _title = new QLabel(text(moduleTitle(navigationHubTexts(LocalizationScope::current().language()), _module)), this);
    AppTheme::setTextRole(_title, TextRole::TitleMedium);
    _open = new QPushButton(text(reportWorkspaceTexts(LocalizationScope::current().language()).openReports), this);
    _open->setObjectName(QStringLiteral("report-analytics-open"));
    AppTheme::setButtonVariant(_open, ButtonVariant::Secondary);
    connect(_open, &QPushButton::clicked, this, [onOpen = std::move(onOpen)] {
        if (onOpen) onOpen();
    });
    top->addWidget(_title, 1);
    top->addWidget(_open);
    column->addLayout(top);
    _message = new QLabel(this);
    _message->setWordWrap(true);
    AppTheme::setTextRole(_message, TextRole::BodyMedium);
    column->addWidget(_message);
    _figures = new QWidget(this);
    _figureFlow = new FlowLayout(_figures, 10, 10);
    column->addWidget(_figures);
    _chart = new ReportChartView(this);
    column->addWidget(_chart);
}

void ReportAnalyticsCard::load(const std::string& preset) {
    using namespace report_analytics_card_detail;
    _loading = true;
    _messageText = text(reportWorkspaceTexts(LocalizationScope::current().language()).loadingReports);
    _message->setText(_messageText);
    _message->show();
    auto services = _services;
    const std::string module = _module;
    runInBackground(
        this,
        [services, module, preset] {
            const std::string organization = services.organizationId ? services.organizationId() : std::string();
            auto reporting = services.reporting();
            const std::string key = report_workspace::summaryReportKey(module, reporting->getDefinitions(organization, module));
            report_workspace::Period period;
            period.preset = preset;
            return reporting->runReport(organization, module,
                                        report_workspace::runRequest(key, Json::object(), period, false, 1, 10));
        },
        [this](Json result) {
            _loading = false;
            show(result);
            emit loaded();
        },
        [this](std::exception_ptr failure) {
            _loading = false;
            const std::string message = describeFailure(failure);
            const ReportWorkspaceTexts& t = reportWorkspaceTexts(LocalizationScope::current().language());
            _messageText = message == kAccountsReportingLocalUnavailable ? text(t.noDataSource)
                                                                          : QString::fromStdString(message);
            _result = Json();
            _message->setText(_messageText);
            _message->show();
            _figures->hide();
            _chart->hide();
            emit loaded();
        },
        BackgroundOptions{.sequence = &_runs});
}

void ReportAnalyticsCard::show(const nlohmann::ordered_json& result) {
    using namespace report_analytics_card_detail;
    _result = result;
    _messageText.clear();
    _message->hide();
    const std::string language = LocalizationScope::currentLanguage();
    while (QLayoutItem* item = _figureFlow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& kpi : result.value("kpis", Json::array())) {
        auto* tile = new QWidget(_figures);
        auto* tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(0, 0, 12, 0);
        auto* label = new QLabel(QString::fromStdString(localizedReportName(language, kpi.value("label", std::string()))), tile);
        AppTheme::setTextRole(label, TextRole::LabelSmall);
        auto* value = new QLabel(QString::fromStdString(ReportExportBuilder::_kpiValue(kpi, language)), tile);
        AppTheme::setTextRole(value, TextRole::TitleLarge);
        tileColumn->addWidget(label);
        tileColumn->addWidget(value);
        _figureFlow->addWidget(tile);
    }
    _figures->show();
    _chart->show();
    const Json chart = result.value("chart", Json());
    const ReportWorkspaceTexts& t = reportWorkspaceTexts(LocalizationScope::current().language());
    const AppLanguage screenLanguage = LocalizationScope::current().language();
    auto chartLabel = [language, screenLanguage](const std::string& label) {
        // A category the service sends as its stored key ("issued") reads by its name.
        const bool storedKey = std::none_of(label.begin(), label.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        if (storedKey) {
            if (const auto name = knownStoredValueName(StoredVocabulary::ChartCategory, label, screenLanguage)) {
                return std::string(*name);
            }
        }
        return localizedReportName(language, label);
    };
    _chart->setChart(chart, chartLabel,
                     report_workspace::foundNoRecords(result) ? text(t.noRows)
                     : chart.is_object()                      ? QString()
                                                              : text(t.noChart));
}

}  // namespace shelvora

#include "moc_report_analytics_card.cpp"
