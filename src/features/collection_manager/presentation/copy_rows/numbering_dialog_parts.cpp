#include "features/collection_manager/presentation/copy_rows/numbering_dialog_parts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QToolButton>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"

namespace shelvora {

NumberingSegmentSelector::NumberingSegmentSelector(const QString& first, const QString& second, bool secondSelected,
                                                   std::function<void(bool)> onChanged, QWidget* parent)
    : QFrame(parent), _second(secondSelected), _onChanged(std::move(onChanged)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _a = new QPushButton(first, this);
    _b = new QPushButton(second, this);
    for (QPushButton* button : {_a, _b}) {
        button->setMinimumHeight(40);
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button, 1);
    }
    connect(_a, &QPushButton::clicked, this, [this] {
        if (!_second) return;
        setSecondSelected(false);
        if (_onChanged) _onChanged(false);
    });
    connect(_b, &QPushButton::clicked, this, [this] {
        if (_second) return;
        setSecondSelected(true);
        if (_onChanged) _onChanged(true);
    });
    refresh();
}

void NumberingSegmentSelector::setSecondSelected(bool second) {
    _second = second;
    refresh();
}

void NumberingSegmentSelector::refresh() {
    const QColor onTeal(AppColors::white);
    for (QPushButton* button : {_a, _b}) {
        const bool selected = (button == _b) == _second;
        AppTheme::setButtonVariant(button, selected ? ButtonVariant::Primary : ButtonVariant::Text);
        button->setIcon(selected ? ControlIcons::icon(ControlIcons::check(16, onTeal)) : QIcon());
        button->setProperty("selectedSegment", selected);
    }
}

QWidget* numberingDialogHeader(const QString& title, const QString& closeTooltip, QToolButton** closeButton,
                               QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* tile = new QLabel(header);
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(ControlIcons::table(20, QColor(AppColors::brandTeal)));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                            .arg(AppColors::withOpacity(AppColors::brandTeal, 0.14).name(QColor::HexArgb)));
    row->addWidget(tile);
    auto* text = new QLabel(title, header);
    AppTheme::setTextRole(text, TextRole::TitleMedium);
    row->addWidget(text, 1);
    auto* close = new QToolButton(header);
    close->setToolTip(closeTooltip);
    close->setAccessibleName(closeTooltip);
    close->setAutoRaise(true);
    close->setIcon(ControlIcons::icon(
        ControlIcons::close(18, QColor(AppColors::forTheme(AppTheme::isDarkActive()).mutedText))));
    row->addWidget(close);
    *closeButton = close;
    return header;
}

QVBoxLayout* numberingDialogColumn(QDialog* dialog, const QString& title, const QString& closeTooltip,
                                   const QString& closeName, QToolButton** closeButton) {
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    dialog->setMaximumSize(720, 680);
    dialog->resize(620, 560);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    column->addWidget(numberingDialogHeader(title, closeTooltip, closeButton, dialog));
    (*closeButton)->setObjectName(closeName);
    QObject::connect(*closeButton, &QToolButton::clicked, dialog, &QDialog::reject);
    return column;
}

QLabel* numberingPreviewLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("numberingPreview"));
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(48);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = AppTheme::textFont(18, QFont::Bold);
    label->setFont(font);
    const QColor teal(AppColors::brandTeal);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3;"
                                        " border-radius: 12px; padding: 8px 12px; }")
                             .arg(teal.name(),
                                  AppColors::withOpacity(AppColors::brandTeal, 0.10).name(QColor::HexArgb),
                                  AppColors::withOpacity(AppColors::brandTeal, 0.35).name(QColor::HexArgb)));
    return label;
}

}  // namespace shelvora

#include "moc_numbering_dialog_parts.cpp"
