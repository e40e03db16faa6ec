#include "features/collection_manager/presentation/print_labels/label_inspector_number_field.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "features/collection_manager/domain/print_labels/label_designer_rules.h"
#include "features/collection_manager/presentation/print_labels/label_designer_style.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {
QString inspectorNumberText(double value) {
    return QString::fromStdString(print_labels::formatLabelInspectorNumber(value));
}
}  // namespace

LabelInspectorNumberField::LabelInspectorNumberField(const QString& label, double value, const QString& unit,
                                                     double minimum, std::function<void(double)> onChanged,
                                                     QWidget* parent)
    : QWidget(parent), _unit(unit), _value(value), _minimum(minimum), _onChanged(std::move(onChanged)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(4);
    auto* caption = new QLabel(label, this);
    caption->setTextFormat(Qt::PlainText);
    caption->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 12px;"));
    _edit = new QLineEdit(inspectorNumberText(value), this);
    field_limits::limitField(_edit, field_bounds::TextKind::Number);
    _edit->setAccessibleName(label);
    _edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* suffix = new QLabel(unit, _edit);
    suffix->setStyleSheet(QStringLiteral("color: gray; background: transparent;"));
    // The unit stands at the end of the line.
    if (QGuiApplication::isRightToLeft()) {
        _edit->setTextMargins(28, 0, 0, 0);
    } else {
        _edit->setTextMargins(0, 0, 28, 0);
    }
    auto* row = new QHBoxLayout(_edit);
    row->setContentsMargins(8, 0, 8, 0);
    row->addStretch(1);
    row->addWidget(suffix);
    caption->setBuddy(_edit);
    column->addWidget(caption);
    column->addWidget(_edit);
    _edit->installEventFilter(this);
    connect(_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        const auto number = print_labels::parseLabelNumberText(text.toStdString());
        if (!number) return;
        _value = std::max(*number, _minimum);
        if (_onChanged) _onChanged(_value);
    });
}

void LabelInspectorNumberField::setValue(double value) {
    _value = value;
    const QString text = inspectorNumberText(value);
    if (_edit->hasFocus() || _edit->text() == text) return;
    _edit->setText(text);
}

void LabelInspectorNumberField::applyValue(double value) {
    _value = std::max(value, _minimum);
    _edit->setText(inspectorNumberText(_value));
    _edit->setCursorPosition(static_cast<int>(_edit->text().size()));
    if (_onChanged) _onChanged(_value);
}

bool LabelInspectorNumberField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto modifiers = key->modifiers();
        const bool plain = !(modifiers & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier));
        if (plain && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            const double current = print_labels::labelNumberTextOr(_edit->text().toStdString(), _value);
            const double step = print_labels::labelInspectorStep(_unit.toStdString(), modifiers & Qt::ShiftModifier);
            applyValue(key->key() == Qt::Key_Up ? current + step : current - step);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace shelvora

#include "moc_label_inspector_number_field.cpp"
