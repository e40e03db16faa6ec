#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/async_task.h"
#include "core/widgets/table_action_menu.h"
#include "features/interlibrary_loans/data/ill_repository.h"
#include "features/interlibrary_loans/presentation/ill_dialogs.h"
#include "features/interlibrary_loans/presentation/ill_settings_panel.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class DataPagination;
class FlowLayout;
class IllSettingsPanel;
class SectionRefreshButton;
class SmallDataTable;
class WorkspaceSectionTabs;
template <typename T>
class AppSelectField;

// What the interlibrary loans page reaches outside itself; unset members use the real ones.
struct InterlibraryLoansPageOptions {
    using Json = nlohmann::ordered_json;

    std::function<void()> onBack;
    // Opens the module reports for "ill".
    std::function<void()> openReports;
    IllRepositoryBackends backends;
    // The top bar (none: the standard page header).
    std::function<QWidget*(QWidget* parent)> makeHeader;
    // The dialogs (tests replace them). Each sends its values through `save`, which answers on the
    // UI thread with nothing once stored or the refusal to show, and stays open until it is saved
    // or cancelled; each answers the saved values, nothing when cancelled.
    std::function<std::optional<Json>(QWidget* parent, const std::string& resource, const std::string& action,
                                      const std::string& label, IllSave save)>
        askAction;
    std::function<std::optional<Json>(QWidget* parent, const std::string& resource, const std::vector<IllItem>& partners,
                                      const std::vector<IllItem>& requests, const std::optional<Json>& initial,
                                      IllSave save)>
        askCreate;
    std::function<void(QWidget* parent, const std::string& resource, const Json& detail)> showDetail;
};

// The staff workspace for interlibrary loans: seven lists read through IllRepository (borrowing,
// lending, shipments, due and renewals, fees, partners, history) and the settings, with search,
// filters, pages, the row actions of each status, the create flow and the record detail. Loads run
// off the UI thread; only the newest load of the current context is shown.
class InterlibraryLoansPage : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    InterlibraryLoansPage(AppConfig& config, std::string section, InterlibraryLoansPageOptions options = {},
                          QWidget* parent = nullptr);
    ~InterlibraryLoansPage() override;

    // Loads the current section; never throws.
    void load();
    // Reads every active partner library for the filter and the dialogs; failures are silent.
    void loadPartners();

    void selectSection(const std::string& section);
    void setStatusFilter(const std::string& status);
    void setPartnerFilter(const std::string& partnerId);
    void setSort(const std::string& sort);
    void goToPage(int pageIndex);
    void setPageSize(int size);
    // Enter in the search box or a date box: load page 1 now. A date that does not read in the
    // organization's date pattern shows the box's message and loads nothing.
    void submitFilters();

    // Row commands.
    TableActionItems rowActions(const IllItem& item);
    void act(const IllItem& item, const std::string& action);
    void editPartner(const IllItem& item);
    void disablePartner(const IllItem& item);
    void view(const IllItem& item);
    void create();
    void saveSettings(const Json& values);

    // State for tests and the screen.
    const std::string& section() const { return _resource; }
    const std::vector<IllItem>& items() const { return _items; }
    const std::vector<IllItem>& partners() const { return _partners; }
    const std::optional<Json>& settings() const { return _settings; }
    long long total() const { return _total; }
    int page() const { return _page; }
    int pageSize() const { return _pageSize; }
    const std::string& statusFilter() const { return _status; }
    const std::string& partnerFilter() const { return _partnerId; }
    const std::string& sort() const { return _sort; }
    bool isLoading() const { return _loading; }
    bool isBusy() const { return _busy; }
    QString errorText() const;
    // The message under a date box, empty when its text reads.
    QString dateMessage() const;
    bool showsUnavailable() const;
    QLineEdit* searchBox() const { return _search; }
    QLineEdit* requiredByBox() const { return _requiredBy; }
    QLineEdit* expectedArrivalBox() const { return _expectedArrival; }
    QPushButton* addButton() const { return _add; }
    QPushButton* reportsButton() const { return _reports; }
    SectionRefreshButton* refreshButton() const { return _refresh; }
    WorkspaceSectionTabs* sectionTabs() const { return _tabs; }
    AppSelectField<std::string>* partnerField() const { return _partnerField; }
    AppSelectField<std::string>* statusField() const { return _statusField; }
    SmallDataTable* table() const { return _table; }
    DataPagination* pagination() const { return _pagination; }
    IllSettingsPanel* settingsPanel() const { return _settingsPanel; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void retranslate();
    void contextCheck();
    std::string contextKey() const;
    bool available() const;
    bool mayManage() const;
    void setBusy(bool busy);
    void refreshState();
    void rebuildTable();
    void rebuildSettings();
    void arrangeFilters(int width);
    void refreshPartnerChoices();
    void runCommand(const std::string& resource, const std::string& action, const Json& values,
                    const std::optional<std::string>& id, std::optional<long long> version, bool reloadPartners,
                    bool announceSave, InPlaceSave::Reply reply = {});
    // The save a dialog runs: the command, answered back to the dialog.
    IllSave dialogSave(const std::string& resource, const std::string& action, const std::optional<std::string>& id,
                       std::optional<long long> version, bool reloadPartners, bool announceSave);
    void notify(const QString& message, bool success);
    std::optional<std::string> readDate(QLineEdit* box) const;

    AppConfig& _config;
    InterlibraryLoansPageOptions _options;
    std::shared_ptr<IllRepository> _repository;
    std::string _resource;
    std::optional<std::string> _contextKey;
    int _page = 1;
    int _pageSize = 25;
    long long _total = 0;
    bool _loading = false;
    bool _busy = false;
    std::vector<IllItem> _items;
    std::vector<IllItem> _partners;
    std::string _status;
    std::string _partnerId;
    std::string _sort = "created_at";
    std::optional<Json> _settings;
    QString _error;
    QString _dateMessage;
    // The last command not known to have been applied, as (fingerprint, idempotency key).
    std::optional<std::pair<std::string, std::string>> _pendingCommand;
    RequestSequence _generation;
    RequestSequence _partnerLoads;
    QTimer _searchDebounce;

    QLabel* _title = nullptr;
    QLabel* _count = nullptr;
    QPushButton* _reports = nullptr;
    SectionRefreshButton* _refresh = nullptr;
    QPushButton* _add = nullptr;
    QWidget* _buttons = nullptr;
    QLabel* _unavailable = nullptr;
    QWidget* _content = nullptr;
    QScrollArea* _filterScroll = nullptr;
    QWidget* _filterArea = nullptr;
    FlowLayout* _filterFlow = nullptr;
    WorkspaceSectionTabs* _tabs = nullptr;
    QLineEdit* _search = nullptr;
    AppSelectField<std::string>* _statusField = nullptr;
    AppSelectField<std::string>* _partnerField = nullptr;
    QLineEdit* _requiredBy = nullptr;
    QLineEdit* _expectedArrival = nullptr;
    AppSelectField<std::string>* _sortField = nullptr;
    QLabel* _dateError = nullptr;
    QProgressBar* _progress = nullptr;
    QWidget* _errorRow = nullptr;
    QLabel* _errorLabel = nullptr;
    QPushButton* _retry = nullptr;
    QVBoxLayout* _listArea = nullptr;
    SmallDataTable* _table = nullptr;
    QPointer<IllSettingsPanel> _settingsPanel;
    DataPagination* _pagination = nullptr;
};

}  // namespace shelvora
