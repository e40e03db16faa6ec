#include "features/reports/presentation/report_chart_view.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "core/reports/report_export_values.h"
#include "core/utils/currency_text.h"
#include "core/widgets/localization_scope.h"
#include "features/reports/domain/report_workspace_rules.h"
#include "core/theme/app_theme.h"

namespace shelvora {

namespace report_chart_view_detail {
namespace {

using Json = nlohmann::ordered_json;

// The brand teal first, then colours that stay apart from each other in both themes.
const QColor kPalette[] = {QColor(0x0F, 0x76, 0x6E), QColor(0x25, 0x63, 0xEB), QColor(0xD9, 0x77, 0x06),
                           QColor(0x9333EA),          QColor(0xDC, 0x26, 0x26), QColor(0x05, 0x96, 0x69),
                           QColor(0xDB, 0x27, 0x77), QColor(0x4F, 0x46, 0xE5), QColor(0x65, 0xA3, 0x0D),
                           QColor(0x08, 0x91, 0xB2), QColor(0xEA, 0x58, 0x0C), QColor(0x71, 0x71, 0x7A)};
const QColor kOther(0x94, 0xA3, 0xB8);

double numberOf(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        try {
            return std::stod(value.get<std::string>());
        } catch (const std::exception&) {
        }
    }
    return 0;
}

// The axis's value as money in the currency, as the screen's language writes it; a code ICU
// cannot format keeps the figure with two decimals.
QString moneyTick(double value, const std::string& currency) {
    const auto minor = static_cast<long long>(std::llround(value * 100));
    if (const auto text = formatCurrencyMinor(minor, currency, LocalizationScope::currentLanguage())) {
        return QString::fromStdString(*text);
    }
    return QString::number(value, 'f', 2);
}

std::string labelOf(const Json& point) {
    const auto found = point.find("label");
    if (found == point.end() || found->is_null()) return "-";
    return found->is_string() ? found->get<std::string>() : found->dump();
}

}  // namespace
}  // namespace report_chart_view_detail

ReportChartView::ReportChartView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("report-chart"));
    _stack = new QStackedLayout(this);
    _view = new QChartView(this);
    _view->setObjectName(QStringLiteral("report-chart-view"));
    _view->setRenderHint(QPainter::Antialiasing);
    _view->setMinimumHeight(280);
    _empty = new QLabel(this);
    _empty->setObjectName(QStringLiteral("report-chart-empty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    AppTheme::setTextRole(_empty, TextRole::BodyMedium);
    _stack->addWidget(_empty);
    _stack->addWidget(_view);
    _stack->setCurrentWidget(_empty);
}

void ReportChartView::setChart(const nlohmann::ordered_json& chart,
                               const std::function<std::string(const std::string&)>& localize,
                               const QString& emptyText) {
    using namespace report_chart_view_detail;
    _kind.clear();
    _labels.clear();
    _axisLabels.clear();
    _empty->setText(emptyText);
    std::vector<const Json*> points;
    Json data = Json::array();
    if (chart.is_object() && chart.contains("series") && chart["series"].is_array() && !chart["series"].empty() &&
        chart["series"][0].is_object()) {
        data = chart["series"][0].value("data", Json::array());
        if (data.is_array()) {
            for (const auto& point : data) {
                if (point.is_object()) points.push_back(&point);
            }
        }
    }
    // The "Other" point closes the chart whatever order the points came in.
    std::stable_partition(points.begin(), points.end(),
                          [](const Json* point) { return !point->value("is_other", false); });
    if (points.empty()) {
        _stack->setCurrentWidget(_empty);
        return;
    }
    const std::string type = chart.value("type", std::string());
    // Money points hold minor units; the chart draws them as the figures show them.
    const bool money = chart.value("value_format", std::string()) == report_export::kMoneyValueFormat;
    const double scale = money ? 0.01 : 1.0;
    auto* qchart = new QChart;
    qchart->setAnimationOptions(QChart::NoAnimation);
    qchart->setBackgroundVisible(false);
    qchart->legend()->setAlignment(Qt::AlignBottom);
    qchart->setLocalizeNumbers(true);
    for (const Json* point : points) _labels.push_back(localize ? localize(labelOf(*point)) : labelOf(*point));
    if (type == "donut" || type == "pie") {
        _kind = "donut";
        auto* series = new QPieSeries;
        series->setHoleSize(0.55);
        for (std::size_t i = 0; i < points.size(); ++i) {
            QPieSlice* slice =
                series->append(QString::fromStdString(_labels[i]), numberOf((*points[i])["value"]) * scale);
            slice->setColor(points[i]->value("is_other", false) ? kOther : kPalette[i % std::size(kPalette)]);
            slice->setBorderColor(palette().base().color());
        }
        qchart->addSeries(series);
    } else {
        _kind = "columns";
        auto* set = new QBarSet(QString());
        QStringList categories;
        double top = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double value = numberOf((*points[i])["value"]) * scale;
            *set << value;
            top = std::max(top, value);
            categories << QString::fromStdString(_labels[i]);
        }
        set->setColor(kPalette[0]);
        auto* series = new QBarSeries;
        series->append(set);
        qchart->addSeries(series);
        auto* axisX = new QBarCategoryAxis;
        axisX->append(categories);
        qchart->addAxis(axisX, Qt::AlignBottom);
        series->attachAxis(axisX);
        // Round steps up to the largest value; counts step by whole numbers, money by whole cents.
        report_workspace::ChartAxis steps = report_workspace::chartAxis(top / scale, true);
        steps.step *= scale;
        steps.top *= scale;
        const std::string currency = chart.value("currency_code", std::string());
        QAbstractAxis* axisY = nullptr;
        if (money && !currency.empty()) {
            // A number axis prints only printf formats: money takes a label at each step instead.
            auto* labelled = new QCategoryAxis;
            labelled->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
            labelled->setStartValue(0);
            for (int tick = 0; tick < steps.ticks; ++tick) {
                const QString label = moneyTick(steps.step * tick, currency);
                labelled->append(label, steps.step * tick);
                _axisLabels.push_back(label);
            }
            labelled->setRange(0, steps.top);
            axisY = labelled;
        } else {
            auto* numbers = new QValueAxis;
            numbers->setRange(0, steps.top);
            numbers->setTickCount(steps.ticks);
            numbers->setLabelFormat(money ? QStringLiteral("%.2f") : QStringLiteral("%.0f"));
            for (int tick = 0; tick < steps.ticks; ++tick) {
                _axisLabels.push_back(QString::number(steps.step * tick, 'f', money ? 2 : 0));
            }
            axisY = numbers;
        }
        qchart->addAxis(axisY, Qt::AlignLeft);
        series->attachAxis(axisY);
        qchart->legend()->hide();
    }
    QChart* previous = _view->chart();
    _view->setChart(qchart);
    delete previous;
    applyTheme();
    _stack->setCurrentWidget(_view);
}

void ReportChartView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) applyTheme();
}

void ReportChartView::applyTheme() {
    QChart* chart = _view ? _view->chart() : nullptr;
    if (!chart) return;
    const QColor text = palette().windowText().color();
    chart->legend()->setLabelColor(text);
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsColor(text);
        axis->setGridLineColor(palette().mid().color());
    }
}

}  // namespace shelvora

#include "moc_report_chart_view.cpp"
