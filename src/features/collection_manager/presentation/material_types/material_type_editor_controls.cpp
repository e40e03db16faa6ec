#include "features/collection_manager/presentation/material_types/material_type_editor_controls.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/required_field_label.h"

namespace shelvora {
namespace {

QString rgbText(QRgb rgb) { return QColor::fromRgba(rgb).name(QColor::HexArgb); }

QString boxStyle(bool filled) {
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    return QStringLiteral("border: 1px solid %1; border-radius: 10px; padding: 6px 10px; background: %2;")
        .arg(rgbText(colours.border), filled ? rgbText(colours.raisedSurface) : QStringLiteral("transparent"));
}

}  // namespace

MaterialEditorChip::MaterialEditorChip(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(34);
    restyle();
}

void MaterialEditorChip::setSelected(bool selected) {
    if (_selected == selected) return;
    _selected = selected;
    restyle();
}

void MaterialEditorChip::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) restyle();
}

void MaterialEditorChip::restyle() {
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    const QString fill = _selected ? rgbText(AppColors::brandTeal) : rgbText(colours.surface);
    const QString text = _selected ? rgbText(AppColors::white) : rgbText(colours.text);
    const QString border = _selected ? rgbText(AppColors::brandTeal) : rgbText(colours.border);
    const QString style = QStringLiteral(
                              "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 17px;"
                              " padding: 6px 14px; font-weight: 600; }"
                              "QPushButton:disabled { color: %4; }")
                              .arg(fill, text, border, rgbText(colours.mutedText));
    if (styleSheet() != style) setStyleSheet(style);
}

MaterialTabSettingHeader::MaterialTabSettingHeader(const QString& title, const QString& enabledText,
                                                   const QString& disabledText, bool on,
                                                   std::function<void(bool)> onToggle, QWidget* parent)
    : QFrame(parent), _enabledText(enabledText), _disabledText(disabledText) {
    setObjectName(QStringLiteral("materialTabSettingHeader"));
    setStyleSheet(QStringLiteral("#materialTabSettingHeader {") + boxStyle(true) + QStringLiteral("}"));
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

MaterialTabDisabledNotice::MaterialTabDisabledNotice(const QString& text, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("materialTabDisabledNotice"));
    setStyleSheet(QStringLiteral("#materialTabDisabledNotice {") + boxStyle(true) + QStringLiteral("}"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 18, 16, 18);
    _label = new QLabel(text, this);
    QFont font = _label->font();
    font.setBold(true);
    _label->setFont(font);
    _label->setStyleSheet(QStringLiteral("color: %1;").arg(rgbText(AppColors::forTheme(AppTheme::isDarkActive()).mutedText)));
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
        _line->setAccessibleName(label);
        column->addWidget(_line);
        connect(_line, &QLineEdit::textEdited, this, [this](const QString& value) {
            if (_onChanged) _onChanged(value);
        });
        return;
    }
    _area = new QPlainTextEdit(text, this);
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
    auto* box = new QLabel(parent);
    box->setText(box->fontMetrics().elidedText(text, Qt::ElideRight, 260));
    box->setToolTip(text);
    box->setMinimumHeight(36);
    box->setStyleSheet(QStringLiteral("QLabel {") + boxStyle(bold) + QStringLiteral("}"));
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
