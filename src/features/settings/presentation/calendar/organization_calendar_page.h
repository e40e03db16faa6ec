#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/widgets/async_task.h"
#include "features/settings/domain/organization_calendar_rules.h"
#include "features/settings/presentation/calendar/holiday_import_dialog.h"

class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class Clock;
class LibraryService;
class OrganizationCalendarService;

// One day of the month grid: the number (on a teal circle today), the closure's caption, and a
// spoken label of the full date and what the day is. Announced and used as a button.
class CalendarDayCell : public QAbstractButton {
    Q_OBJECT
public:
    CalendarDayCell(const organization_calendar::GridCell& cell, QWidget* parent = nullptr);
    const organization_calendar::GridCell& cell() const { return _cell; }
    QString caption() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    organization_calendar::GridCell _cell;
};

struct OrganizationCalendarPageOptions {
    std::function<void()> onBack;
    // Unset: the backend manager's services of the current mode.
    std::function<std::shared_ptr<LibraryService>()> library;
    std::function<std::shared_ptr<OrganizationCalendarService>()> calendar;
    const Clock* clock = nullptr;  // unset: the system clock
    // Shows a dialog and waits for it; unset: exec(). Tests drive the dialog before it returns.
    std::function<void(QDialog& dialog)> runDialog;
    // The import dialog's file seams (tests).
    std::function<QString(QWidget*, const QString&)> chooseImportFile;
    int noticeMs = 5000;
};

// The organization's working calendar one month at a time: weekly and listed holidays on a grid
// from Sunday, the month's listed holidays beside it, the holiday dialog of a day, and (with
// "calendar.update") the calendar settings and the holiday import. Opens on the organization's
// month; only the newest load of a month is shown.
class OrganizationCalendarPage : public QWidget {
    Q_OBJECT
public:
    using Map = organization_calendar::Map;
    OrganizationCalendarPage(AppConfig& config, OrganizationCalendarPageOptions options = {}, QWidget* parent = nullptr);
    ~OrganizationCalendarPage() override;

    // Test hooks.
    void load(bool quiet = false);
    void moveMonth(int delta);
    void selectMonth(std::optional<int> year, std::optional<int> month);
    void goToToday();
    void openHoliday(const CalendarDate& date);
    void openImport();
    void openSettings();
    bool isLoading() const { return _loading; }
    organization_calendar::Month shownMonth() const { return _month; }
    int loadCount() const { return _loadCount; }
    QString noticeText() const { return _notice; }
    QString errorText() const { return _error; }
    std::vector<CalendarDayCell*> dayCells() const { return _cells; }
    int gridCellCount() const { return _gridCellCount; }
    std::vector<QString> summaryTitles() const;
    QPushButton* settingsButton() const { return _settings; }
    QPushButton* importButton() const { return _import; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool mayManage() const;
    CalendarDate today() const;
    std::shared_ptr<LibraryService> libraryService() const;
    std::shared_ptr<OrganizationCalendarService> calendarService() const;
    void build();
    void rebuild();
    void rebuildHeader();
    void rebuildGrid();
    void rebuildSummary();
    void showNotice(const QString& message);
    void runDialog(QDialog& dialog);

    AppConfig& _config;
    OrganizationCalendarPageOptions _options;
    organization_calendar::Month _month;
    bool _loading = true;
    QString _error;
    std::optional<Map> _data;
    std::optional<std::string> _organizationId;
    QString _notice;
    int _loadCount = 0;
    int _gridCellCount = 0;
    RequestSequence _loads;

    QStackedWidget* _body = nullptr;
    QWidget* _header = nullptr;
    QLabel* _title = nullptr;
    QWidget* _monthSelect = nullptr;
    QWidget* _yearSelect = nullptr;
    QPushButton* _previous = nullptr;
    QPushButton* _next = nullptr;
    QPushButton* _today = nullptr;
    QPushButton* _settings = nullptr;
    QPushButton* _import = nullptr;
    QLabel* _noticeLabel = nullptr;
    QWidget* _errorCard = nullptr;
    QLabel* _errorLabel = nullptr;
    QPushButton* _retry = nullptr;
    QWidget* _calendarBody = nullptr;
    QBoxLayout* _calendarLayout = nullptr;
    QWidget* _grid = nullptr;
    QGridLayout* _gridLayout = nullptr;
    QLabel* _legend = nullptr;
    QWidget* _summary = nullptr;
    QVBoxLayout* _summaryList = nullptr;
    std::vector<CalendarDayCell*> _cells;
    std::vector<QLabel*> _weekdayHeaders;
};

}  // namespace shelvora
