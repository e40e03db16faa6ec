#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "features/reports/presentation/report_workspace_services.h"

namespace shelvora {

class AppConfig;
class ReportAnalyticsCard;
template <typename T>
class AppSelectField;

struct OperationalAnalyticsPageOptions {
    std::function<void()> onBack;
    // Opens a module's reports page.
    std::function<void(const std::string& module)> openModuleReports;
    ReportWorkspaceServices services;
};

// The summary of every report module the user may view, each run for the chosen period (today,
// this month or this year) and shown as figures and chart, with a way into the module's reports.
class OperationalAnalyticsPage : public QWidget {
    Q_OBJECT
public:
    // The modules of the page, in order.
    static const std::vector<std::string>& analyticsModules();

    OperationalAnalyticsPage(AppConfig& config, OperationalAnalyticsPageOptions options = {}, QWidget* parent = nullptr);

    void setPeriod(const std::string& preset);
    const std::vector<ReportAnalyticsCard*>& cards() const { return _cards; }
    AppSelectField<std::string>* periodField() const { return _period; }

private:
    std::vector<ReportAnalyticsCard*> _cards;
    AppSelectField<std::string>* _period = nullptr;
    std::string _preset = "this_month";
};

}  // namespace shelvora
