#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

class QChartView;
class QLabel;
class QStackedLayout;

namespace shelvora {

// The chart of a report run: a doughnut for "donut" and "pie" charts, columns for every other
// kind, one slice or column per point with the "Other" point last; a note when the run has no
// chart or no points. Labels pass through `localize`.
class ReportChartView : public QWidget {
    Q_OBJECT
public:
    explicit ReportChartView(QWidget* parent = nullptr);

    void setChart(const nlohmann::ordered_json& chart, const std::function<std::string(const std::string&)>& localize,
                  const QString& emptyText);
    // "donut", "columns" or empty when no chart shows.
    const std::string& shownKind() const { return _kind; }
    // The point labels in the order shown.
    const std::vector<std::string>& shownLabels() const { return _labels; }
    // The value axis's labels from 0 up, as shown (columns only).
    const std::vector<QString>& shownAxisLabels() const { return _axisLabels; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTheme();

    QStackedLayout* _stack = nullptr;
    QChartView* _view = nullptr;
    QLabel* _empty = nullptr;
    std::string _kind;
    std::vector<std::string> _labels;
    std::vector<QString> _axisLabels;
};

}  // namespace shelvora
