#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

#include <optional>

class QCalendarWidget;
class QLabel;
class QPushButton;

namespace shelvora {

struct DateRangePickerOptions {
    QDate first;
    QDate last;
    std::optional<QDate> start;  // the range shown when the picker opens
    std::optional<QDate> end;
    QString helpText;
    QString confirmText;
    QString cancelText;
    QColor accent;
};

// Picks a range of calendar days on one month calendar: the first click sets the start, the next
// click on or after it the end (a click before the start begins again). The confirm button is
// enabled once both ends are set.
class DateRangePickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit DateRangePickerDialog(DateRangePickerOptions options, QWidget* parent = nullptr);

    // As a click on the calendar.
    void pickDay(const QDate& day);
    std::optional<QDate> start() const { return _start; }
    std::optional<QDate> end() const { return _end; }

    QCalendarWidget* calendar() const { return _calendar; }
    QPushButton* confirmButton() const { return _confirm; }
    QPushButton* cancelButton() const { return _cancel; }
    QString rangeText() const;

private:
    void refresh();

    DateRangePickerOptions _options;
    std::optional<QDate> _start;
    std::optional<QDate> _end;
    QCalendarWidget* _calendar = nullptr;
    QLabel* _range = nullptr;
    QPushButton* _confirm = nullptr;
    QPushButton* _cancel = nullptr;
};

}  // namespace shelvora
