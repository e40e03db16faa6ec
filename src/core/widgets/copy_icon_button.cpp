#include "core/widgets/copy_icon_button.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"

namespace shelvora {

CopyIconButton::CopyIconButton(const QString& value, CopyIconButtonOptions options, QWidget* parent)
    : QToolButton(parent), _value(value), _options(std::move(options)) {
    setObjectName(QStringLiteral("copyIconButton"));
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(_options.size, _options.size));
    const QMargins& p = _options.padding;
    setFixedSize(_options.size + p.left() + p.right(), _options.size + p.top() + p.bottom());
    setStyleSheet(QStringLiteral("QToolButton#copyIconButton { padding: 0; border-radius: %1px; }")
                      .arg(qMax(width(), height()) / 2));
    connect(this, &QToolButton::clicked, this, &CopyIconButton::copy);
    refresh();
}

void CopyIconButton::copy() {
    if (_value.trimmed().isEmpty()) return;
    // The value itself, blanks included: what the page shows is what is pasted.
    QGuiApplication::clipboard()->setText(_value);
    _copied = true;
    _feedback.start(_options.feedbackMs, [this] {
        _copied = false;
        refresh();
    });
    refresh();
}

void CopyIconButton::refresh() {
    const QColor idle = _options.colour.value_or(AppTheme::isDarkActive() ? QColor(Qt::white)
                                                                           : QColor::fromRgba(AppColors::brandTeal));
    setIcon(ControlIcons::icon(_copied ? ControlIcons::check(_options.size, QColor::fromRgba(kCopiedColour))
                                       : ControlIcons::copy(_options.size, idle)));
    const QString tip = _copied ? _options.copiedTooltip : _options.tooltip;
    setToolTip(tip);
    setAccessibleName(_options.tooltip);
    setAccessibleDescription(_copied ? _options.copiedTooltip : QString());
}

void CopyIconButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) refresh();
}

}  // namespace shelvora

#include "moc_copy_icon_button.cpp"
