#include "features/collection_manager/presentation/material_types/material_type_editor_controls.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/required_field_label.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

QString rgbText(QRgb rgb) { return QColor::fromRgba(rgb).name(QColor::HexArgb); }

}  // namespace

void paintMaterialBox(QWidget* widget, MaterialBoxStyle style) {
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = Qt::transparent;
    QColor border = QColor::fromRgba(colours.border);
    qreal radius = 10;
    switch (style) {
        case MaterialBoxStyle::Filled: fill = QColor::fromRgba(colours.raisedSurface); break;
        case MaterialBoxStyle::Outlined: radius = 12; break;
        case MaterialBoxStyle::Pill:
            fill = AppColors::withOpacity(AppColors::brandTeal, 0.16);
            border = Qt::transparent;
            radius = box.height() / 2;
            break;
    }
    painter.setPen(border == Qt::transparent ? QPen(Qt::NoPen) : QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
}

MaterialBoxFrame::MaterialBoxFrame(MaterialBoxStyle style, QWidget* parent) : QFrame(parent), _style(style) {}

void MaterialBoxFrame::paintEvent(QPaintEvent*) { paintMaterialBox(this, _style); }

MaterialBoxLabel::MaterialBoxLabel(const QString& text, MaterialBoxStyle style, QWidget* parent)
    : QLabel(text, parent), _style(style) {
    setContentsMargins(style == MaterialBoxStyle::Pill ? QMargins(8, 1, 8, 1) : QMargins(10, 6, 10, 6));
}

void MaterialBoxLabel::paintEvent(QPaintEvent* event) {
    paintMaterialBox(this, _style);
    QLabel::paintEvent(event);
}

MaterialEditorChip::MaterialEditorChip(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(34);
    QFont font = this->font();
    font.setWeight(QFont::DemiBold);
    setFont(font);
}

void MaterialEditorChip::setSelected(bool selected) {
    if (_selected == selected) return;
    _selected = selected;
    update();
}

QSize MaterialEditorChip::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 30, std::max(34, metrics.height() + 14)};
}

QSize MaterialEditorChip::minimumSizeHint() const { return sizeHint(); }

void MaterialEditorChip::paintEvent(QPaintEvent*) {
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor teal = QColor::fromRgba(AppColors::brandTeal);
    painter.setPen(QPen(_selected ? teal : QColor::fromRgba(colours.border), hasFocus() ? 2 : 1));
    painter.setBrush(_selected ? teal : QColor::fromRgba(underMouse() ? colours.raisedSurface : colours.surface));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    QColor text = _selected ? QColor(Qt::white) : QColor::fromRgba(colours.text);
    if (!isEnabled()) text = QColor::fromRgba(_selected ? colours.surface : colours.mutedText);
    painter.setPen(text);
    const QRect inner = rect().adjusted(14, 0, -14, 0);
    painter.drawText(inner, Qt::AlignCenter, fontMetrics().elidedText(this->text(), Qt::ElideRight, inner.width()));
}

MaterialTabSettingHeader::MaterialTabSettingHeader(const QString& title, const QString& enabledText,
                                                   const QString& disabledText, bool on,
                                                   std::function<void(bool)> onToggle, QWidget* parent)
    : MaterialBoxFrame(MaterialBoxStyle::Filled, parent), _enabledText(enabledText), _disabledText(disabledText) {
    setObjectName(QStringLiteral("materialTabSettingHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    auto* label = makeMaterialHeading(title, this);
    row->addWidget(label, 1);
    _chip = new MaterialEditorChip(QString(), this);
    row->addWidget(_chip);
    connect(_chip, &QPushButton::clicked, this, [this, onToggle = std::move(onToggle)] {
        if (onToggle) onToggle(!_on);
    });
    setOn(on);
}

void MaterialTabSettingHeader::setOn(bool on) {
    _on = on;
    _chip->setSelected(on);
    _chip->setText(on ? _enabledText : _disabledText);
}

MaterialTabDisabledNotice::MaterialTabDisabledNotice(const QString& text, QWidget* parent)
    : MaterialBoxFrame(MaterialBoxStyle::Filled, parent) {
    setObjectName(QStringLiteral("materialTabDisabledNotice"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 18, 16, 18);
    _label = new QLabel(text, this);
    QFont font = _label->font();
    font.setBold(true);
    _label->setFont(font);
    QPalette palette = _label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText));
    _label->setPalette(palette);
    column->addWidget(_label);
}

MaterialEditorTextField::MaterialEditorTextField(const QString& label, const QString& text, bool required, bool enabled,
                                                 QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new RequiredFieldLabel(label, required, this));
    _edit = new QLineEdit(text, this);
    field_limits::limitField(_edit, field_bounds::TextKind::Name);
    _edit->setEnabled(enabled);
    _edit->setAccessibleName(label);
    column->addWidget(_edit);
}

MaterialInlineTextField::MaterialInlineTextField(const QString& label, const QString& text, int minLines, int maxLines,
                                                 std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent), _onChanged(std::move(onChanged)), _given(text) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _caption = new QLabel(label, this);
    AppTheme::setTextRole(_caption, TextRole::LabelSmall);
    column->addWidget(_caption);
    if (maxLines <= 1) {
        _line = new QLineEdit(text, this);
        field_limits::limitField(_line, field_bounds::TextKind::Name);
        _line->setAccessibleName(label);
        column->addWidget(_line);
        connect(_line, &QLineEdit::textEdited, this, [this](const QString& value) {
            if (_onChanged) _onChanged(value);
        });
        return;
    }
    _area = new QPlainTextEdit(text, this);
    field_limits::limitField(_area, field_bounds::TextKind::Notes);
    _area->setAccessibleName(label);
    _area->setTabChangesFocus(true);
    const int lineHeight = _area->fontMetrics().lineSpacing();
    _area->setMinimumHeight(lineHeight * minLines + 14);
    _area->setMaximumHeight(lineHeight * maxLines + 14);
    column->addWidget(_area);
    connect(_area, &QPlainTextEdit::textChanged, this, [this] {
        if (_onChanged) _onChanged(_area->toPlainText());
    });
}

void MaterialInlineTextField::setText(const QString& text) {
    const bool changedOutside = text != _given;
    _given = text;
    if (!changedOutside || this->text() == text) return;
    if (_line) {
        _line->setText(text);
        return;
    }
    const QSignalBlocker blocker(_area);
    _area->setPlainText(text);
}

void MaterialInlineTextField::replaceText(const QString& text) {
    _given = text;
    if (this->text() == text) return;
    if (_line) {
        _line->setText(text);
        return;
    }
    const QSignalBlocker blocker(_area);
    _area->setPlainText(text);
}

void MaterialInlineTextField::hideCaption() { _caption->hide(); }

QString MaterialInlineTextField::text() const { return _line ? _line->text() : _area->toPlainText(); }

QCheckBox* makeMaterialMiniCheck(const QString& label, bool selected, bool enabled, std::function<void(bool)> onChanged,
                                 QWidget* parent) {
    auto* check = new QCheckBox(label, parent);
    check->setChecked(selected);
    check->setEnabled(enabled);
    QObject::connect(check, &QCheckBox::clicked, check, [onChanged = std::move(onChanged)](bool checked) {
        if (onChanged) onChanged(checked);
    });
    return check;
}

QLabel* makeMaterialFieldBox(const QString& text, bool bold, QWidget* parent) {
    auto* box = new MaterialBoxLabel(QString(), bold ? MaterialBoxStyle::Filled : MaterialBoxStyle::Outlined, parent);
    box->setText(box->fontMetrics().elidedText(text, Qt::ElideRight, 260));
    box->setToolTip(text);
    box->setMinimumHeight(36);
    if (bold) {
        QFont font = box->font();
        font.setBold(true);
        box->setFont(font);
    }
    return box;
}

QLabel* makeMaterialHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace shelvora

#include "moc_material_type_editor_controls.cpp"
