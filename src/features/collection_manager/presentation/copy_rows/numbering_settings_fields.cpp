#include "features/collection_manager/presentation/copy_rows/numbering_settings_fields.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_theme.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

QLabel* settingsFieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    AppTheme::setTextRole(label, TextRole::LabelSmall);
    return label;
}

}  // namespace

SettingsToggleField::SettingsToggleField(const QString& label, bool value, std::function<void(bool)> onChanged,
                                         QWidget* parent)
    : QFrame(parent), _onChanged(std::move(onChanged)) {
    AppTheme::setCard(this);
    setMinimumHeight(48);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 10, 6);
    auto* text = new QLabel(label, this);
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    row->addWidget(text, 1);
    _box = new QCheckBox(this);
    _box->setChecked(value);
    _box->setAccessibleName(label);
    row->addWidget(_box);
    setAccessibleName(label);
    connect(_box, &QCheckBox::toggled, this, [this](bool checked) {
        if (_onChanged) _onChanged(checked);
    });
}

void SettingsToggleField::setValue(bool value) {
    const QSignalBlocker blocker(_box);
    _box->setChecked(value);
}

void SettingsToggleField::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled()) _box->toggle();
    QFrame::mouseReleaseEvent(event);
}

SettingsNumberField::SettingsNumberField(const QString& label, long long value, long long maximum,
                                         std::function<void(long long)> onChanged, QWidget* parent)
    : QWidget(parent), _maximum(maximum), _onChanged(std::move(onChanged)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(settingsFieldLabel(label, this));
    _input = new QLineEdit(QString::number(value), this);
    field_limits::limitField(_input, field_bounds::TextKind::Number);
    _input->setAccessibleName(label);
    _input->setInputMethodHints(Qt::ImhDigitsOnly);
    _input->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,12}")), _input));
    column->addWidget(_input);
    connect(_input, &QLineEdit::textEdited, this, [this] {
        if (_onChanged) _onChanged(clampedValue());
    });
    // The box shows the number in use once the user leaves it (typed 15 with a limit of 12 shows 12).
    connect(_input, &QLineEdit::editingFinished, this, [this] {
        const QString shown = QString::number(clampedValue());
        if (_input->text() != shown) _input->setText(shown);
    });
}

long long SettingsNumberField::clampedValue() const {
    bool ok = false;
    const long long typed = _input->text().trimmed().toLongLong(&ok);
    return std::clamp(ok ? typed : 1LL, 1LL, _maximum);
}

SettingsTextField::SettingsTextField(const QString& label, const QString& value,
                                     std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(settingsFieldLabel(label, this));
    _input = new QLineEdit(value, this);
    field_limits::limitField(_input, field_bounds::TextKind::Name);
    _input->setAccessibleName(label);
    column->addWidget(_input);
    connect(_input, &QLineEdit::textEdited, this, [onChanged = std::move(onChanged)](const QString& text) {
        if (onChanged) onChanged(text);
    });
}

SettingsFieldGrid::SettingsFieldGrid(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
}

void SettingsFieldGrid::addField(QWidget* field) {
    field->setParent(this);
    _fields.push_back(field);
    _columns = 0;
    relayout();
}

void SettingsFieldGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void SettingsFieldGrid::relayout() {
    const int columns = width() >= 560 ? 2 : 1;
    if (columns == _columns) return;
    _columns = columns;
    auto* grid = static_cast<QGridLayout*>(layout());
    for (QWidget* field : _fields) grid->removeWidget(field);
    for (int i = 0; i < _fields.size(); ++i) grid->addWidget(_fields[i], i / columns, i % columns);
    for (int c = 0; c < 2; ++c) grid->setColumnStretch(c, c < columns ? 1 : 0);
}

}  // namespace shelvora

#include "moc_numbering_settings_fields.cpp"
