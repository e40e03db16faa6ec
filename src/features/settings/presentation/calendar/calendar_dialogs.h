#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "features/settings/domain/organization_calendar_rules.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace shelvora {

struct OrganizationCalendarTexts;

// The calendar's texts in the interface language, a catalogue text as a QString, and a date
// written in full in the language.
const OrganizationCalendarTexts& calendarTexts();
QString calendarText(std::string_view text);
QString calendarFullDate(const CalendarDate& date);

// One date of the calendar: marks it as a listed holiday with a reason, changes the reason or
// removes the listed holiday (asking once more first). Read-only without "calendar.update".
// The actions run off the UI thread; a success closes the dialog with the answer's message.
class HolidayDialog : public QDialog {
    Q_OBJECT
public:
    using Map = organization_calendar::Map;
    struct Setup {
        CalendarDate date;
        std::optional<Map> holiday;
        bool weekly = false;
        bool mayManage = false;
        std::function<Map(const std::string& reason)> save;
        std::function<Map()> remove;  // only when the date has a listed holiday
    };
    explicit HolidayDialog(Setup setup, QWidget* parent = nullptr);

    void submit();
    const std::optional<QString>& message() const { return _message; }
    QCheckBox* markBox() const { return _mark; }
    QLineEdit* reasonInput() const { return _reason; }
    QPushButton* primaryButton() const { return _primary; }
    QLabel* errorLabel() const { return _error; }
    bool confirmingRemoval() const { return _confirming; }

private:
    void refresh();

    Setup _setup;
    organization_calendar::HolidayDialogState _state;
    bool _saving = false;
    bool _confirming = false;
    std::optional<QString> _message;
    QCheckBox* _mark = nullptr;
    QLineEdit* _reason = nullptr;
    QLabel* _question = nullptr;
    QLabel* _error = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _primary = nullptr;
};

// The weekly holidays (Sunday first) and the extend-due-date switch, on two tabs.
class CalendarSettingsDialog : public QDialog {
    Q_OBJECT
public:
    using Map = organization_calendar::Map;
    CalendarSettingsDialog(const Map& settings, std::function<Map(const Map& settings)> save, QWidget* parent = nullptr);

    void save();
    const std::optional<QString>& message() const { return _message; }
    QCheckBox* dayBox(int weekday) const { return _days[static_cast<std::size_t>(weekday)]; }
    QCheckBox* extendBox() const { return _extend; }
    QPushButton* saveButton() const { return _save; }
    QLabel* errorLabel() const { return _error; }
    QTabWidget* tabs() const { return _tabs; }

private:
    void refresh();

    std::function<Map(const Map&)> _action;
    organization_calendar::CalendarSettingsChoice _opened;
    organization_calendar::CalendarSettingsChoice _choice;
    bool _saving = false;
    std::optional<QString> _message;
    QTabWidget* _tabs = nullptr;
    std::array<QCheckBox*, 7> _days{};
    std::array<QLabel*, 7> _dayStates{};
    QCheckBox* _extend = nullptr;
    QLabel* _error = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _save = nullptr;
};

}  // namespace shelvora
