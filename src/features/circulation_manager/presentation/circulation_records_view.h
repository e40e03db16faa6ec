#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// The circulation records views (features/circulation_manager/presentation:
// CirculationRecordsView, CirculationHistoryView, BorrowingRulesView, switched by the page under
// its header in circulation_manager_page_views). Their rules are Qt-free in domain: the query, the
// request (an "all" filter is not sent; history sends its filter as the event type), the page
// count and the numbered loads with the ticked ids (circulation_records_state), each row's actions
// by view and permission, the 100-a-call slices of a batch with their added-up answer and message,
// and the charge amount a collection needs (circulation_record_actions), the history vocabulary,
// tones, times in the organization's zone and keyboard scrolling (circulation_history_rules), the
// rule and policy drafts with whole-number limits (borrowing_rule_drafts) and the lost-item entry
// rules with the retry key kept while the entered values stay the same (lost_item_rules). Texts in
// core/localization/circulation_records_texts*.

#include <QWidget>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/circulation_manager/domain/circulation_record_actions.h"
#include "features/circulation_manager/domain/circulation_records_state.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QVBoxLayout;

namespace shelvora {

class CirculationDeskState;
class CirculationService;
class ContextualBulkActionOverlay;
class DataPagination;
class StickyDataTableViewport;
template <typename T>
class AppSelectField;

// What the records view asks of the circulation page beyond the desk state: taking a loan or a
// reserved copy to the desk.
struct CirculationRecordsNavigation {
    // "return" or "renew" at the desk with the row's member and copy chosen.
    std::function<void(const std::string& action, const nlohmann::ordered_json& row)> openDeskAction;
    // The desk in issue mode with the reservation's member and its copy queued.
    std::function<void(const nlohmann::ordered_json& member, const nlohmann::ordered_json& queueEntry)> issueReserved;
};

// The records views of the circulation page ("active_loans", "reservations", "exceptions"): the
// search card with its smart-list and filter panels, the table of one page of transactions with
// each row's actions, the pager, and the batch bar of the ticked rows. Loads are numbered, so
// only the newest answer is shown; every call runs on a worker.
class CirculationRecordsView : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    CirculationRecordsView(CirculationDeskState& desk, CirculationRecordsNavigation navigation,
                           QWidget* parent = nullptr);

    void setView(const std::string& view);
    void loadRows();
    void clearSelection();
    // The header box: every row of the page, or none.
    void selectAll(bool all);
    void setSelected(const std::string& id, bool on);
    void setActionBusy(bool busy);

    const circulation_records::RecordsQuery& query() const { return _query; }
    const circulation_records::RecordsLoadState& state() const { return _state; }

    // The controls, for tests.
    QLineEdit* searchField() const { return _search; }
    void search();
    void changePage(int page);
    void changePageSize(int size);
    void chooseSmartList(const std::string& key);
    void applyFilters(const std::string& status, const std::string& materialType);
    StickyDataTableViewport* table() const { return _table; }
    DataPagination* pager() const { return _pager; }
    QLabel* emptyLabel() const { return _empty; }
    QWidget* batchBar() const { return _batchBar; }
    QPushButton* returnSelectedButton() const { return _returnSelected; }
    QPushButton* renewSelectedButton() const { return _renewSelected; }
    QPushButton* bulkNotifyButton() const { return _bulkNotify; }
    // The row's actions as shown in its menu.
    std::vector<circulation_records::RecordAction> rowActions(const Json& row) const;
    void runRowAction(circulation_records::RecordAction action, const Json& row);

    // The record actions (circulation_records_actions.cpp).
    void runSelectedAction(const std::string& action);
    void sendReminders(const Json* row);
    void waiveCharge(const Json& row, const std::string& chargeType);
    void collectCharge(const Json& row, const std::string& chargeType);
    void cancelReservation(const Json& row);
    void issueReservedItem(const Json& row);
    void showRowDetails(const Json& row);

    // Dialog answers, for tests: a question gets the answer of `confirm` when set.
    std::function<bool(const QString& title)> confirm;
    std::function<std::optional<QString>()> askWaiverReason;
    std::function<std::optional<QString>()> askApprovalReason;
    struct ReminderChoice {
        std::vector<std::string> channels;
        bool whatsappConsent = false;
    };
    std::function<std::optional<ReminderChoice>(bool single, int count)> askReminderChannels;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildSearchCard();
    QWidget* buildBatchBar();
    void retranslate();
    void refreshTable();
    void fitTableHeight();
    void refreshBatchBar();
    void refreshPanels();
    void restartFromFirstPage();
    bool holds(std::string_view key) const;
    bool ask(const QString& title, const QString& body, const QString& yes, const QString& no);
    void finishAction();
    void afterChange(const QString& message, bool error = false);
    using RecordCall = std::function<nlohmann::ordered_json(CirculationService& service, const std::string& tenant,
                                                            const std::string& rowId)>;
    void runRecordCall(RecordCall call, const std::string& rowId, const char* logName, const QString& success,
                       const QString& failure, bool clearsSelection = false);
    void sendRenewSlices(std::vector<std::vector<std::string>> slices, std::vector<Json> answers, std::size_t selected,
                         std::size_t handled);
    void reportBatch(const std::string& action, std::size_t selected, std::size_t handled, const Json& answer);

    CirculationDeskState& _desk;
    CirculationRecordsNavigation _navigation;
    circulation_records::RecordsQuery _query;
    circulation_records::RecordsLoadState _state;
    std::chrono::steady_clock::time_point _loadStarted;
    bool _smartOpen = false;
    bool _filtersOpen = false;
    std::string _pendingStatus = "all";
    std::string _pendingMaterial = "all";

    AppSelectField<std::string>* _searchFieldSelect = nullptr;
    AppSelectField<std::string>* _matchSelect = nullptr;
    QLineEdit* _search = nullptr;
    QPushButton* _searchButton = nullptr;
    QPushButton* _smartButton = nullptr;
    QPushButton* _filtersButton = nullptr;
    QWidget* _smartPanel = nullptr;
    QWidget* _filterPanel = nullptr;
    QVBoxLayout* _filterPanelBody = nullptr;
    QStandardItemModel* _model = nullptr;
    QWidget* _tableCard = nullptr;
    StickyDataTableViewport* _table = nullptr;
    QLabel* _empty = nullptr;
    DataPagination* _pager = nullptr;
    ContextualBulkActionOverlay* _overlay = nullptr;
    QWidget* _batchBar = nullptr;
    QLabel* _selectedPill = nullptr;
    QPushButton* _clearSelection = nullptr;
    QPushButton* _returnSelected = nullptr;
    QPushButton* _renewSelected = nullptr;
    QPushButton* _bulkNotify = nullptr;
    bool _refreshingModel = false;
};

}  // namespace shelvora
