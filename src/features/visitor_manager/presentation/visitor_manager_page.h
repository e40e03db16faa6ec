#pragma once

#include <QWidget>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/async_task.h"
#include "core/widgets/table_action_menu.h"
#include "core/widgets/ui_timer.h"
#include "features/visitor_manager/presentation/visitor_desk_dialogs.h"
#include "features/visitor_manager/presentation/visitor_register_dialogs.h"

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class AppNotificationMessage;
class ButtonIconSpinner;
class DataPagination;
class StickyDataTableViewport;
class VisitorService;
template <typename T>
class AppSelectField;

// What the visitor desk reaches outside itself.
struct VisitorManagerPageServices {
    using Json = nlohmann::ordered_json;

    // The visitor service of the current mode; calls run off the UI thread.
    std::function<std::shared_ptr<VisitorService>()> visitors;
    // The organization ("local-organization" when none is set) and the active library ("" when none).
    std::function<std::string()> organizationId;
    std::function<std::string()> libraryId;
    std::function<bool(std::string_view key)> hasPermission;
    // The organization's date and time patterns and display zone.
    std::function<VisitorDetailsDialog::Display()> display;
    // Calls `changed` on the UI thread after every settings change while `owner` lives.
    std::function<void(QObject* owner, std::function<void()> changed)> watchSettings;
    // The page's top bar (none: no bar); it calls `onLibraryChanged` after a library was picked.
    std::function<QWidget*(QWidget* parent, std::function<void()> onLibraryChanged)> makeHeader;
    std::function<void()> onBack;
    // The dialogs (tests replace them).
    std::function<std::optional<Json>(QWidget* parent, const std::vector<Json>& members)> chooseMember;
    // Opens the guest entry, which records through `save` and answers the recorded values.
    std::function<std::optional<GuestEntryValues>(QWidget* parent, GuestEntrySave save)> askGuest;
    std::function<void(QWidget* parent, std::function<Json()> fetch, VisitorDetailsDialog::Display display)> showDetails;
    std::function<std::optional<std::string>(QWidget* parent)> askDeleteReason;
    std::function<bool(QWidget* parent, long long openVisits, const std::string& code)> confirmExitAll;
    // Opens the correction, which saves through `save` and answers the saved changes.
    std::function<std::optional<VisitorCorrectionDialog::Result>(QWidget* parent, const Json& visit,
                                                                 VisitorDetailsDialog::Display display,
                                                                 VisitorCorrectionDialog::Save save)>
        askCorrection;
    std::function<std::optional<QDate>(QWidget* parent, const QDate& initial)> pickDate;
    // The current moment (tests fix it): the date presets' today and the exit-all code.
    std::function<std::chrono::system_clock::time_point()> now;

    static VisitorManagerPageServices forAppConfig(AppConfig& config, std::function<void()> onBack);
};

// The visitor desk in one of its views ("desk", "inside" or "history"): the day's figures and
// notices for all three; on the desk, member card scanning with entry or exit and guest entry.
class VisitorManagerPage : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    static constexpr const char* kLogSource = "VisitorManagerPage";

    VisitorManagerPage(std::string tab, VisitorManagerPageServices services, QWidget* parent = nullptr);
    ~VisitorManagerPage() override;

    // Reloads the figures and the shown page of visits; `done` runs when this load has ended.
    // A refresh is ignored while the page is busy.
    void load(bool refresh = false, std::function<void()> done = {});
    // Records the entry or exit of the member the scan field names. A card read while the page is
    // busy waits in line and is recorded after the ones before it.
    void scanMember();
    // Asks for a guest and records the guest's entry.
    void guest();
    // The visit's details with its linked circulation activities.
    void details(const Json& visit);
    // Row actions: record one exit; delete after asking a reason; correct through its dialog.
    void exitVisit(const Json& visit);
    void deleteVisit(const Json& visit);
    void correct(const Json& visit);
    // Records the exit of everyone inside after the typed code.
    void exitAll();
    // History filters: a date preset ("custom" only shows the date buttons), a picked date, and
    // the three select filters (empty key: no filter).
    void applyDatePreset(const std::string& key);
    void pickDate(bool isFrom);
    void setVisitorTypeFilter(const std::string& key);
    void setPurposeFilter(const std::string& key);
    void setStatusFilter(const std::string& key);
    void setSearchText(const QString& text);
    void changePage(int page);
    void changePageSize(int size);
    // The row menu's items for a visit, as the menus and right-clicks show them.
    TableActionItems rowMenuItems(const Json& visit);
    // Highlights the table row under a point of the table's viewport (none outside the rows).
    void hoverTableAt(std::optional<QPoint> viewportPosition);

    const std::string& tab() const { return _tab; }
    bool isLoading() const { return _loading; }
    bool isResolvingScan() const { return _resolvingScan; }
    // Cards read while busy, not yet being recorded.
    int queuedScans() const { return static_cast<int>(_queuedScans.size()); }
    const Json& summary() const { return _summary; }
    const std::vector<Json>& visits() const { return _visits; }
    long long total() const { return _total; }
    std::optional<QString> errorText() const { return _error; }
    std::optional<QString> messageText() const { return _message; }
    // The member the scan field's current text was found as, if any.
    std::optional<Json> scanPreview() const;

    QLineEdit* scanField() const { return _scanField; }
    QPushButton* scanButton() const { return _scanButton; }
    QPushButton* guestButton() const { return _guestButton; }
    QPushButton* refreshButton() const { return _refreshButton; }
    AppNotificationMessage* errorNotice() const { return _errorNotice; }
    AppNotificationMessage* successNotice() const { return _successNotice; }
    // The value label of a figure, in the order Today, Inside, Members, Guests, Average, Long stays.
    QLabel* figureValue(int index) const;
    // Figures per row as last laid out.
    int figuresPerRow() const { return _figureColumns; }

    int offset() const { return _offset; }
    int pageSize() const { return _pageSize; }
    bool isExitingAll() const { return _exitingAll; }
    const std::optional<std::string>& datePreset() const { return _datePreset; }
    const std::optional<std::string>& fromDate() const { return _fromDate; }
    const std::optional<std::string>& toDate() const { return _toDate; }
    const std::optional<std::string>& hoveredVisitId() const { return _hoveredVisitId; }
    int hoverChanges() const { return _hoverChanges; }
    QLineEdit* searchField() const { return _searchField; }
    QPushButton* exitAllButton() const { return _exitAllButton; }
    StickyDataTableViewport* table() const { return _table; }
    QStandardItemModel* tableModel() const { return _model; }
    QWidget* narrowList() const { return _narrowList; }
    QLabel* emptyLabel() const { return _emptyLabel; }
    DataPagination* pager() const { return _pager; }
    QWidget* filters() const { return _filters; }
    // The chip of a preset key, and the From/To buttons.
    QPushButton* presetChip(const std::string& key) const;
    QPushButton* fromButton() const { return _fromButton; }
    QPushButton* toButton() const { return _toButton; }
    // Whether the rows show as the wide table (else the narrow list).
    bool showsTable() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Figure {
        QFrame* card = nullptr;
        QLabel* icon = nullptr;
        QLabel* label = nullptr;
        QLabel* value = nullptr;
    };

    void buildHeaderCard(QVBoxLayout* body);
    void buildFigures(QVBoxLayout* body);
    void arrangeHeader(int width);
    void arrangeFigures(int width);
    void refreshView();
    void refreshNotices();
    void refreshFigures();
    void scheduleScanResolution();
    void resolveScanMember(const std::string& code, std::uint64_t generation);
    // `fromField`: the code is still shown in the scan field (not a card that waited in line).
    void recordScan(const std::string& code, bool fromField);
    void continueScan(const std::string& code, std::vector<Json> candidates);
    void finishScan();
    void failScan(std::exception_ptr error);
    // Starts the next waiting card once the page is no longer busy.
    void scheduleQueuedScan();
    bool can(std::string_view key) const;
    std::string organization() const;
    std::string library() const;
    QString durationText(const Json& seconds) const;
    void buildList(QVBoxLayout* body);
    void buildFilters(QVBoxLayout* column);
    void arrangeList(int width);
    void refreshList();
    void refreshFilters();
    void refreshRows();
    void fillTable();
    // Makes the cell widgets of one table row, once.
    void fillTableRowWidgets(int row);
    // Widens the time columns to one line and the check-out and menu columns to their buttons, in
    // the current language; never narrower than the register's own widths.
    void fitTableColumns();
    // Makes (on the next pass of the event loop) the cell widgets of the rows a paint reaches.
    void fillTableRowsIn(const QRect& exposed);
    void fillNarrowList();
    void clearNarrowList();
    void paintHover(bool allRows, const std::optional<std::string>& previous);
    QWidget* visitorCell(const Json& visit, QWidget* parent, bool withAvatar = true) const;
    QWidget* statusBadge(const Json& visit, QWidget* parent) const;
    QWidget* assignedCell(const Json& visit, QWidget* parent) const;
    QPushButton* quickExit(const Json& visit, QWidget* parent);
    QWidget* rowMenu(const Json& visit, QWidget* parent);
    QString timeText(const Json& value) const;
    QString purposeLabel(const Json& purpose) const;
    QString methodLabel(const Json& method) const;
    // Runs one action's service call with the busy flag set, then its notice and the reload.
    // A dialog saved its own record: the notice, then the register again.
    void showSavedAndReload(const QString& message);
    void runAction(const char* logWord, std::function<Json(VisitorService&, const std::string& tenant,
                                                            const std::string& library)> call,
                   std::function<void(const Json& answer)> succeeded,
                   std::function<QString(std::exception_ptr)> failureText);
    std::chrono::system_clock::time_point now() const;

    std::string _tab;
    VisitorManagerPageServices _services;

    UiTimer _searchDebounce;
    UiTimer _scanResolutionTimer;
    std::uint64_t _scanGeneration = 0;
    std::optional<Json> _scanPreviewMember;
    std::optional<std::string> _scanPreviewCode;
    bool _resolvingScan = false;
    // A reader types the next card while one is still recorded: those codes wait here, in order.
    std::deque<std::string> _queuedScans;
    // The code the field shows while it is being recorded (none once the text changes).
    std::optional<std::string> _fieldScanCode;
    bool _loading = true;
    bool _exitingAll = false;
    std::optional<QString> _error;
    std::optional<QString> _message;
    std::optional<std::string> _visitorTypeFilter;
    std::optional<std::string> _purposeFilter;
    std::optional<std::string> _statusFilter;
    std::optional<std::string> _fromDate;
    std::optional<std::string> _toDate;
    std::optional<std::string> _datePreset;
    std::optional<std::string> _hoveredVisitId;
    int _hoverChanges = 0;
    QString _searchText;
    int _offset = 0;
    long long _total = 0;
    Json _summary = Json::object();
    std::vector<Json> _visits;
    int _pageSize = 25;
    // Loads overlap (a search reload behind an action's reload): only the newest one applies.
    RequestSequence _loads;
    bool _focusScanOnShow = true;

    QFrame* _headerCard = nullptr;
    QGridLayout* _headerGrid = nullptr;
    QWidget* _titleBox = nullptr;
    QLabel* _title = nullptr;
    QWidget* _scanRow = nullptr;
    QLabel* _scanLabel = nullptr;
    QLineEdit* _scanField = nullptr;
    QPushButton* _scanButton = nullptr;
    std::unique_ptr<ButtonIconSpinner> _scanSpinner;
    QWidget* _headerButtons = nullptr;
    QPushButton* _guestButton = nullptr;
    QPushButton* _refreshButton = nullptr;
    std::unique_ptr<ButtonIconSpinner> _refreshSpinner;
    int _headerWide = -1;
    QVBoxLayout* _noticeBox = nullptr;
    AppNotificationMessage* _errorNotice = nullptr;
    AppNotificationMessage* _successNotice = nullptr;
    QWidget* _figures = nullptr;
    QGridLayout* _figureGrid = nullptr;
    std::vector<Figure> _figureCards;
    QFrame* _listCard = nullptr;
    QWidget* _searchRow = nullptr;
    QLineEdit* _searchField = nullptr;
    QPushButton* _exitAllButton = nullptr;
    std::unique_ptr<ButtonIconSpinner> _exitAllSpinner;
    int _searchRowWide = -1;
    QWidget* _filters = nullptr;
    QWidget* _chipBox = nullptr;
    std::vector<std::pair<std::string, QPushButton*>> _presetChips;
    AppSelectField<std::string>* _typeField = nullptr;
    AppSelectField<std::string>* _purposeFieldFilter = nullptr;
    AppSelectField<std::string>* _statusField = nullptr;
    QPushButton* _fromButton = nullptr;
    QPushButton* _toButton = nullptr;
    int _filtersNarrow = -1;
    QWidget* _rows = nullptr;
    QWidget* _emptyBox = nullptr;
    QLabel* _emptyLabel = nullptr;
    QWidget* _emptySpinner = nullptr;
    StickyDataTableViewport* _table = nullptr;
    std::vector<int> _fittedColumns;
    QStandardItemModel* _model = nullptr;
    QWidget* _narrowList = nullptr;
    QVBoxLayout* _narrowColumn = nullptr;
    DataPagination* _pager = nullptr;
    int _listWidth = 0;
    bool _rowsDirty = true;
    // Which table rows have their cell widgets.
    std::vector<bool> _rowWidgetsMade;
    int _filledKind = -2;
    int _figureColumns = 0;
    bool _compactFigures = false;
};

}  // namespace shelvora
