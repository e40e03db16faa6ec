#pragma once

#include <QFrame>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/widgets/async_task.h"
#include "features/reports/presentation/report_workspace_services.h"

class QLabel;
class QPushButton;

namespace shelvora {

class FlowLayout;
class ReportChartView;

// One module on the operational analytics page: its summary report run for a period, shown as
// figures and chart, with a button that opens the module's reports. Only the newest run shows.
class ReportAnalyticsCard : public QFrame {
    Q_OBJECT
public:
    ReportAnalyticsCard(ReportWorkspaceServices services, std::string module, std::function<void()> onOpen,
                        QWidget* parent = nullptr);

    void load(const std::string& preset);
    const std::string& module() const { return _module; }
    bool loading() const { return _loading; }
    const nlohmann::ordered_json& result() const { return _result; }
    const QString& message() const { return _messageText; }
    QPushButton* openButton() const { return _open; }
    ReportChartView* chart() const { return _chart; }

signals:
    void loaded();

private:
    void show(const nlohmann::ordered_json& result);

    ReportWorkspaceServices _services;
    std::string _module;
    RequestSequence _runs;
    bool _loading = false;
    nlohmann::ordered_json _result;
    QString _messageText;
    QLabel* _title = nullptr;
    QLabel* _message = nullptr;
    QWidget* _figures = nullptr;
    FlowLayout* _figureFlow = nullptr;
    ReportChartView* _chart = nullptr;
    QPushButton* _open = nullptr;
};

}  // namespace shelvora
