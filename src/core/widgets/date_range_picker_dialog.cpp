#include "core/widgets/date_range_picker_dialog.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

namespace shelvora {

DateRangePickerDialog::DateRangePickerDialog(DateRangePickerOptions options, QWidget* parent)
    : QDialog(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("date-range-picker"));
    setWindowTitle(_options.helpText);
    if (_options.start && _options.end) {
        _start = _options.start;
        _end = _options.end;
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    auto* help = new QLabel(_options.helpText, this);
    AppTheme::setTextRole(help, TextRole::LabelSmall);
    column->addWidget(help);
    _range = new QLabel(this);
    _range->setObjectName(QStringLiteral("date-range-picker-range"));
    _range->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 18px;"));
    column->addWidget(_range);
    _calendar = new QCalendarWidget(this);
    _calendar->setDateRange(_options.first, _options.last);
    _calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    _calendar->setGridVisible(false);
    if (_start) _calendar->setSelectedDate(*_start);
    connect(_calendar, &QCalendarWidget::clicked, this, &DateRangePickerDialog::pickDay);
    column->addWidget(_calendar);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    _cancel = new QPushButton(_options.cancelText, this);
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    _confirm = new QPushButton(_options.confirmText, this);
    _confirm->setObjectName(QStringLiteral("date-range-picker-confirm"));
    AppTheme::setButtonVariant(_confirm, ButtonVariant::Primary);
    connect(_confirm, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(_cancel);
    buttons->addWidget(_confirm);
    column->addLayout(buttons);
    refresh();
}

void DateRangePickerDialog::pickDay(const QDate& day) {
    if (!day.isValid() || day < _options.first || day > _options.last) return;
    if (!_start || _end || day < *_start) {
        _start = day;
        _end.reset();
    } else {
        _end = day;
    }
    refresh();
}

QString DateRangePickerDialog::rangeText() const { return _range->text(); }

void DateRangePickerDialog::refresh() {
    const QLocale locale;
    const auto shown = [&locale](const std::optional<QDate>& day) {
        return day ? locale.toString(*day, QStringLiteral("d MMM yyyy")) : QStringLiteral("…");
    };
    _range->setText(shown(_start) + QStringLiteral(" – ") + shown(_end));
    // The chosen days in the accent colour, the days between them lightly tinted.
    _calendar->setDateTextFormat(QDate(), QTextCharFormat());
    const QColor accent = _options.accent.isValid() ? _options.accent : QColor::fromRgba(AppColors::brandTeal);
    if (_start) {
        QTextCharFormat between;
        between.setBackground(AppColors::withOpacity(accent.rgba(), 0.18));
        if (_end) {
            // Only a span that a month view can show is tinted day by day.
            if (_start->daysTo(*_end) <= 62) {
                for (QDate day = _start->addDays(1); day < *_end; day = day.addDays(1)) _calendar->setDateTextFormat(day, between);
            }
        }
        QTextCharFormat end;
        end.setBackground(accent);
        end.setForeground(Qt::white);
        _calendar->setDateTextFormat(*_start, end);
        if (_end) _calendar->setDateTextFormat(*_end, end);
    }
    _confirm->setEnabled(_start.has_value() && _end.has_value());
}

}  // namespace shelvora

#include "moc_date_range_picker_dialog.cpp"
