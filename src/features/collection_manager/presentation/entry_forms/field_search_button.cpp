#include "features/collection_manager/presentation/entry_forms/field_search_button.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"

namespace shelvora {

FieldSearchButton::FieldSearchButton(const QString& label, std::function<void()> onPressed, QWidget* parent)
    : QPushButton(label, parent), _onPressed(std::move(onPressed)) {
    setObjectName(QStringLiteral("fieldSearchButton"));
    AppTheme::setButtonVariant(this, ButtonVariant::Text);
    setFixedHeight(48);
    const QColor accent = QColor::fromRgba(AppColors::brandTeal);
    setIcon(ControlIcons::icon(ControlIcons::search(18, accent)));
    setStyleSheet(QStringLiteral("QPushButton#fieldSearchButton{color:%1;border-radius:14px;padding:0 12px;font-weight:600;}"
                                 "QPushButton#fieldSearchButton:hover{background:%2;}")
                      .arg(accent.name(), AppColors::withOpacity(AppColors::brandTeal, 0.08).name(QColor::HexArgb)));
    connect(this, &QPushButton::clicked, this, [this] {
        if (!_busy && _onPressed) _onPressed();
    });
}

void FieldSearchButton::setBusy(bool busy) {
    _busy = busy;
    setEnabled(!busy);
    if (busy && !_spinner) {
        _spinner = new BusySpinner(16, QColor::fromRgba(AppColors::brandTeal), this);
        _spinner->move(12, (height() - 16) / 2);
        _spinner->show();
        setIcon(QIcon());
    } else if (!busy && _spinner) {
        delete _spinner;
        _spinner = nullptr;
        setIcon(ControlIcons::icon(ControlIcons::search(18, QColor::fromRgba(AppColors::brandTeal))));
    }
}

}  // namespace shelvora

#include "moc_field_search_button.cpp"
