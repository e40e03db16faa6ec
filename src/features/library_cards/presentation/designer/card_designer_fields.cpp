#include "features/library_cards/presentation/designer/card_designer_fields.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/localization/library_card_texts_designer.h"
#include "features/library_cards/domain/card_designer_rules.h"
#include "core/domain/library_cards/card_template_values.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using library_cards::formatDesignerNumber;
using library_cards::parseDesignerNumber;

QString numberText(double value) { return QString::fromStdString(formatDesignerNumber(value)); }

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// Up/Down with no Ctrl, Meta or Alt: +1 or -1 steps (×10 with Shift); 0 for any other key.
double arrowSteps(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return 0;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) return 0;
    const double size = key->modifiers() & Qt::ShiftModifier ? 10 : 1;
    if (key->key() == Qt::Key_Up) return size;
    if (key->key() == Qt::Key_Down) return -size;
    return 0;
}

}  // namespace

CardInspectorNumberField::CardInspectorNumberField(const QString& label, const QString& suffix, double minimum,
                                                   std::optional<double> maximum, std::function<void(double)> onChanged,
                                                   QWidget* parent)
    : QWidget(parent), _minimum(minimum), _maximum(maximum), _onChanged(std::move(onChanged)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(4);
    column->addWidget(caption(label, this));
    auto* row = new QHBoxLayout;
    _edit = new QLineEdit(this);
    field_limits::limitField(_edit, field_bounds::TextKind::Number);
    _edit->setAccessibleName(label);
    _edit->installEventFilter(this);
    row->addWidget(_edit, 1);
    row->addWidget(new QLabel(suffix, this));
    column->addLayout(row);
    connect(_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        const auto number = parseDesignerNumber(text.toStdString());
        if (!number) return;
        const double held = library_cards::boundedInspectorValue(*number, _minimum, _maximum);
        _value = held;
        if (_onChanged) _onChanged(held);
    });
}

void CardInspectorNumberField::setValue(double value) {
    _value = value;
    if (_edit->hasFocus()) return;
    const QString text = numberText(value);
    if (_edit->text() != text) _edit->setText(text);
}

void CardInspectorNumberField::applyValue(double value) {
    const double held = library_cards::boundedInspectorValue(value, _minimum, _maximum);
    _value = held;
    _edit->setText(numberText(held));
    _edit->setCursorPosition(static_cast<int>(_edit->text().size()));
    if (_onChanged) _onChanged(held);
}

bool CardInspectorNumberField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _edit) {
        if (const double steps = arrowSteps(event); steps != 0) {
            applyValue(parseDesignerNumber(_edit->text().toStdString()).value_or(_value) + steps);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

CardStepperField::CardStepperField(const QString& label, std::function<void(const QString&)> onEdited, QWidget* parent)
    : QWidget(parent), _onEdited(std::move(onEdited)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(caption(label, this));
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    _edit = new QLineEdit(this);
    field_limits::limitField(_edit, field_bounds::TextKind::Number);
    _edit->setAccessibleName(label);
    _edit->installEventFilter(this);
    _unit = new QLabel(this);
    QFont heavy = _unit->font();
    heavy.setWeight(QFont::Black);
    _unit->setFont(heavy);
    _minus = new QToolButton(this);
    _plus = new QToolButton(this);
    _minus->setText(QStringLiteral("−"));
    _plus->setText(QStringLiteral("+"));
    for (QToolButton* button : {_minus, _plus}) {
        button->setFixedSize(24, 28);
        button->setAutoRaise(true);
        button->setStyleSheet(QStringLiteral("QToolButton { color: #14B8A6; font-weight: 800; font-size: 16px; }"
                                             "QToolButton:disabled { color: #94A3B8; }"));
    }
    connect(_minus, &QToolButton::clicked, this, [this] { nudge(-1); });
    connect(_plus, &QToolButton::clicked, this, [this] { nudge(1); });
    row->addWidget(_edit, 1);
    row->addWidget(_unit);
    row->addWidget(_minus);
    row->addWidget(_plus);
    column->addLayout(row);
    connect(_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (_onEdited) _onEdited(text);
    });
}

void CardStepperField::setUnit(const QString& unit, double step, double minimum) {
    _unit->setText(unit);
    _step = step;
    _minimum = minimum;
}

void CardStepperField::setText(const QString& text) {
    if (_edit->text() != text) _edit->setText(text);
}

void CardStepperField::setFieldEnabled(bool enabled) {
    _edit->setEnabled(enabled);
    _minus->setEnabled(enabled);
    _plus->setEnabled(enabled);
}

void CardStepperField::nudge(double steps) {
    if (!_edit->isEnabled()) return;
    const double value = library_cards::steppedDesignerValue(_edit->text().toStdString(), steps * _step, _minimum);
    _edit->setText(numberText(value));
    _edit->setCursorPosition(static_cast<int>(_edit->text().size()));
    if (_onEdited) _onEdited(_edit->text());
}

bool CardStepperField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _edit) {
        if (const double steps = arrowSteps(event); steps != 0) {
            nudge(steps);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

CardColorField::CardColorField(const QString& label, const LibraryCardDesignerTexts& texts,
                               std::function<void(QRgb)> onChanged, QWidget* parent)
    : QWidget(parent), _label(label), _texts(texts), _onChanged(std::move(onChanged)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(4);
    column->addWidget(caption(label, this));
    auto* row = new QHBoxLayout;
    _edit = new QLineEdit(this);
    field_limits::limitField(_edit, field_bounds::TextKind::Number);
    _edit->setAccessibleName(label);
    _swatch = new QToolButton(this);
    _swatch->setFixedSize(22, 22);
    _swatch->setToolTip(label);
    row->addWidget(_edit, 1);
    row->addWidget(_swatch);
    column->addLayout(row);
    connect(_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        const auto colour = library_cards::parseHexColor(text.toStdString());
        if (!colour) return;
        _color = *colour;
        if (_onChanged) _onChanged(*colour);
    });
    connect(_swatch, &QToolButton::clicked, this, [this] { openPicker(); });
}

void CardColorField::setColor(QRgb color) {
    const bool changed = color != _color;
    _color = color;
    _swatch->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid #94A3B8; border-radius: 7px; }")
                               .arg(QColor::fromRgb(qRed(color), qGreen(color), qBlue(color)).name()));
    const QString code = QString::fromStdString(library_cards::colorToHex(color));
    if ((changed || !_edit->hasFocus()) && _edit->text() != code) _edit->setText(code);
}

void CardColorField::openPicker() {
    const auto picked = pickColor ? pickColor(this, _label, _color) : pickCardColor(this, _label, _color, _texts);
    if (!picked) return;
    setColor(*picked);
    if (_onChanged) _onChanged(*picked);
}

std::optional<QRgb> pickCardColor(QWidget* parent, const QString& title, QRgb start, const LibraryCardDesignerTexts& texts) {
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto* column = new QVBoxLayout(&dialog);
    auto* swatch = new QLabel(&dialog);
    swatch->setFixedHeight(52);
    column->addWidget(swatch);
    column->addSpacing(12);
    int channels[3] = {qRed(start), qGreen(start), qBlue(start)};
    const auto paintSwatch = [&] {
        swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #94A3B8; border-radius: 14px;")
                                  .arg(QColor(channels[0], channels[1], channels[2]).name()));
    };
    const std::string_view letters[3] = {texts.red, texts.green, texts.blue};
    for (int channel = 0; channel < 3; ++channel) {
        auto* row = new QHBoxLayout;
        auto* letter = new QLabel(QString::fromUtf8(letters[channel].data(), letters[channel].size()), &dialog);
        letter->setFixedWidth(24);
        auto* slider = new QSlider(Qt::Horizontal, &dialog);
        slider->setRange(0, 255);
        slider->setValue(channels[channel]);
        auto* number = new QLabel(QString::number(channels[channel]), &dialog);
        number->setFixedWidth(36);
        QObject::connect(slider, &QSlider::valueChanged, &dialog, [&, channel, number](int value) {
            channels[channel] = value;
            number->setText(QString::number(value));
            paintSwatch();
        });
        row->addWidget(letter);
        row->addWidget(slider, 1);
        row->addWidget(number);
        column->addLayout(row);
    }
    paintSwatch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8(texts.ok.data(), texts.ok.size()));
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8(texts.cancel.data(), texts.cancel.size()));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return qRgb(channels[0], channels[1], channels[2]);
}

}  // namespace shelvora

#include "moc_card_designer_fields.cpp"
