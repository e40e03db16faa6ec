#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "core/utils/calendar_date.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace shelvora {

class RequiredFieldLabel;

// A date typed in the user's date pattern or picked from a calendar, always reported in the
// stored form "YYYY-MM-DD". Text that is not a date in the pattern is reported as typed and
// refused by `validate`.
class AcquisitionDateField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::string key;
        QString label;
        std::string value;
        std::string dateFormat = "d/m/Y";
        bool required = false;
        bool enabled = true;
        QString hint;
        QString requiredMessage;
        QString invalidMessage;
        std::function<void(const std::string& value)> onChanged;
        // The calendar (start, first, last day); none: the shared calendar dialog.
        std::function<std::optional<CalendarDate>(QWidget* parent, const CalendarDate& start, const CalendarDate& first,
                                                  const CalendarDate& last)>
            pickDate;
        // Today's date for a calendar opened on an empty field; none: the machine's date.
        std::function<CalendarDate()> today;
    };

    explicit AcquisitionDateField(Options options, QWidget* parent = nullptr);

    // The parent's new value and pattern: the shown text is reset only for another pattern, or a
    // value that is neither the previous one nor the one this field last reported.
    void update(const std::string& value, const std::string& dateFormat);
    // The message for the text as it stands (also shown under the field); none when it passes.
    std::optional<QString> validate();
    // Opens the calendar (only while enabled).
    void pickDate();
    // The day the calendar starts on: the stored value, else the typed text, else today, kept
    // within 1900-01-01 and 2100-12-31.
    CalendarDate startingDate() const;

    QLineEdit* textField() const { return _text; }
    QToolButton* calendarButton() const { return _calendar; }
    QLabel* errorLabel() const { return _error; }
    const std::string& reported() const { return _reported; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString displayValue(const std::string& value) const;
    void report(const std::string& value);

    Options _options;
    std::string _reported;
    QLineEdit* _text = nullptr;
    QToolButton* _calendar = nullptr;
    QLabel* _error = nullptr;
};

}  // namespace shelvora
