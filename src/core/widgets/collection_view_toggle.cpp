#include "core/widgets/collection_view_toggle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {

CollectionViewToggle::CollectionViewToggle(const QString& value, std::function<void(QString)> onChanged, bool expand,
                                           std::optional<QColor> borderColour, QWidget* parent)
    : QFrame(parent), _value(value), _onChanged(std::move(onChanged)), _expand(expand), _borderColour(borderColour) {
    setObjectName(QStringLiteral("collectionViewToggle"));
    setFixedHeight(32);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);
    for (auto [button, view] : {std::pair{&_table, QStringLiteral("table")}, std::pair{&_grid, QStringLiteral("grid")}}) {
        *button = new QToolButton(this);
        (*button)->setObjectName(QStringLiteral("collection-view-") + view);
        (*button)->setIconSize(QSize(17, 17));
        (*button)->setCheckable(true);
        (*button)->setCursor(Qt::PointingHandCursor);
        if (expand) {
            (*button)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            (*button)->setFixedHeight(28);
        } else {
            (*button)->setFixedSize(28, 28);
        }
        connect(*button, &QToolButton::clicked, this, [this, view] {
            // The button keeps showing the page's value until the page passes a new one.
            restyle();
            if (_onChanged) _onChanged(view);
        });
        row->addWidget(*button);
    }
    setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    restyle();
}

void CollectionViewToggle::setValue(const QString& value) {
    _value = value;
    restyle();
}

void CollectionViewToggle::setAccessibleLabel(std::function<QString()> label) {
    _accessibleLabel = std::move(label);
    restyle();
}

void CollectionViewToggle::restyle() {
    const bool dark = AppTheme::isDarkActive();
    _styledDark = dark;
    const AppLocalizations& texts = LocalizationScope::current();
    setAccessibleName(_accessibleLabel ? _accessibleLabel() : LocalizationScope::text(texts.controls_collectionView()));
    const QColor border = _borderColour.value_or(QColor::fromRgba(AppColors::forTheme(dark).border));
    setStyleSheet(QStringLiteral("QFrame#collectionViewToggle { background-color: %1; border: 1px solid %2; border-radius: 16px; }"
                                 "QFrame#collectionViewToggle QToolButton { border-radius: 14px; padding: 0; background: transparent; }"
                                 "QFrame#collectionViewToggle QToolButton:checked { background-color: %3; }"
                                 "QFrame#collectionViewToggle QToolButton:focus { border: 2px solid %4; }")
                      .arg(dark ? QStringLiteral("#161F33") : QStringLiteral("#FFFFFF"), border.name(QColor::HexArgb),
                           QColor::fromRgba(AppColors::brandTeal).name(), dark ? QStringLiteral("#5EEAD4") : QStringLiteral("#0F766E")));
    const QColor idle = QColor::fromRgba(AppColors::forTheme(dark).mutedText);
    const struct {
        QToolButton* button;
        const char* view;
        QPixmap (*icon)(int, const QColor&);
        std::string_view label;
    } buttons[] = {{_table, "table", &ControlIcons::table, texts.controls_tableView()},
                   {_grid, "grid", &ControlIcons::grid, texts.controls_gridView()}};
    for (const auto& entry : buttons) {
        const bool selected = _value == QLatin1String(entry.view);
        entry.button->setChecked(selected);
        entry.button->setIcon(ControlIcons::icon(entry.icon(17, selected ? QColor(Qt::white) : idle)));
        entry.button->setToolTip(LocalizationScope::text(entry.label));
        entry.button->setAccessibleName(LocalizationScope::text(entry.label));
    }
}

void CollectionViewToggle::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // Restyling sends a palette change of its own: only a change of theme counts.
    const bool themeChanged = event->type() == QEvent::PaletteChange && _styledDark != AppTheme::isDarkActive();
    if (themeChanged || event->type() == QEvent::LanguageChange) restyle();
}

}  // namespace shelvora

#include "moc_collection_view_toggle.cpp"
