#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "features/dashboard/domain/dashboard_overview_figures.h"

namespace shelvora {

// A ring of segments in proportion to one another, with a text in its centre.
class OverviewRing : public QWidget {
public:
    OverviewRing(std::vector<std::int64_t> values, std::vector<QColor> colours, QString centre,
                 QWidget* parent = nullptr);
    QSize sizeHint() const override { return {112, 112}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::int64_t> _values;
    std::vector<QColor> _colours;
    QString _centre;
};

// The circulation trend: per bucket four bars (issues, returns, renewals, reservations) on a
// common base line, scaled to the largest value, with the bucket labels under them. `daily`
// puts the labels on the bucket edges and closes the row with "24:00".
class OverviewTrendChart : public QWidget {
public:
    static constexpr int kChartHeight = 150;
    static const std::vector<QColor>& seriesColours();

    OverviewTrendChart(std::vector<DashboardOverviewFigures::Bucket> series, bool daily, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {480, kChartHeight + 28}; }
    // The height of a bar of `value` (0 for 0: the scale divides by at least 1).
    int barHeight(std::int64_t value) const;
    // "Mon: Issues 3, Returns 1, Renewals 0, Reservations 0"; the daily name spans the bucket.
    QString bucketAnnouncement(std::size_t index, const QStringList& seriesNames) const;
    QStringList labelRow() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<DashboardOverviewFigures::Bucket> _series;
    bool _daily;
    std::int64_t _largest = 1;
};

}  // namespace shelvora
