#include "features/dashboard/presentation/dashboard_overview_charts.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <numeric>

#include "core/theme/app_theme.h"

namespace shelvora {

OverviewRing::OverviewRing(std::vector<std::int64_t> values, std::vector<QColor> colours, QString centre,
                           QWidget* parent)
    : QWidget(parent), _values(std::move(values)), _colours(std::move(colours)), _centre(std::move(centre)) {
    setFixedSize(112, 112);
}

void OverviewRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal thickness = 16;
    const QRectF ring = QRectF(rect()).adjusted(thickness / 2, thickness / 2, -thickness / 2, -thickness / 2);
    const double sum = std::accumulate(_values.begin(), _values.end(), 0.0,
                                       [](double total, std::int64_t v) { return total + double(std::max<std::int64_t>(v, 0)); });
    double angle = 90.0;
    for (std::size_t i = 0; i < _values.size() && sum > 0; ++i) {
        const double span = double(std::max<std::int64_t>(_values[i], 0)) / sum * 360.0;
        QPen pen(_colours[i % _colours.size()], thickness, Qt::SolidLine, Qt::FlatCap);
        painter.setPen(pen);
        painter.drawArc(ring, int(angle * 16), int(-span * 16));
        angle -= span;
    }
    const auto style = AppTheme::textStyle(TextRole::TitleMedium, AppTheme::isDarkActive());
    painter.setFont(style.font);
    painter.setPen(style.color);
    painter.drawText(rect(), Qt::AlignCenter, _centre);
}

const std::vector<QColor>& OverviewTrendChart::seriesColours() {
    static const std::vector<QColor> colours{QColor(0x35, 0x78, 0xE5), QColor(0x16, 0xA3, 0x4A),
                                             QColor(0x7C, 0x4D, 0xFF), QColor(0xF5, 0x9E, 0x0B)};
    return colours;
}

OverviewTrendChart::OverviewTrendChart(std::vector<DashboardOverviewFigures::Bucket> series, bool daily,
                                       QWidget* parent)
    : QWidget(parent), _series(std::move(series)), _daily(daily) {
    setObjectName(QStringLiteral("dashboard-trend-chart"));
    setMinimumHeight(kChartHeight + 28);
    for (const auto& bucket : _series) {
        _largest = std::max({_largest, bucket.issues, bucket.returns, bucket.renewals, bucket.reservations});
    }
}

int OverviewTrendChart::barHeight(std::int64_t value) const {
    return static_cast<int>(std::max<std::int64_t>(value, 0) * 110 / _largest);
}

QStringList OverviewTrendChart::labelRow() const {
    QStringList labels;
    for (const auto& bucket : _series) labels << QString::fromStdString(bucket.label);
    if (_daily) labels << QStringLiteral("24:00");
    return labels;
}

QString OverviewTrendChart::bucketAnnouncement(std::size_t index, const QStringList& seriesNames) const {
    const auto& bucket = _series.at(index);
    QString name = QString::fromStdString(bucket.label);
    if (_daily) {
        name += QStringLiteral("–") +
                (index + 1 < _series.size() ? QString::fromStdString(_series[index + 1].label) : QStringLiteral("24:00"));
    }
    const std::int64_t values[] = {bucket.issues, bucket.returns, bucket.renewals, bucket.reservations};
    QStringList parts;
    for (int i = 0; i < 4; ++i) parts << seriesNames.value(i) + QLatin1Char(' ') + QString::number(values[i]);
    return name + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

void OverviewTrendChart::paintEvent(QPaintEvent*) {
    if (_series.empty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal width = this->width();
    const qreal base = kChartHeight - 8;
    const qreal slot = width / qreal(_series.size());
    const auto x = [&](qreal left) { return rtl ? width - left : left; };
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawLine(QPointF(0, base), QPointF(width, base));
    const auto& colours = seriesColours();
    for (std::size_t i = 0; i < _series.size(); ++i) {
        const auto& bucket = _series[i];
        const std::int64_t values[] = {bucket.issues, bucket.returns, bucket.renewals, bucket.reservations};
        const qreal groupWidth = 4 * 7;
        qreal left = slot * qreal(i) + (slot - groupWidth) / 2 + 1;
        for (int s = 0; s < 4; ++s, left += 7) {
            const int height = barHeight(values[s]);
            if (height == 0) continue;
            const qreal drawnLeft = rtl ? x(left) - 5 : left;
            painter.setPen(Qt::NoPen);
            painter.setBrush(colours[static_cast<std::size_t>(s)]);
            painter.drawRoundedRect(QRectF(drawnLeft, base - height, 5, height), 2, 2);
        }
    }
    const auto style = AppTheme::textStyle(TextRole::LabelSmall, AppTheme::isDarkActive());
    painter.setFont(style.font);
    painter.setPen(style.color);
    const QStringList labels = labelRow();
    const QFontMetrics metrics(style.font);
    for (int i = 0; i < labels.size(); ++i) {
        qreal centre = 0;
        if (_daily) {
            centre = labels.size() > 1 ? width * qreal(i) / qreal(labels.size() - 1) : width / 2;
        } else {
            centre = slot * (qreal(i) + 0.5);
        }
        const qreal textWidth = metrics.horizontalAdvance(labels[i]);
        const qreal left = std::clamp(x(centre) - textWidth / 2, 0.0, std::max(0.0, width - textWidth));
        painter.drawText(QRectF(left, kChartHeight, textWidth + 2, 24), Qt::AlignLeft | Qt::AlignVCenter, labels[i]);
    }
}

}  // namespace shelvora
