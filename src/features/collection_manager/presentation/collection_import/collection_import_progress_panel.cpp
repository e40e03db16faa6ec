#include "features/collection_manager/presentation/collection_import/collection_import_progress_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/collection_import_screen_texts.h"
#include "features/collection_manager/presentation/collection_import/collection_import_ui_support.h"

namespace shelvora {

using collection_import_ui::colorName;
using collection_import_ui::setStyleSheetOnce;

CollectionImportProgressPanel::CollectionImportProgressPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("collection-import-progress"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto* headline = new QHBoxLayout;
    _title = new QLabel;
    _title->setStyleSheet(QStringLiteral("font-weight:800"));
    _headline = new QLabel;
    headline->addWidget(_title, 1);
    headline->addWidget(_headline);
    column->addLayout(headline);
    _bar = new QProgressBar;
    _bar->setRange(0, 1000);
    _bar->setTextVisible(false);
    _bar->setFixedHeight(9);
    column->addWidget(_bar);
    _metricsHost = new QWidget;
    _metrics = new FlowLayout(_metricsHost, 16, 6);
    _metrics->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_metricsHost);
    refresh();
}

void CollectionImportProgressPanel::setProgress(const CollectionImportProgress& progress) {
    if (progress == _progress && !_title->text().isEmpty()) return;
    _progress = progress;
    refresh();
}

QString CollectionImportProgressPanel::titleText() const { return _title->text(); }
QString CollectionImportProgressPanel::headlineText() const {
    return QString::fromStdString(collectionImportProgressHeadline(_progress));
}
int CollectionImportProgressPanel::barValue() const { return _bar->value(); }

QStringList CollectionImportProgressPanel::metricTexts() const {
    QStringList texts;
    for (int i = 0; i < _metrics->count(); ++i) {
        if (auto* label = qobject_cast<QLabel*>(_metrics->itemAt(i)->widget())) texts << label->property("plain").toString();
    }
    return texts;
}

void CollectionImportProgressPanel::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) refresh();
}

void CollectionImportProgressPanel::refresh() {
    // The panel is brought up to date at every tick of the elapsed time and at every report: the
    // style sheets are only given when they change (Qt polishes the panel again even for the same
    // sheet) and the metric labels stay, taking their new texts.
    const bool dark = AppTheme::isDarkActive();
    const auto& theme = AppColors::forTheme(dark);
    const QString accent = colorName(AppColors::brandTeal);
    setStyleSheetOnce(this, QStringLiteral("#collection-import-progress{background:%1;border:1px solid %2;border-radius:14px}")
                                .arg(colorName(theme.raisedSurface), colorName(theme.border)));
    setStyleSheetOnce(_bar, QStringLiteral("QProgressBar{background:%1;border:none;border-radius:4px}"
                                           "QProgressBar::chunk{background:%2;border-radius:4px}")
                                .arg(dark ? QStringLiteral("#334155") : QStringLiteral("#E2E8F0"), accent));
    _title->setText(QString::fromStdString(collectionImportProgressTitle(_progress.phase, LocalizationScope::current().language())));
    _headline->setText(collection_import_ui::isolated(QString::fromStdString(collectionImportProgressHeadline(_progress))));
    setStyleSheetOnce(_headline, QStringLiteral("font-weight:800;color:%1").arg(accent));
    _bar->setValue(static_cast<int>(std::lround(collectionImportProgressFraction(_progress) * 1000)));
    const auto& texts = collectionImportScreenTexts(LocalizationScope::current());
    const CollectionImportProgressMetricLabels labels{
        std::string(texts.metricQueued),   std::string(texts.metricProcessed), std::string(texts.metricImported),
        std::string(texts.metricFailed),   std::string(texts.metricDuplicates), std::string(texts.metricTimeTaken),
        std::string(texts.metricLastSpeed)};
    const auto metrics = collectionImportProgressMetrics(_progress, labels);
    while (_metrics->count() > static_cast<int>(metrics.size())) {
        QLayoutItem* item = _metrics->takeAt(_metrics->count() - 1);
        delete item->widget();
        delete item;
    }
    while (_metrics->count() < static_cast<int>(metrics.size())) _metrics->addWidget(new QLabel);
    for (std::size_t i = 0; i < metrics.size(); ++i) {
        auto* text = qobject_cast<QLabel*>(_metrics->itemAt(static_cast<int>(i))->widget());
        if (!text) continue;
        const QString label = QString::fromStdString(metrics[i].label);
        const QString value = QString::fromStdString(metrics[i].value);
        text->setText(QStringLiteral("<span style='color:%1;font-weight:600'>%2</span> "
                                     "<span style='font-weight:800'>%3</span>")
                          .arg(colorName(theme.mutedText), label.toHtmlEscaped(),
                               collection_import_ui::isolated(value).toHtmlEscaped()));
        text->setProperty("plain", label + QLatin1Char(' ') + value);
    }
}

}  // namespace shelvora

#include "moc_collection_import_progress_panel.cpp"
