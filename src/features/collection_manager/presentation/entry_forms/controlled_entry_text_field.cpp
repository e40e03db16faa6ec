#include "features/collection_manager/presentation/entry_forms/controlled_entry_text_field.h"

#include <QCalendarWidget>
#include <QTextCursor>

#include <algorithm>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/localization/catalogue_entry_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/required_field_label.h"
#include "features/collection_manager/domain/entry_dates.h"

namespace shelvora {
namespace {

ControlledEntryTextField::DatePicker& entryDatePickerOverride() {
    static ControlledEntryTextField::DatePicker picker;
    return picker;
}

QString entryShownText(const ControlledEntryTextField::Options& options, const QString& value) {
    if (options.type != QLatin1String("Date")) return value;
    return QString::fromStdString(
        formatDateForField(value.toStdString(), options.datePattern.toStdString()));
}

QString entryDigitsOf(const QString& text) {
    QString digits;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    }
    return digits;
}

}  // namespace

void ControlledEntryTextField::setDatePickerForTesting(DatePicker picker) { entryDatePickerOverride() = std::move(picker); }

ControlledEntryTextField::ControlledEntryTextField(Options options, const QString& value, QWidget* parent)
    : QWidget(parent), _options(std::move(options)), _lastExternalValue(value) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _label = new RequiredFieldLabel(_options.label, _options.required, this);
    column->addWidget(_label);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const bool locked = isDateField() || _options.readOnly;
    if (_options.type == QLatin1String("Long Text")) {
        _multi = new QPlainTextEdit(this);
        _multi->setReadOnly(locked);
        _multi->setPlainText(value);
        const int line = _multi->fontMetrics().lineSpacing();
        _multi->setMinimumHeight(line * 3 + 16);
        _multi->setMaximumHeight(line * 5 + 16);
        _multi->setTabChangesFocus(true);
        connect(_multi, &QPlainTextEdit::textChanged, this, [this] { userEdited(_multi->toPlainText()); });
        row->addWidget(_multi, 1);
    } else {
        _line = new QLineEdit(this);
        _line->setReadOnly(locked);
        _line->setText(entryShownText(_options, value));
        if (isDateField()) {
            _line->setCursor(_options.readOnly ? Qt::ArrowCursor : Qt::PointingHandCursor);
            _line->installEventFilter(this);
            _line->setPlaceholderText(LocalizationScope::text(catalogueEntryTexts(LocalizationScope::current()).pickDate));
        }
        if (_options.type == QLatin1String("Number")) _line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        if (_options.type == QLatin1String("Email")) _line->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        if (_options.type == QLatin1String("URL")) _line->setInputMethodHints(Qt::ImhUrlCharactersOnly);
        connect(_line, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (_options.digitsOnly) {
                const QString digits = entryDigitsOf(text);
                if (digits != text) {
                    const QString beforeCaret = text.left(_line->cursorPosition());
                    const int cursor = static_cast<int>(entryDigitsOf(beforeCaret).size());
                    _line->setText(digits);
                    _line->setCursorPosition(cursor);
                }
            }
            userEdited(_line->text());
        });
        connect(_line, &QLineEdit::returnPressed, this, [this] {
            if (_options.onSubmitted) _options.onSubmitted(_line->text());
        });
        row->addWidget(_line, 1);
        if (isDateField() && !_options.suffix) {
            // Drawn, not a calendar emoji: the bundled fonts have no emoji and it showed as a box.
            auto* icon = new QLabel(this);
            icon->setObjectName(QStringLiteral("entryDateIcon"));
            icon->setFixedSize(18, 18);
            icon->setPixmap(ControlIcons::calendar(18, QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText)));
            row->addWidget(icon);
        }
    }
    if (_options.suffix) row->addWidget(_options.suffix);
    column->addLayout(row);
    setFocusProxy(focusTarget());
}

QWidget* ControlledEntryTextField::focusTarget() const {
    return _multi ? static_cast<QWidget*>(_multi) : static_cast<QWidget*>(_line);
}

QString ControlledEntryTextField::text() const { return _multi ? _multi->toPlainText() : _line->text(); }

void ControlledEntryTextField::showText(const QString& text) {
    if (_multi) {
        const QSignalBlocker block(_multi);
        _multi->setPlainText(text);
        QTextCursor cursor = _multi->textCursor();
        cursor.movePosition(QTextCursor::End);
        _multi->setTextCursor(cursor);
    } else {
        _line->setText(text);
        _line->setCursorPosition(static_cast<int>(text.size()));
    }
}

void ControlledEntryTextField::setValue(const QString& value) {
    if (value != _lastExternalValue && value != text()) showText(entryShownText(_options, value));
    _lastExternalValue = value;
}

void ControlledEntryTextField::userEdited(const QString& text) {
    _lastExternalValue = text;
    if (_options.onChanged) _options.onChanged(text);
}

bool ControlledEntryTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _line && isDateField()) {
        const bool click = event->type() == QEvent::MouseButtonRelease;
        const bool key = event->type() == QEvent::KeyPress &&
                         (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space ||
                          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        if (click || key) {
            pickDate();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ControlledEntryTextField::pickDate() {
    if (!isDateField() || _options.readOnly) return;
    const QDate today = QDate::currentDate();
    const CalendarDate start = entryPickerInitialDate(_lastExternalValue.toStdString(),
                                                      CalendarDate{today.year(), today.month(), today.day()});
    const QDate first(kEntryFirstPickableDate.year, kEntryFirstPickableDate.month, kEntryFirstPickableDate.day);
    const QDate last(kEntryLastPickableDate.year, kEntryLastPickableDate.month, kEntryLastPickableDate.day);
    const QDate initial(start.year, start.month, start.day);
    const auto picked = entryDatePickerOverride() ? entryDatePickerOverride()(this, first, initial, last)
                                                  : showAppDatePicker(this, first, initial, last);
    if (!picked) return;
    const QString stored = picked->toString(QStringLiteral("yyyy-MM-dd"));
    showText(entryShownText(_options, stored));
    _lastExternalValue = stored;
    if (_options.onChanged) _options.onChanged(stored);
}

std::optional<QDate> showAppDatePicker(QWidget* parent, QDate first, QDate initial, QDate last) {
    const bool dark = AppTheme::isDarkActive();
    const auto& colours = AppColors::forTheme(dark);
    const QColor accent = QColor::fromRgba(AppColors::brandTeal);
    const CatalogueEntryTexts& texts = catalogueEntryTexts(LocalizationScope::current());

    QDialog dialog(parent);
    dialog.setWindowTitle(LocalizationScope::text(texts.pickDate));
    dialog.setObjectName(QStringLiteral("appDatePicker"));
    dialog.setStyleSheet(QStringLiteral("QDialog#appDatePicker{background:%1;border-radius:24px;}"
                                        "QCalendarWidget QWidget#qt_calendar_navigationbar{background:%2;}"
                                        "QCalendarWidget QToolButton{color:white;font-weight:bold;}"
                                        "QCalendarWidget QAbstractItemView{background:%1;color:%3;"
                                        "selection-background-color:%2;selection-color:white;}")
                             .arg(QColor::fromRgba(colours.surface).name(), accent.name(),
                                  QColor::fromRgba(colours.text).name()));
    auto* layout = new QVBoxLayout(&dialog);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(std::clamp(initial, first, last));
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    QTextCharFormat weekday;
    weekday.setForeground(QColor::fromRgba(dark ? 0xFF94A3B8 : 0xFF64748B));
    weekday.setFontWeight(QFont::Bold);
    calendar->setHeaderTextFormat(weekday);
    QTextCharFormat today;
    today.setForeground(accent);
    today.setFontWeight(QFont::Bold);
    calendar->setDateTextFormat(QDate::currentDate(), today);
    layout->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return calendar->selectedDate();
}

}  // namespace shelvora

#include "moc_controlled_entry_text_field.cpp"
