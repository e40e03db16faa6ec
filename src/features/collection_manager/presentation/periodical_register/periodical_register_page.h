#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"
#include "core/widgets/list_page_parts.h"
#include "core/widgets/table_action_menu.h"
#include "features/collection_manager/domain/periodical_register_rules.h"
#include "features/collection_manager/presentation/periodical_register/periodical_register_services.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace shelvora {

template <typename T>
class AppSelectField;
using PeriodicalRegisterSelect = AppSelectField<std::string>;
class ContextualBulkActionOverlay;
class DataPagination;
struct CollectionCopyBatchOptions;
class PeriodicalRegisterTable;
struct PeriodicalRegisterTexts;

// The periodical register: every received issue with its accession numbers, one page at a time,
// searched, filtered by library, sorted and selected; per-issue views (details, history, copies,
// audit history), edits, condition reports and deletion; and the export of the loaded page or
// the selection. Every service call runs off the UI thread and only the newest load changes the page.
class PeriodicalRegisterPage : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    explicit PeriodicalRegisterPage(PeriodicalRegisterServices services, QWidget* parent = nullptr);
    ~PeriodicalRegisterPage() override;

    // Loading.
    void load(bool refresh = false);
    void loadLibraries();
    void refresh();
    // The mode, organization or active library may have changed.
    void dependenciesChanged();

    // Search, filter, sort and pages.
    void applySearch();
    void setSearchField(const std::string& key);
    void setSearchMatch(const std::string& key);
    void setLibraryFilter(const std::string& libraryId);
    void toggleFilters();
    void sort(const std::string& key);
    void goToPage(int page);
    void setPageSize(int size);

    // Selection.
    void tickRow(const Json& row, bool ticked);
    void tickAll(bool ticked);
    void clearSelection();

    // Per-issue views and the export.
    void showDetails(const Json& row);
    void openTimeline(const Json& row);
    void showIssueCopies(const Json& row);
    void copyAccessions(const Json& row);
    void openAuditLog(const Json& row);
    void exportRows(const std::string& format = "csv");

    // Per-issue actions.
    TableActionItems rowActions(const Json& row);
    void editIssue(const Json& row);
    void deleteIssue(const Json& row);
    void reportIssueCondition(const Json& row, const std::string& condition);

    void showFeedback(const QString& message, bool error = false);

    // State as shown.
    const Json& rows() const { return _rows; }
    long long total() const { return _load.total; }
    const periodical_register::RegisterRequest& request() const { return _request; }
    const periodical_register::RegisterSelection& selection() const { return _selection; }
    const std::vector<Library>& libraries() const { return _libraries; }
    bool loading() const { return _load.loading; }
    bool refreshing() const { return _load.refreshing; }
    bool exporting() const { return _load.exporting; }
    bool filtersShown() const { return _showFilters; }
    const std::optional<QString>& error() const { return _error; }
    std::optional<std::int64_t> loadTimeMs() const { return _load.loadTimeMs; }
    bool showAccessions() const;
    const std::optional<QString>& lastFeedback() const { return _lastFeedback; }
    bool lastFeedbackIsError() const { return _lastFeedbackError; }

    // Parts (tests reach in).
    QLineEdit* searchBox() const { return _controls.searchBox; }
    QPushButton* searchButton() const { return _controls.searchButton; }
    PeriodicalRegisterSelect* searchFieldBox() const { return _searchFieldBox; }
    PeriodicalRegisterSelect* matchBox() const { return _matchBox; }
    PeriodicalRegisterSelect* libraryBox() const { return _libraryBox; }
    QPushButton* filtersButton() const { return _controls.filtersButton; }
    QPushButton* refreshButton() const { return _controls.refreshButton; }
    QPushButton* exportButton() const { return _controls.exportButton; }
    const std::vector<QPushButton*>& selectionButtons() const { return _selectionBar.buttons; }
    PeriodicalRegisterTable* table() const { return _table; }
    DataPagination* pagination() const { return _controls.pagination; }
    QWidget* emptyCard() const { return _emptyCard; }
    QWidget* errorCard() const { return _errorCard; }
    QLabel* totalPill() const { return _controls.totalPill; }
    QLabel* loadTimePill() const { return _controls.loadTimePill; }

signals:
    // The rows, flags or feedback changed (tests wait on it).
    void stateChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildLayout();
    QWidget* buildHeader();
    QWidget* buildSearchCard();
    QWidget* buildSelectionBar();
    void retranslate();
    void rebuild();
    // A new request: back to page 0 and a load.
    void requestChanged();
    void loadThen(bool refresh, std::function<void(bool succeeded)> done);
    const PeriodicalRegisterTexts& texts() const;
    std::string datePattern() const;
    // The organization's today, where the edit dialog's date pickers start.
    QDate organizationToday() const;
    bool can(std::string_view key) const;
    // Runs a copy batch of the issue's copies off the UI thread for a dialog.
    void runIssueBatch(QObject* dialog, const Json& row, const std::string& action,
                       const CollectionCopyBatchOptions& options, const std::string& logText,
                       std::function<void(Json)> done, std::function<void(const QString&)> failed);
    void writeExport(Json payload, const std::string& format, std::size_t count);
    void finishExport();

    PeriodicalRegisterServices _services;
    periodical_register::RegisterRequest _request;
    periodical_register::RegisterSelection _selection;
    periodical_register::LoadGeneration _loads;
    Json _rows = Json::array();
    std::vector<Library> _libraries;
    ListPageLoad _load{.loading = true};
    ListPageControls _controls;
    ListSelectionBar _selectionBar;
    bool _ready = false;
    bool _showFilters = false;
    std::optional<QString> _error;
    std::optional<std::string> _dependencyKey;
    std::optional<QString> _lastFeedback;
    bool _lastFeedbackError = false;

    QWidget* _topBar = nullptr;
    ContextualBulkActionOverlay* _overlay = nullptr;
    QWidget* _spinner = nullptr;
    PeriodicalRegisterSelect* _searchFieldBox = nullptr;
    PeriodicalRegisterSelect* _matchBox = nullptr;
    PeriodicalRegisterSelect* _libraryBox = nullptr;
    QWidget* _errorCard = nullptr;
    QLabel* _errorText = nullptr;
    QPushButton* _retryButton = nullptr;
    QWidget* _bodySpinner = nullptr;
    QWidget* _emptyCard = nullptr;
    QLabel* _emptyText = nullptr;
    PeriodicalRegisterTable* _table = nullptr;
    bool _filling = false;
};

}  // namespace shelvora
