#pragma once

#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/in_place_save.h"
#include "features/library_locations/data/library_location_repository.h"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class Clock;
class DocumentPrinter;
class InventoryItemTile;
class SmallDataTable;
template <typename T>
class AppSelectField;

// What a row of the stock check list opens the check for.
enum class InventoryOpenAction { Verify, Report, Checklist };

// What the start dialog answers when it is confirmed.
struct InventoryStartChoice {
    std::string name;
    std::vector<std::string> codes;  // in the order they were ticked
    bool allLocations = true;
};

// Starts the chosen check from the start dialog: answers nothing once it has started, else the
// refusal to show in the dialog (which then keeps its name and shelves).
using InventoryStartSave = std::function<void(const InventoryStartChoice& choice, InPlaceSave::Reply reply)>;

// What the stock verification workspace reaches outside itself.
struct InventoryWorkspaceServices {
    using Json = nlohmann::ordered_json;

    // A repository for one call (made anew on the current settings); calls run off the UI thread.
    std::function<std::shared_ptr<LibraryLocationRepository>()> repository;
    // The organization and active library of the current mode (empty when unset).
    std::function<std::string()> organizationId;
    std::function<std::string()> libraryId;
    // The user's date pattern and the organization's display zone.
    std::function<std::string()> datePattern;
    std::function<std::string()> timezone;
    std::shared_ptr<const Clock> clock;  // none: the system clock
    std::shared_ptr<DocumentPrinter> printer;
    // The start dialog over the library's shelf locations, prefilled with `name`; it starts the
    // check with `save` and returns once it has closed.
    std::function<void(QWidget* parent, const std::vector<Json>& locations, const QString& name,
                       InventoryStartSave save)>
        chooseStart;
    // A yes/no question; true for yes.
    std::function<bool(QWidget* parent, const QString& title, const QString& text, const QString& yes)> confirm;
    // Shows the verification view of the session full screen, starting the report or checklist
    // print when asked; returns once it has closed.
    std::function<void(QWidget* parent, const Json& session, const std::vector<Json>& locations,
                       InventoryOpenAction action)>
        openCheck;

    static InventoryWorkspaceServices forAppConfig(AppConfig& config);
};

// Stock verification of the active library. Without a session it is the list of stock checks,
// from which checks start and open; with one it is the verification view of that check: the
// shelf being checked, its counts, the scan row, the result filters, the item tiles with their
// resolutions, completion and the printed report and checklist.
//
// One step runs at a time. Scans and resolutions asked for while a step runs wait their turn and
// are sent in the order they came, so a scanner burst records every item; every other request
// made meanwhile is dropped (its controls are disabled).
class InventoryWorkspace : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    InventoryWorkspace(InventoryWorkspaceServices services, std::vector<Json> locations,
                       std::optional<Json> session = std::nullopt, QWidget* parent = nullptr);
    ~InventoryWorkspace() override;

    // --- Sessions list -------------------------------------------------------------------------
    void loadSessions();
    void setStatusFilter(const std::string& status);
    void goToSessionPage(long long page);
    void start();
    // Shows the session's verification view and reloads the list once it has closed.
    void openCheck(const Json& session, InventoryOpenAction action = InventoryOpenAction::Verify);

    // --- Verification view ---------------------------------------------------------------------
    void loadDetail(std::optional<long long> page = std::nullopt);
    void chooseShelf(const std::string& code);
    void setResultFilter(const std::string& key);
    // The given identifier, else the scan field's text, trimmed.
    void scan(std::optional<std::string> identifier = std::nullopt, const std::string& method = "scan");
    void resolve(const Json& item, const std::string& action);
    void complete();
    void print(bool checklist);
    // Prints as soon as the check's first load has ended (at once when it has).
    void printOnceLoaded(bool checklist);

    bool isBusy() const { return _busy; }
    bool hasSession() const { return _hasSession; }
    const std::vector<Json>& sessions() const { return _sessions; }
    const std::string& statusFilter() const { return _status; }
    const Json& session() const { return _session; }
    const Json& summary() const { return _summary; }
    const std::vector<Json>& items() const { return _items; }
    const std::string& resultFilter() const { return _filter; }
    const std::string& shelf() const { return _shelf; }
    long long page() const { return _hasSession ? _detailPage : _listPage; }
    long long pageCount() const { return _hasSession ? _detailPages : _listPages; }

    QPushButton* startButton() const { return _startButton; }
    SmallDataTable* sessionsTable() const { return _table; }
    QLineEdit* scanField() const { return _scanField; }
    QPushButton* recordButton() const { return _recordButton; }
    QPushButton* completeButton() const { return _completeButton; }
    QWidget* scanRow() const { return _scanRow; }
    QPushButton* reportButton() const { return _reportButton; }
    QPushButton* checklistButton() const { return _checklistButton; }
    AppSelectField<std::string>* shelfField() const { return _shelfField; }
    QToolButton* closeButton() const { return _closeButton; }
    std::vector<InventoryItemTile*> tiles() const;
    // The number shown by a count tile ("Expected", "Missing"...), by its summary key.
    QLabel* countLabel(const std::string& key) const;
    QLabel* pageLabel() const { return _pageLabel; }

signals:
    // The verification view's close button (only while no step runs).
    void closeRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    using Work = std::function<Json()>;
    using Done = std::function<void(Json)>;

    // The calls of this stock check, made off the UI thread: the repository with the
    // organization, library and session they name.
    struct CheckCalls {
        std::shared_ptr<LibraryLocationRepository> repository;
        std::string organization;
        std::string library;
        std::string session;
        Json detail(const std::string& shelf, long long page, const std::string& filter, long long perPage = 25) const {
            return repository->inventoryDetail(library, shelf, page, filter, session, organization, perPage);
        }
    };
    // None without a session or repository.
    std::optional<CheckCalls> checkCalls() const;
    // Today in the user's date pattern and the organization's zone.
    std::string today() const;

    // Told of a failed step first; true when it has shown the failure itself.
    using Failed = std::function<bool(std::exception_ptr)>;

    // Runs `work` off the UI thread as the workspace's one step and hands its answer to `done`;
    // a failure is shown as an error notification. While a step runs a new one is dropped, or,
    // with `queue`, run after those already waiting.
    void step(Work work, Done done, bool queue = false, Failed failed = {});
    // The same with the work made when the step starts (after those waiting before it).
    void prepareStep(std::function<Work()> prepare, Done done, bool queue, Failed failed);
    // Creates the chosen check for the start dialog; the check it made is kept in `_started`.
    void startChosen(const InventoryStartChoice& choice, const std::string& organization, const std::string& library,
                     InPlaceSave::Reply reply);
    void beginStep(std::function<void()> run);
    void endStep();
    void fail(std::exception_ptr error);
    static QString failureText(std::exception_ptr error);
    void notify(const QString& message, int type);
    void notifyPrintFailed();
    std::string organization() const;
    std::string library() const;
    void takeDetail(const Json& answer, std::optional<long long> page);

    void buildList();
    void buildView();
    void refresh();
    void refreshList();
    void refreshView();
    void rebuildSessionsTable();
    void rebuildMetrics();
    void rebuildItems();
    void rebuildTexts();
    // The thin progress bar and the "Page x of y" row with its two buttons, shared by both faces.
    void addProgress(QWidget* parent, QBoxLayout* column);
    void addPager(QWidget* parent, QBoxLayout* column, std::function<void()> previous, std::function<void()> next);
    QWidget* chipButton(const QString& text, bool selected, std::function<void()> chosen, QWidget* parent);

    InventoryWorkspaceServices _services;
    std::vector<Json> _locations;
    bool _hasSession = false;
    bool _busy = false;
    std::deque<std::function<void()>> _waiting;

    std::vector<Json> _sessions;
    std::optional<Json> _started;  // the check the start dialog has just created
    std::string _status = "active";
    long long _listPage = 1;
    long long _listPages = 1;

    Json _session = Json::object();
    Json _summary = Json::object();
    std::vector<Json> _items;
    std::string _filter = "all";
    std::string _shelf;
    long long _detailPage = 1;
    long long _detailPages = 1;
    bool _detailLoaded = false;
    bool _itemsBuiltBusy = false;  // the busy flag the tiles were made with ("Mark as found")
    bool _itemsOutdated = false;   // new items arrived in a step whose end makes the tiles anew
    bool _detailStale = false;
    std::optional<bool> _printOnceLoaded;  // a print asked for before the check had loaded  // scans were recorded since the items shown were loaded

    QWidget* _content = nullptr;  // remade when the language changes
    QProgressBar* _progress = nullptr;
    QLabel* _title = nullptr;
    QPushButton* _startButton = nullptr;
    QPushButton* _activeChip = nullptr;
    QPushButton* _completedChip = nullptr;
    QVBoxLayout* _tableArea = nullptr;
    SmallDataTable* _table = nullptr;
    QLabel* _pageLabel = nullptr;
    QPushButton* _previous = nullptr;
    QPushButton* _next = nullptr;

    QToolButton* _closeButton = nullptr;
    QLabel* _shelfLabel = nullptr;
    AppSelectField<std::string>* _shelfField = nullptr;
    QPushButton* _reportButton = nullptr;
    QPushButton* _checklistButton = nullptr;
    QWidget* _metrics = nullptr;
    std::vector<std::pair<std::string, QLabel*>> _countLabels;
    std::vector<QLabel*> _countCaptions;
    QWidget* _scanRow = nullptr;
    QBoxLayout* _scanLayout = nullptr;
    QLineEdit* _scanField = nullptr;
    QPushButton* _recordButton = nullptr;
    QPushButton* _completeButton = nullptr;
    std::vector<QPushButton*> _filterChips;
    QVBoxLayout* _itemsArea = nullptr;
    QWidget* _itemsHost = nullptr;
};

}  // namespace shelvora
