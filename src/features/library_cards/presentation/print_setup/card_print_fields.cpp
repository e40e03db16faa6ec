#include "features/library_cards/presentation/print_setup/card_print_fields.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "features/collection_manager/presentation/print_labels/print_labels_style.h"
#include "features/library_cards/domain/card_print_setup_rows.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

QString printNumberText(std::optional<double> value, const QString& suffix) {
    if (!value) return {};
    return QString::fromStdString(library_cards::formatPrintNumber(*value, suffix.toStdString()));
}

}  // namespace

PrintNumberField::PrintNumberField(const QString& label, std::optional<double> value, const QString& suffix,
                                   OnChanged onChanged, QWidget* parent)
    : QWidget(parent), _label(label), _suffix(suffix), _value(value), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("print-number-field"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = print_labels_style::titleLabel(label, 12, this);
    column->addWidget(caption);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    _edit = new QLineEdit(printNumberText(value, suffix), this);
    field_limits::limitField(_edit, field_bounds::TextKind::Number);
    _edit->setAccessibleName(label);
    _edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _edit->setMinimumHeight(36);
    _edit->installEventFilter(this);
    caption->setBuddy(_edit);
    row->addWidget(_edit, 1);
    _suffixLabel = print_labels_style::mutedLabel(suffix, this);
    _suffixLabel->setVisible(!suffix.isEmpty());
    row->addWidget(_suffixLabel);
    column->addLayout(row);
    connect(_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const auto number = library_cards::printNumberFromText(text.toStdString())) {
            _value = *number;
            if (_onChanged) _onChanged(*number);
        }
    });
}

void PrintNumberField::setValue(std::optional<double> value) {
    if (value == _value) return;
    _value = value;
    // Once the user has placed the cursor, the text is theirs.
    if (!_cursorPlaced) _edit->setText(printNumberText(value, _suffix));
}

void PrintNumberField::setSuffix(const QString& suffix) {
    _suffix = suffix;
    _suffixLabel->setText(suffix);
    _suffixLabel->setVisible(!suffix.isEmpty());
}

void PrintNumberField::step(int by) {
    const double start =
        library_cards::printNumberFromText(_edit->text().toStdString()).value_or(_value.value_or(0));
    const double next = start + by;
    _value = next;
    _edit->setText(printNumberText(next, _suffix));
    _edit->setCursorPosition(static_cast<int>(_edit->text().size()));
    if (_onChanged) _onChanged(next);
}

bool PrintNumberField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _edit) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) _cursorPlaced = true;
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                _cursorPlaced = true;
                step(key->key() == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

AlignedSummaryCheckbox::AlignedSummaryCheckbox(const QString& label, bool value, std::function<void(bool)> onChanged,
                                               QWidget* parent)
    : QFrame(parent), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("aligned-summary-checkbox"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    _box = new QCheckBox(this);
    _box->setChecked(value);
    _box->setAccessibleName(label);
    row->addWidget(_box);
    auto* text = print_labels_style::titleLabel(label, 13, this);
    row->addWidget(text, 1);
    connect(_box, &QCheckBox::clicked, this, [this](bool checked) {
        if (_onChanged) _onChanged(checked);
    });
}

void AlignedSummaryCheckbox::setValue(bool value) {
    if (_box->isChecked() != value) _box->setChecked(value);
}

void AlignedSummaryCheckbox::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && _onChanged) _onChanged(!_box->isChecked());
}

ResponsiveFieldGrid::ResponsiveFieldGrid(std::vector<Step> steps, QWidget* parent)
    : QWidget(parent), _steps(std::move(steps)) {
    _grid = new QGridLayout(this);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(14);
    _grid->setVerticalSpacing(14);
}

void ResponsiveFieldGrid::addField(QWidget* field) {
    _fields.push_back(field);
    field->setParent(this);
    _columns = 0;
    relayout(width());
}

void ResponsiveFieldGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout(width());
}

void ResponsiveFieldGrid::relayout(int width) {
    int columns = 1;
    for (const Step& step : _steps) {
        if (width >= step.minWidth) {
            columns = step.columns;
            break;
        }
    }
    if (columns == _columns) return;
    _columns = columns;
    for (QWidget* field : _fields) _grid->removeWidget(field);
    for (int c = 0; c < 4; ++c) _grid->setColumnStretch(c, c < columns ? 1 : 0);
    int index = 0;
    for (QWidget* field : _fields) {
        _grid->addWidget(field, index / columns, index % columns);
        ++index;
    }
}

QVBoxLayout* addPrintEditorPanel(QBoxLayout* into, const QString& title, QWidget* parent, const QString& objectName) {
    QFrame* panel = print_labels_style::outlinedCard(parent, objectName);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    column->addWidget(print_labels_style::titleLabel(title, 16, panel));
    into->addWidget(panel);
    return column;
}

}  // namespace shelvora

#include "moc_card_print_fields.cpp"
