#include "core/widgets/contextual_bulk_action_overlay.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/widgets/bulk_action_overlay_rules.h"

namespace shelvora {

namespace overlay_rules = BulkActionOverlayRules;

ContextualBulkActionOverlay::ContextualBulkActionOverlay(QWidget* toolbar, QWidget* content, int maxWidth, QWidget* parent)
    : QWidget(parent), _content(content), _toolbar(toolbar), _maxWidth(maxWidth), _animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("contextualBulkActionOverlay"));
    _content->setParent(this);
    _bar = new QFrame(this);
    _bar->setObjectName(QStringLiteral("contextualBulkActionBar"));
    const bool dark = AppTheme::isDarkActive();
    const auto& colours = AppColors::forTheme(dark);
    _bar->setStyleSheet(QStringLiteral("#contextualBulkActionBar { background: %1; border-radius: 16px; }")
                            .arg(QColor::fromRgba(colours.surface).name()));
    _bar->setGraphicsEffect(AppDesignTokens::createShadowEffect(
        {QPointF(0, 6), 28, AppColors::withOpacity(AppColors::black, 0.28)}, _bar));
    _bar->setAccessibleDescription(QStringLiteral("live"));
    auto* barLayout = new QVBoxLayout(_bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(_bar);
    _scroll->setObjectName(QStringLiteral("contextual-bulk-action-scroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _scroll->setWidget(_toolbar);
    barLayout->addWidget(_scroll);
    _bar->hide();
    _bar->installEventFilter(this);

    _animation->setDuration(overlay_rules::kInsetAnimationMilliseconds);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _inset = value.toDouble();
        placeChildren();
    });
}

double ContextualBulkActionOverlay::maxBarHeight() const { return overlay_rules::maxBarHeight(static_cast<double>(height())); }

double ContextualBulkActionOverlay::targetInset() const { return _visible ? overlay_rules::contentInset(_measured) : 0; }

void ContextualBulkActionOverlay::setVisibleBar(bool visible) {
    if (_visible == visible) return;
    _visible = visible;
    // Hidden at once; shown with the height measured before (0 the first time).
    _bar->setVisible(visible);
    placeChildren();
    animateInset();
}

void ContextualBulkActionOverlay::handleToolbarSize(double height) {
    if (!_visible || !overlay_rules::heightChanged(_measured, height)) return;
    _measured = height;
    animateInset();
}

void ContextualBulkActionOverlay::animateInset() {
    _animation->stop();
    const double target = targetInset();
    if (std::abs(target - _inset) < 0.01) return;
    _animation->setStartValue(_inset);
    _animation->setEndValue(target);
    _animation->start();
}

bool ContextualBulkActionOverlay::eventFilter(QObject* watched, QEvent* event) {
    // The size reporter: after the bar's layout, report its height once the current event is done.
    if (watched == _bar && event->type() == QEvent::Resize && !_reportQueued) {
        _reportQueued = true;
        QTimer::singleShot(0, this, [this] {
            _reportQueued = false;
            handleToolbarSize(_bar->height());
        });
    }
    return QWidget::eventFilter(watched, event);
}

void ContextualBulkActionOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChildren();
}

void ContextualBulkActionOverlay::placeChildren() {
    const int inset = static_cast<int>(std::lround(_inset));
    _content->setGeometry(0, 0, width(), std::max(0, height() - inset));
    if (!_visible) return;
    const int margin = overlay_rules::kEdgeMargin;
    const int barWidth = std::max(0, std::min(_maxWidth, width() - 2 * margin));
    const int wanted = _toolbar->sizeHint().expandedTo(_toolbar->minimumSize()).height();
    const int barHeight = std::max(0, std::min(wanted, static_cast<int>(std::floor(maxBarHeight()))));
    _bar->setGeometry((width() - barWidth) / 2, height() - margin - barHeight, barWidth, barHeight);
    _bar->raise();
}

}  // namespace shelvora

#include "moc_contextual_bulk_action_overlay.cpp"
