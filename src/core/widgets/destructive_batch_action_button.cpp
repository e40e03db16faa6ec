#include "core/widgets/destructive_batch_action_button.h"

#include "core/theme/app_colors.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/table_icons.h"

namespace shelvora {

DestructiveBatchActionButton::DestructiveBatchActionButton(const QString& label, std::function<void()> onPressed, bool busy,
                                                           int height, QWidget* parent)
    : QPushButton(label, parent), _onPressed(std::move(onPressed)) {
    setObjectName(QStringLiteral("destructiveBatchActionButton"));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(height);
    setIconSize(QSize(16, 16));
    const QColor red = QColor::fromRgba(AppColors::error);
    setIcon(ControlIcons::icon(TableIcons::deleteBin(16, red)));
    setStyleSheet(QStringLiteral("QPushButton#destructiveBatchActionButton { color: %1; background: transparent; border: 1px solid %2;"
                                 " border-radius: %3px; padding: 0 18px; min-height: %4px; font-weight: 700; }"
                                 "QPushButton#destructiveBatchActionButton:hover, QPushButton#destructiveBatchActionButton:pressed"
                                 " { background: %5; }")
                      .arg(red.name(), AppColors::withOpacity(AppColors::error, 0.55).name(QColor::HexArgb))
                      .arg(height / 2)
                      .arg(height)
                      .arg(AppColors::withOpacity(AppColors::error, 0.08).name(QColor::HexArgb)));
    connect(this, &QPushButton::clicked, this, [this] {
        if (!_busy && _onPressed) _onPressed();
    });
    setBusy(busy);
}

DestructiveBatchActionButton::~DestructiveBatchActionButton() = default;

void DestructiveBatchActionButton::setBusy(bool busy) {
    _busy = busy;
    setEnabled(!busy);
    if (busy && !_spinner) _spinner = std::make_unique<ButtonIconSpinner>(this, QColor::fromRgba(AppColors::error));
    if (!busy) _spinner.reset();
}

}  // namespace shelvora

#include "moc_destructive_batch_action_button.cpp"
