#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/async_task.h"
#include "core/widgets/table_action_menu.h"
#include "core/widgets/ui_timer.h"
#include "features/accounts_manager/domain/accounts_desk_rules.h"
#include "features/accounts_manager/presentation/accounts_manager_page_dialogs.h"

class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QStandardItemModel;

namespace shelvora {

class AccountsPageHeader;
class AccountsSummary;
class AppConfig;
class DataPagination;
class DocumentPrinter;
class StickyDataTableViewport;
template <typename T>
class AppSelectField;

struct AccountsManagerPageOptions {
    using Json = nlohmann::ordered_json;

    std::function<void()> onBack;
    // Opens the collections page with a donated item to catalogue (none: "Add to catalogue" is
    // not offered).
    std::function<void(const Json& donation)> openCollections;
    // The financial document settings dialog (none: the application's, which reports its save).
    std::function<void(QWidget* parent)> openDocumentSettings;
    // None: the system's printing.
    std::shared_ptr<DocumentPrinter> printer;
    // The services and choices of the desk (none: the application's).
    std::function<AccountsDeskContext()> context;
};

// The accounts desk in one of its four sections ("desk", "invoice", "donation", "expense"): one
// page of entries of the active library narrowed by search, period and status, with each row's
// actions, and on the desk the period summary. The page only reads; every change goes through a
// dialog, after which the page reloads quietly. Only the newest load is shown.
class AccountsManagerPage : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    AccountsManagerPage(AppConfig& config, const std::string& section, AccountsManagerPageOptions options = {},
                        QWidget* parent = nullptr);
    ~AccountsManagerPage() override;

    accounts_desk::Section section() const { return _section; }
    const accounts_desk::PageQuery& query() const { return _query; }
    const std::vector<Json>& rows() const { return _rows; }
    long long total() const { return _total; }
    const Json& summary() const { return _summary; }
    bool isLoading() const { return _loading; }
    bool isRefreshing() const { return _refreshing; }
    // The page currency (the organization's).
    std::string currency() const;

    void load(bool quiet = false);
    void chooseFrom(const CalendarDate& day);
    void chooseTo(const CalendarDate& day);
    void chooseStatus(const std::string& value);
    void clearFilters();
    void goToPage(int page);
    void changePageSize(int size);
    // Opens the date picker of From (or To).
    void pickDate(bool to);

    // The row's menu entries as shown.
    TableActionItems rowMenu(int row) const;
    void create();
    void view(const Json& row);
    void edit(const Json& row);
    void pay(const Json& row);
    void cancelRecord(const Json& row);
    void addToCatalogue(const Json& row);
    void openDocumentSettings();

    // The dialog the page has open, if any.
    QDialog* openDialog() const { return _dialog.data(); }

    // The controls, for tests.
    AccountsPageHeader* pageHeader() const { return _header; }
    AccountsSummary* summaryView() const { return _summaryView; }
    QLineEdit* searchField() const { return _search; }
    QPushButton* fromButton() const { return _fromButton; }
    QPushButton* toButton() const { return _toButton; }
    AppSelectField<std::string>* statusField() const { return _status; }
    QPushButton* clearFiltersButton() const { return _clear; }
    StickyDataTableViewport* table() const { return _table; }
    QStandardItemModel* model() const { return _model; }
    QLabel* emptyLabel() const { return _empty; }
    DataPagination* pagination() const { return _pager; }
    QWidget* tableCard() const { return _card; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    QWidget* buildFilterBar();
    void arrangeFilterBar();
    void refresh();
    void fillTable();
    void showMessage(std::string_view text, bool error);
    void afterDialog(QDialog* dialog, bool reload, bool message);
    void fetchRecord(const Json& row, const char* logText, std::function<void(Json)> onRecord);
    AccountsDeskContext deskContext() const;
    bool holds(std::string_view key) const;

    AppConfig& _config;
    accounts_desk::Section _section;
    AccountsManagerPageOptions _options;
    accounts_desk::PageQuery _query;
    std::vector<Json> _rows;
    long long _total = 0;
    Json _summary = Json::object();
    bool _loading = true;
    bool _refreshing = false;
    RequestSequence _loads;
    UiTimer _searchTimer;
    QPointer<QDialog> _dialog;
    std::vector<int> _columnWidths;

    AccountsPageHeader* _header = nullptr;
    AccountsSummary* _summaryView = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _filterBar = nullptr;
    QLineEdit* _search = nullptr;
    QPushButton* _fromButton = nullptr;
    QPushButton* _toButton = nullptr;
    AppSelectField<std::string>* _status = nullptr;
    QPushButton* _clear = nullptr;
    QFrame* _card = nullptr;
    QStackedWidget* _tableArea = nullptr;
    QWidget* _progress = nullptr;
    QLabel* _empty = nullptr;
    QStandardItemModel* _model = nullptr;
    StickyDataTableViewport* _table = nullptr;
    DataPagination* _pager = nullptr;
    std::optional<bool> _narrowFilters;
};

}  // namespace shelvora
