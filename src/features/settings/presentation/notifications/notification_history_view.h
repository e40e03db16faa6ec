#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "core/widgets/small_data_table.h"
#include "features/settings/domain/notification_history_query.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace shelvora {

class DataPagination;
class DateRangePickerDialog;
class NotificationManagementService;

struct NotificationHistoryInputs {
    std::shared_ptr<NotificationManagementService> service;
    std::string tenantId;
    std::optional<std::string> libraryId;
    notification_management::Map events = notification_management::Map::array();
    // The organization's display settings for the times of the rows.
    std::string datePattern = "d/m/Y";
    std::string timePattern = "h:i A";
    std::string timezone = "UTC";
};

// The delivery history: search (on Enter), channel, status, event, sort and direction, a date
// range, then the page of deliveries as a table from 760 wide or as cards below, and the pager.
// Only the newest load is shown; a failed one keeps the rows it had under the error.
class NotificationHistoryView : public QWidget {
    Q_OBJECT
public:
    using Map = notification_management::Map;
    static constexpr int kTableBreakpoint = 760;
    static constexpr int kFixedWidthBreakpoint = 600;

    explicit NotificationHistoryView(NotificationHistoryInputs inputs, QWidget* parent = nullptr);
    ~NotificationHistoryView() override;

    void load();
    void reloadFromStart();
    DateRangePickerDialog* pickDateRange();
    void clearDateRange();
    QString dateRangeLabel() const;

    // Test hooks.
    const notification_management::HistoryQuery& query() const { return _query; }
    bool isLoading() const { return _loading; }
    QString errorText() const;
    long long total() const { return notification_management::historyTotal(_result); }
    const Map& result() const { return _result; }
    QLineEdit* searchField() const { return _search; }
    AppSelectField<std::string>* channelField() const { return _channel; }
    AppSelectField<std::string>* statusField() const { return _status; }
    AppSelectField<std::string>* eventField() const { return _event; }
    AppSelectField<std::string>* sortField() const { return _sort; }
    AppSelectField<std::string>* directionField() const { return _direction; }
    QPushButton* dateRangeButton() const { return _dateButton; }
    QPushButton* clearDateRangeButton() const { return _clearDates; }
    QWidget* filterPanel() const;
    bool filtersUseFixedWidths() const { return _fixedWidths; }
    QWidget* listArea() const { return _list; }
    SmallDataTable* table() const { return _table; }
    QLabel* emptyText() const { return _emptyText; }
    DataPagination* pagination() const { return _pagination; }
    // The texts of the shown page: the table's cells, or each card's lines.
    std::vector<std::vector<QString>> tableRows() const;
    std::vector<QStringList> cardLines() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void arrangeFilters(int width);
    void showResult();
    void refreshControls();
    QString dateTime(const Map& row) const;
    QWidget* historyCard(QWidget* parent, const Map& row, QStringList& lines) const;

    NotificationHistoryInputs _inputs;
    notification_management::HistoryQuery _query;
    bool _loading = true;
    std::optional<std::string> _error;
    Map _result;
    RequestSequence _loads;
    bool _fixedWidths = true;

    QScrollArea* _filterScroll = nullptr;
    QLineEdit* _search = nullptr;
    AppSelectField<std::string>* _channel = nullptr;
    AppSelectField<std::string>* _status = nullptr;
    AppSelectField<std::string>* _event = nullptr;
    AppSelectField<std::string>* _sort = nullptr;
    AppSelectField<std::string>* _direction = nullptr;
    QPushButton* _dateButton = nullptr;
    QPushButton* _clearDates = nullptr;
    QLabel* _errorLabel = nullptr;
    QStackedWidget* _listStack = nullptr;
    QWidget* _progress = nullptr;
    QWidget* _list = nullptr;
    QVBoxLayout* _listLayout = nullptr;
    QPointer<SmallDataTable> _table;
    QPointer<QLabel> _emptyText;
    std::vector<QStringList> _cardLines;
    DataPagination* _pagination = nullptr;
    QPointer<DateRangePickerDialog> _picker;
};

}  // namespace shelvora
