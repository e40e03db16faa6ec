#include "features/acquisition_manager/presentation/acquisition_date_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "core/utils/date_formatter.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/required_field_label.h"
#include "core/widgets/reading_side.h"
#include "features/accounts_manager/presentation/accounts_manager_page_dialog_parts.h"
#include "core/widgets/field_limits.h"
#include "core/utils/typed_date.h"
#include "core/widgets/typed_date_notice.h"

namespace shelvora {
namespace {

constexpr CalendarDate kAcqFirstDay{1900, 1, 1};
constexpr CalendarDate kAcqLastDay{2100, 12, 31};

bool acqDateBefore(const CalendarDate& a, const CalendarDate& b) {
    return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

std::string acqIsoDate(const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::string acqTrim(const QString& text) { return text.trimmed().toStdString(); }

}  // namespace

AcquisitionDateField::AcquisitionDateField(Options options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)), _reported(_options.value) {
    setObjectName(QString::fromStdString(_options.key));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new RequiredFieldLabel(_options.label, _options.required, this));
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    _text = new QLineEdit(displayValue(_options.value), this);
    field_limits::limitField(_text, field_bounds::TextKind::Number);
    _text->setObjectName(QStringLiteral("acquisition-date-text"));
    _text->setInputMethodHints(Qt::ImhDate | Qt::ImhPreferNumbers);
    _text->setFixedWidth(320 - 40);
    _text->setAccessibleName(_options.label);
    _text->installEventFilter(this);
    row->addWidget(_text);
    _calendar = new QToolButton(this);
    _calendar->setObjectName(QStringLiteral("acquisition-date-calendar"));
    _calendar->setIcon(ControlIcons::icon(ControlIcons::calendar(18, palette().color(QPalette::Text))));
    _calendar->setToolTip(_options.label);
    _calendar->setAccessibleName(_options.label);
    row->addWidget(_calendar);
    row->addStretch(1);
    column->addLayout(row);
    if (!_options.hint.isEmpty()) {
        auto* hint = new QLabel(_options.hint, this);
        hint->setObjectName(QStringLiteral("acquisition-date-hint"));
        hint->setStyleSheet(QStringLiteral("color:palette(placeholder-text);font-size:12px;"));
        keepOnReadingSide(hint);
        column->addWidget(hint);
    }
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("acquisition-field-error"));
    _error->setStyleSheet(QStringLiteral("color:#d32f2f;font-size:12px;"));
    _error->setWordWrap(true);
    keepOnReadingSide(_error);
    _error->hide();
    column->addWidget(_error);
    setEnabled(_options.enabled);

    connect(_calendar, &QToolButton::clicked, this, &AcquisitionDateField::pickDate);
    connect(_text, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The message was about the text before this edit.
        _error->hide();
        const std::string typed = text.toStdString();
        report(DateFormatter::normalizeDateOnly(typed, _options.dateFormat).value_or(typed));
    });
}

QString AcquisitionDateField::displayValue(const std::string& value) const {
    if (QString::fromStdString(value).trimmed().isEmpty()) return {};
    return QString::fromStdString(DateFormatter::formatDateOnly(value, _options.dateFormat));
}

void AcquisitionDateField::report(const std::string& value) {
    _reported = value;
    if (_options.onChanged) _options.onChanged(value);
}

void AcquisitionDateField::update(const std::string& value, const std::string& dateFormat) {
    const bool newPattern = dateFormat != _options.dateFormat;
    const bool foreign = value != _options.value && value != _reported;
    _options.dateFormat = dateFormat;
    _options.value = value;
    if (newPattern || foreign) _text->setText(displayValue(value));
}

std::optional<QString> AcquisitionDateField::validate() {
    const std::string text = acqTrim(_text->text());
    std::optional<QString> message;
    if (text.empty()) {
        if (_options.required) message = _options.requiredMessage;
    } else if (!DateFormatter::parseDateOnly(text, _options.dateFormat)) {
        message = _options.invalidMessage;
    } else if (typed_date::windowRefusal(_options.label.toStdString(), text, _options.dateFormat)) {
        message = typedDateWindowText(_options.label);
    }
    _error->setText(message.value_or(QString()));
    _error->setVisible(message.has_value());
    return message;
}

CalendarDate AcquisitionDateField::startingDate() const {
    std::optional<CalendarDate> start;
    if (const auto iso = DateFormatter::readIsoTimestamp(acqTrim(QString::fromStdString(_reported)))) start = iso->date;
    if (!start) start = typed_date::parse(acqTrim(_text->text()), _options.dateFormat);
    if (!start) start = _options.today ? _options.today() : DateFormatter::today("");
    if (acqDateBefore(*start, kAcqFirstDay)) return kAcqFirstDay;
    if (acqDateBefore(kAcqLastDay, *start)) return kAcqLastDay;
    return *start;
}

void AcquisitionDateField::pickDate() {
    if (!isEnabled()) return;
    const CalendarDate start = startingDate();
    QPointer<AcquisitionDateField> self(this);
    const auto chosen = _options.pickDate ? _options.pickDate(this, start, kAcqFirstDay, kAcqLastDay)
                                          : accounts_dialog_parts::calendarDialog(this, start, kAcqFirstDay, kAcqLastDay);
    if (!self || !chosen || !isVisible()) return;
    const std::string iso = acqIsoDate(*chosen);
    _options.value = iso;
    _text->setText(displayValue(iso));
    _error->hide();
    report(iso);
}

bool AcquisitionDateField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _text && event->type() == QEvent::MouseButtonRelease && isEnabled()) {
        pickDate();
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void AcquisitionDateField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) _calendar->setEnabled(isEnabled());
}

}  // namespace shelvora

#include "moc_acquisition_date_field.cpp"
