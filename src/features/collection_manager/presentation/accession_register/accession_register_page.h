#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Accession register (features/collection_manager/presentation/accession_register):
// AccessionRegisterPage reaches the register query, gaps, duplicates, timeline, category options
// and the condition report through AccessionRegisterServices (built on the collections page's
// services). Its Qt-free rules are in domain: the request (AccessionRegisterQuery), the selection
// across pages (AccessionRegisterSelection: ticked ids, or all matching less exclusions), the
// export (rows of a selection read 100 at a time, columns and payload) and the gap inputs. Exports
// go through the shared report export contract: core/reports builds CSV (BOM, every cell quoted,
// CR LF, formula starts guarded) and XLSX (inline text cells) from a payload map;
// core/printing/report_table draws the same table as PDF. Files are written on a worker.

#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"
#include "core/widgets/async_task.h"
#include "core/widgets/list_page_parts.h"
#include "features/collection_manager/domain/accession_register_query.h"
#include "features/collection_manager/domain/accession_register_selection.h"
#include "features/collection_manager/presentation/accession_register/accession_register_services.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace shelvora {

class AccessionRegisterTable;
template <typename T>
class AppSelectField;
using AccessionSelect = AppSelectField<std::string>;
class CategoryFilterField;
class ContextualBulkActionOverlay;
class DataPagination;
struct AccessionRegisterTexts;

// The accession register: one page of copies by accession number, read from the register query
// with search, smart lists, filters and sort; a selection that spans pages; and the register's
// tools (gap finder, duplicates, Accession 360, copy information, export, condition reports).
// Every service call runs off the UI thread and only the newest page load is shown.
class AccessionRegisterPage : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    static constexpr int kFeedbackMs = 12000;

    explicit AccessionRegisterPage(AccessionRegisterServices services, QWidget* parent = nullptr);
    ~AccessionRegisterPage() override;

    // Loading.
    void loadRows();
    void loadLibraries();
    void refresh();
    // The mode, organization or active library may have changed.
    void scopeChanged();
    std::string effectiveLibraryId() const;

    // Search, smart lists, filters, sort and pages.
    void applySearch();
    void setSearchField(const std::string& key);
    void setSearchMatch(const std::string& key);
    void chooseSmartList(const std::string& key);
    void clearSmartList();
    void toggleSmartLists();
    void toggleFilters();
    // One filter of the panel: "libraryId", "materialType", "status", "shelfLocation", "vendor",
    // "accessionPrefix" (text) or "includeBlank" ("true"/"false").
    void changeFilter(const std::string& name, const std::string& value);
    void setCategoryFilter(const std::string& value);
    void clearFilters();
    void toggleSort(const std::string& key);
    void goToPage(int page);
    void setPageSize(int size);

    // Selection.
    void tickRow(const Json& row, bool ticked);
    void tickAll(bool ticked);
    void clearSelection();
    std::int64_t selectedCount() const;

    // Tools.
    void openGaps();
    void openDuplicates();
    void openTimeline(const Json& row);
    void openDetail(const Json& row);
    void copyAccession(const Json& row);
    void exportRows(const std::string& format, bool selectionOnly);
    void reportLibraryCondition(const Json& row, const std::string& condition);
    // Whether the row actions offer the condition reports ("collections.update").
    bool canReportCondition() const;

    void showFeedback(const QString& message, bool error = false);
    void closeFeedback();

    // State as shown.
    const Json& rows() const { return _rows; }
    std::int64_t total() const { return _load.total; }
    const AccessionRegisterQuery& query() const { return _query; }
    const AccessionRegisterSelection& selection() const { return _selection; }
    const std::vector<Library>& libraries() const { return _libraries; }
    bool loading() const { return _load.loading; }
    bool exporting() const { return _load.exporting; }
    bool refreshing() const { return _load.refreshing; }
    bool smartListsShown() const { return _showSmartLists; }
    bool filtersShown() const { return _showFilters; }
    int pageIndex() const { return _pageIndex; }
    int pageSize() const { return _pageSize; }
    std::optional<std::int64_t> loadTimeMs() const { return _load.loadTimeMs; }
    const std::optional<QString>& feedbackMessage() const { return _feedbackMessage; }
    bool feedbackIsError() const { return _feedbackIsError; }
    const QTimer& feedbackTimer() const { return _feedbackTimer; }

    // Parts (tests reach in).
    QLineEdit* searchBox() const { return _controls.searchBox; }
    AccessionRegisterTable* table() const { return _table; }
    DataPagination* pagination() const { return _controls.pagination; }
    QPushButton* exportButton() const { return _controls.exportButton; }
    QPushButton* smartListButton() const { return _smartListButton; }
    QPushButton* filtersButton() const { return _controls.filtersButton; }
    QLabel* countPill() const { return _controls.totalPill; }
    QLabel* selectionLabel() const { return _selectionBar.label; }
    QWidget* emptyBox() const { return _emptyBox; }

signals:
    // The rows, flags or banner changed (tests wait on it).
    void stateChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildLayout();
    QWidget* buildHeader();
    QWidget* buildSearchCard();
    QWidget* buildSmartListPanel();
    QWidget* buildFilterPanel();
    QWidget* buildSelectionBar();
    void retranslate();
    void rebuild();
    void rebuildFilterOptions();
    // After a change of what is asked: back to page 0, optionally no selection, and a load.
    void requestChanged(bool clearsSelection);
    // Loads rows; `done(succeeded)` runs on the UI thread after the newest load ended.
    void loadRowsThen(std::function<void(bool)> done);
    const AccessionRegisterTexts& texts() const;
    // Writes the export to `path` on a worker and reports the outcome.
    void writeExport(Json rows, const std::string& format, const std::string& path);
    void finishExport();

    AccessionRegisterServices _services;
    AccessionRegisterQuery _query;
    AccessionRegisterSelection _selection;
    RequestSequence _loads;
    RequestSequence _libraryLoads;
    Json _rows = Json::array();
    std::vector<Library> _libraries;
    ListPageLoad _load;
    ListPageControls _controls;
    ListSelectionBar _selectionBar;
    int _pageIndex = 0;
    int _pageSize = 25;
    bool _ready = false;
    bool _showSmartLists = false;
    bool _showFilters = false;
    std::optional<std::string> _scopeKey;
    std::optional<QString> _feedbackMessage;
    bool _feedbackIsError = false;
    QTimer _feedbackTimer;

    QWidget* _topBar = nullptr;
    ContextualBulkActionOverlay* _overlay = nullptr;
    QLabel* _spinner = nullptr;
    QPushButton* _gapButton = nullptr;
    QPushButton* _duplicatesButton = nullptr;
    AccessionSelect* _searchFieldBox = nullptr;
    AccessionSelect* _matchBox = nullptr;
    QPushButton* _smartListButton = nullptr;
    QFrame* _smartPanel = nullptr;
    QLabel* _smartPanelLabel = nullptr;
    std::vector<QPushButton*> _smartChips;
    QPushButton* _clearSmartButton = nullptr;
    QPushButton* _smartDoneButton = nullptr;
    QLabel* _filterTitle = nullptr;
    QLabel* _filterPill = nullptr;
    QPushButton* _filterCloseButton = nullptr;
    AccessionSelect* _libraryBox = nullptr;
    AccessionSelect* _materialTypeBox = nullptr;
    AccessionSelect* _statusBox = nullptr;
    AccessionSelect* _shelfBox = nullptr;
    AccessionSelect* _vendorBox = nullptr;
    AccessionSelect* _prefixBox = nullptr;
    QCheckBox* _includeBlankBox = nullptr;
    CategoryFilterField* _categoryField = nullptr;
    QFrame* _banner = nullptr;
    QLabel* _bannerText = nullptr;
    AccessionRegisterTable* _table = nullptr;
    QWidget* _emptyBox = nullptr;
    QLabel* _emptyText = nullptr;
    bool _filling = false;
};

}  // namespace shelvora
