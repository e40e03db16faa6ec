#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/app_notification_style.h"
#include "core/widgets/ui_timer.h"
#include "features/acquisition_manager/data/acquisition_repository.h"
#include "features/acquisition_manager/domain/acquisition_item.h"

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class DocumentPrinter;
class DataPagination;
class WorkspaceSectionTabs;

// The repository calls of one configuration scope; calls run off the UI thread.
struct AcquisitionPageCalls {
    std::function<AcquisitionPage(const std::string& resource, long long page, long long perPage,
                                  const std::string& search)>
        list;
    std::function<AcquisitionItem(const std::string& resource, const std::string& id)> get;
    std::function<AcquisitionItem()> settings;
    std::function<AcquisitionItem(const std::string& resource, const std::string& action,
                                  const nlohmann::ordered_json& payload, const std::optional<std::string>& id,
                                  const std::string& idempotencyKey, std::optional<long long> version)>
        mutate;
    // What a received line may be catalogued into, and the catalogue record copies are added to.
    std::function<AcquisitionCatalogContext()> catalogContext;
    std::function<nlohmann::ordered_json(const std::string& libraryCatalogId)> exactCatalog;
};

// What the editor reports after a successful command.
struct AcquisitionEditorOutcome {
    bool budgetWarning = false;
};

// What the acquisition manager page reaches outside itself.
struct AcquisitionPageServices {
    // Mode, organization, library, actor and the acquisition permission answers joined by "|".
    std::function<std::string()> scopeKey;
    std::function<bool(const std::string& key)> can;
    std::function<std::string()> libraryId;
    std::function<std::string()> datePattern;
    std::function<std::string()> timePattern;
    std::function<std::string()> timezone;
    // Calls bound to a repository made for the scope current now.
    std::function<AcquisitionPageCalls()> repository;
    // Calls `changed` on the UI thread after every settings change while `owner` lives.
    std::function<void(QObject* owner, std::function<void()> changed)> watchSettings;
    std::function<QWidget*(QWidget* parent, std::function<void()> onLibraryChanged)> makeHeader;
    std::function<void()> onBack;
    std::function<void()> openReports;
    std::function<bool(QWidget* parent, const QString& title, const QString& message)> confirmDelete;
    // Shows the editor for the tab, action and record; answers an outcome after a successful
    // command, none when closed without one. `isCurrent` answers whether the page's scope still holds.
    std::function<std::optional<AcquisitionEditorOutcome>(
        QWidget* parent, const AcquisitionPageCalls& calls, const std::string& resource, const std::string& action,
        const std::optional<AcquisitionItem>& record, std::function<bool()> isCurrent)>
        openEditor;
    // Prints a financial document with the page's labels; a failure to print reaches `failed` with
    // its text for the log (after the document was laid out on a worker).
    std::function<void(QWidget* parent, const nlohmann::ordered_json& document, const std::string& datePattern,
                       const std::map<std::string, std::string>& labels,
                       std::function<void(const std::string& cause)> failed)>
        printDocument;
    std::function<std::string()> newIdempotencyKey;

    // `printer` unset: the system's print dialog over the page.
    static AcquisitionPageServices forAppConfig(AppConfig& config, std::function<void()> onBack,
                                                std::function<void()> openReports,
                                                std::shared_ptr<DocumentPrinter> printer = nullptr);
};

// The staff workspace for acquisitions: eight tabs of paged, searchable records of the active
// library (settings as a card), a "Reports" entry, and row actions chosen by tab, status and
// the user's keys. Only the newest load of the current scope is shown.
class AcquisitionManagerPage : public QWidget {
    Q_OBJECT
public:
    AcquisitionManagerPage(AcquisitionPageServices services, std::string resource, QWidget* parent = nullptr);
    ~AcquisitionManagerPage() override;

    void load();
    void selectTab(const QString& tab);
    void setSearchText(const QString& text);
    void submitSearch();
    void goToPage(int pageIndex);
    void setPageSize(int size);
    // A row action by its action word ("view", "update", "delete", "print", workflow words).
    void runAction(const std::string& action, const std::optional<AcquisitionItem>& row);
    void openEditor(const std::string& action, const std::optional<AcquisitionItem>& row);
    // Whether records can be opened in an editor here; without one, only delete and print are offered.
    bool offersEditor() const;
    bool offersAction(const std::string& action) const;
    void deleteVendor(const AcquisitionItem& row);
    void printFinancialDocument(const AcquisitionItem& row);

    const std::string& resource() const { return _resource; }
    const std::vector<AcquisitionItem>& rows() const { return _rows; }
    long long total() const { return _total; }
    int page() const { return _page; }
    int pageSize() const { return _pageSize; }
    bool isLoading() const { return _loading; }
    bool isBusy() const { return _busy; }
    QString errorText() const { return _errorText; }
    QLineEdit* searchField() const { return _search; }
    QWidget* filters() const { return _filters; }
    QLabel* countPill() const { return _count; }
    QPushButton* addButton() const { return _add; }
    QPushButton* refreshButton() const { return _refresh; }
    QLabel* messageLabel() const { return _message; }
    DataPagination* pagination() const { return _pagination; }
    WorkspaceSectionTabs* tabs() const { return _tabs; }
    QWidget* content() const { return _content; }
    // The row's menu labels as shown.
    std::vector<QString> actionLabels(const AcquisitionItem& row) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void scopeChanged();
    bool isCurrent(int generation) const;
    void setBusy(bool busy);
    void render();
    void retranslate();
    QWidget* buildTable();
    QWidget* buildSettingsCard();
    QWidget* rowMenu(const AcquisitionItem& row);
    std::vector<QString> cells(const AcquisitionItem& row) const;
    void notify(const QString& message, AppNotificationType type);

    AcquisitionPageServices _services;
    AcquisitionPageCalls _calls;
    std::string _resource;
    std::optional<std::string> _scopeKey;
    int _scopeGeneration = 0;
    int _loadSequence = 0;
    int _page = 1;
    int _pageSize = 25;
    long long _total = 0;
    bool _loading = false;
    bool _busy = false;
    bool _alive = true;
    QString _errorText;
    std::vector<AcquisitionItem> _rows;
    // Grows whenever _rows is replaced; with what else the content shows it names the content
    // built last, so a render that changes none of it (the start of a load) keeps the table.
    int _rowsRevision = 0;
    std::optional<std::string> _contentKey;
    UiTimer _searchDelay;

    QLabel* _title = nullptr;
    QLabel* _count = nullptr;
    QLabel* _spinner = nullptr;
    QPushButton* _refresh = nullptr;
    QPushButton* _add = nullptr;
    QLabel* _message = nullptr;
    QFrame* _filters = nullptr;
    WorkspaceSectionTabs* _tabs = nullptr;
    QLineEdit* _search = nullptr;
    QProgressBar* _progress = nullptr;
    QFrame* _errorBanner = nullptr;
    QLabel* _errorLabel = nullptr;
    QPushButton* _retry = nullptr;
    QVBoxLayout* _contentArea = nullptr;
    QWidget* _content = nullptr;
    DataPagination* _pagination = nullptr;
};

}  // namespace shelvora
