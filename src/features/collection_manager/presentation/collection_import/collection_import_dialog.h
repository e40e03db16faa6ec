#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Collection import screens (features/collection_manager/presentation/collection_import): the
// collections page's "Import" (shown with "collections.import", opened through
// CollectionsPageServices::openImport) shows CollectionImportDialog; reading, ZIP staging,
// validation and fixes run on workers and each result replaces the dialog's state in one change.
// The Qt-free parts are in domain: collection_import_progress (the value and what its panel
// shows), collection_import_preview (filter, search, pages, issues export with formula guard, row
// fixes in groups of 75) and collection_import_run (the resumable run over the repository's job
// calls, readable errors, failure summary, stage log lines), which the page runs whole on a worker
// (collections_page_import.cpp). File dialogs and the browser sit behind CollectionImportFiles (a
// fake in tests); tests/tools/collection_import_gallery shows the dialogs for screenshots.

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_import_preview.h"
#include "features/collection_manager/domain/collection_import_progress.h"
#include "features/collection_manager/domain/collection_import_validation.h"
#include "features/collection_manager/presentation/collection_import/collection_import_files.h"
#include "features/collection_manager/presentation/collection_import/collection_import_request.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QHBoxLayout;
class QVBoxLayout;
class QScrollArea;
class QToolButton;
class QListWidget;

namespace shelvora {

template <typename T>
class AppSelectField;
class CollectionImportFixDialog;
class CollectionImportProgressPanel;
struct CollectionImportScreenTexts;

// Where the dialog runs: its platform files, the mode and the clocks (tests inject them).
struct CollectionImportDialogEnvironment {
    std::shared_ptr<CollectionImportFiles> files;
    bool cloudMode = false;
    // Where cover images of a ZIP are staged in local mode.
    std::string localDataDirectory;
    // The guide site's address of the import guide.
    std::string guideUrl;
    // Milliseconds of a steady clock (none: the real one) for the run's elapsed time.
    std::function<long long()> nowMilliseconds;
    // Today as "yyyy-MM-dd" (none: the local date).
    std::function<std::string()> today;
    // Shows the issue fix dialog and answers "next", "previous" or none (none: exec()).
    std::function<std::optional<std::string>(CollectionImportFixDialog& dialog)> presentFixDialog;
};

// The modal dialog in which staff bring catalogue records and their copies in from a file: pick a
// material type, the import file and optional ZIPs, validate, study and fix the rows, then import
// them through the page's runner with live progress. Reading, inspecting, validating and fixing
// run on workers; every result is applied on the UI thread in one change.
class CollectionImportDialog : public QDialog {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    using PreviewRows = std::vector<CollectionImportPreviewRow>;

    CollectionImportDialog(CollectionImportRequest request, CollectionImportDialogEnvironment environment,
                           QWidget* parent = nullptr);
    ~CollectionImportDialog() override;

    // Operations behind the controls.
    void setMaterialTypeKey(const std::string& key);
    void pickSpreadsheet();
    void pickZip(bool digital, bool optionalPrompt = false, std::function<void()> then = {});
    void downloadTemplate();
    void openImportGuide();
    void exportIssues();
    void validate(std::function<void()> then = {});
    void importValidRows();
    void showRowIssues(long long rowNumber);
    void setSearchQuery(const std::string& query);
    void setRowFilter(const std::string& filter);
    void setPage(int page);
    // Closes with the completed flag (header close, Cancel/Close) unless busy.
    void closeDialog();

    // Applies a fix to the rows (the fix dialog's operation); `done` gets the rebuilt row.
    void applyRowFix(const CollectionImportPreviewRow& row, const CollectionImportFix& fix,
                     std::function<void(const CollectionImportProgress&)> onProgress,
                     std::function<void(std::optional<CollectionImportPreviewRow>)> done);

    // State.
    const std::string& materialTypeKey() const { return _materialTypeKey; }
    const PreviewRows& previewRows() const { return *_previewRows; }
    const Json& previewSummary() const { return _previewSummary; }
    const CollectionImportRows& parsedRows() const { return *_parsedRows; }
    const std::optional<std::string>& spreadsheetName() const { return _spreadsheetName; }
    const std::optional<std::string>& coverZipName() const { return _coverZipName; }
    const std::optional<std::string>& digitalZipName() const { return _digitalZipName; }
    const std::vector<std::string>& coverImageNames() const { return _coverImageNames; }
    bool busy() const { return _busy; }
    bool completed() const { return _completed; }
    bool needsRevalidation() const { return _needsRevalidation; }
    const std::optional<std::string>& errorMessage() const { return _errorMessage; }
    const std::optional<std::string>& infoMessage() const { return _infoMessage; }
    const std::optional<CollectionImportProgress>& progress() const { return _progress; }
    const std::optional<std::string>& activePicker() const { return _activePicker; }
    bool supportsDigitalZip() const;
    bool allRowsReadyToImport() const;
    CollectionImportPreviewPage currentPage() const;
    // The footer's status line.
    QString statusText() const;

    // Widgets (tests and screenshots).
    QPushButton* primaryButton() const { return _primary; }
    QPushButton* secondaryButton() const { return _secondary; }
    QPushButton* validateButton() const { return _validateButton; }
    QPushButton* exportButton() const { return _exportButton; }
    QPushButton* spreadsheetTile() const { return _spreadsheetTile; }
    QPushButton* coverTile() const { return _coverTile; }
    QPushButton* digitalTile() const { return _digitalTile; }
    QTableWidget* table() const { return _table; }
    QLabel* pageBarText() const { return _pageBarText; }
    QLineEdit* searchField() const { return _search; }
    CollectionImportProgressPanel* progressPanel() const { return _progressPanel; }
    // The status button of a shown row, or null.
    QPushButton* statusButton(long long rowNumber) const;
    bool planExpanded() const;
    void setPlanExpanded(bool expanded);

signals:
    // The view state changed (tests wait on it).
    void stateChanged();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void refresh();
    void refreshTable(const CollectionImportPreviewPage& page);
    void fillTableRow(int tableRow, const CollectionImportPreviewRow& row, bool issn);
    void refreshPageBar(const CollectionImportPreviewPage& page);
    void refreshPlan();
    void retranslate();
    void fitToWindow();
    const CollectionImportScreenTexts& texts() const;
    CollectionMaterialTypePreset selectedMaterialType() const;
    CollectionImportValidationInputs validationInputs() const;
    void setError(const std::string& message);
    void finishFileStep();
    // The picker (one at a time); none when cancelled, another is open or the dialog closed.
    std::optional<CollectionImportPickedFile> pickImportFile(const std::vector<std::string>& extensions,
                                                             const std::string& kind, bool withData);
    void afterSpreadsheetRead(CollectionImportPickedFile file, std::shared_ptr<const CollectionImportRows> rows, bool covers,
                              bool digital);
    void startElapsedTimer();
    long long stopElapsedTimer();
    long long nowMs() const;
    void navigateIssues(long long rowNumber);
    void setPreviewRows(PreviewRows rows);
    // Lets go of rows no longer shown (the last holder of `rows`).
    void releaseRows(std::shared_ptr<const PreviewRows> rows);

    CollectionImportRequest _request;
    CollectionImportDialogEnvironment _environment;
    bool _closed = false;

    std::string _materialTypeKey;
    std::optional<std::string> _spreadsheetName;
    std::optional<std::string> _spreadsheetBytes;
    long long _spreadsheetSize = 0;
    // The rows as read, kept compact (see CollectionImportRows); shared with a validation running.
    std::shared_ptr<const CollectionImportRows> _parsedRows = std::make_shared<const CollectionImportRows>();
    std::optional<std::string> _coverZipName;
    std::vector<std::string> _coverImageNames;
    std::map<std::string, Json> _coverImageReferences;
    std::optional<std::string> _digitalZipName;
    std::vector<std::string> _digitalFileNames;
    // Shared read-only with background work; changed in place only while nothing else holds it.
    std::shared_ptr<PreviewRows> _previewRows;
    // The state of each of those rows, kept with them.
    CollectionImportRowStates _rowStates;
    Json _previewSummary = Json::object();
    // The summary and accessions of the rows, kept up to date by each fix; a fix in progress holds
    // it, and a fix without one builds it from the rows.
    std::shared_ptr<CollectionImportPreviewIndex> _previewIndex;
    // The validator that checked the rows: the run makes their payloads through it.
    std::shared_ptr<const CollectionImportValidator> _rowsValidator;
    unsigned long long _previewGeneration = 0;  // moves on whenever the rows are replaced
    std::string _searchQuery;
    std::string _rowFilter = "all";
    int _page = 0;
    bool _busy = false;
    std::optional<std::string> _activePicker;
    bool _completed = false;
    bool _needsRevalidation = false;
    std::optional<std::string> _errorMessage;
    std::optional<std::string> _infoMessage;
    std::string _busyText;
    std::optional<CollectionImportProgress> _progress;
    std::optional<long long> _importStartedAt;
    QTimer _elapsedTimer;

    QLabel* _title = nullptr;
    QLabel* _subtitle = nullptr;
    QPushButton* _guideButton = nullptr;
    QPushButton* _templateButton = nullptr;
    QPushButton* _closeButton = nullptr;
    QLabel* _typeLabel = nullptr;
    AppSelectField<std::string>* _typeSelect = nullptr;
    QPushButton* _spreadsheetTile = nullptr;
    QPushButton* _coverTile = nullptr;
    QPushButton* _digitalTile = nullptr;
    QLabel* _statRows = nullptr;
    QLabel* _statReady = nullptr;
    QLabel* _statAttention = nullptr;
    QLineEdit* _search = nullptr;
    AppSelectField<std::string>* _filterSelect = nullptr;
    QPushButton* _validateButton = nullptr;
    QPushButton* _exportButton = nullptr;
    QWidget* _plan = nullptr;
    QToolButton* _planToggle = nullptr;
    QLabel* _planSubtitle = nullptr;
    QWidget* _planBody = nullptr;
    QLabel* _planModes = nullptr;
    QLabel* _mappingsHeading = nullptr;
    QListWidget* _mappings = nullptr;
    QLabel* _previewHint = nullptr;
    QTableWidget* _table = nullptr;
    // What the table shows: the positions of its rows (while `_tableShown`) and those of them a
    // fix has changed since.
    bool _tableShown = false;
    bool _tableShowsIssn = false;
    std::vector<std::size_t> _tableRows;
    std::set<std::size_t> _tableRowsChanged;
    QWidget* _pageBar = nullptr;
    QLabel* _pageBarText = nullptr;
    QPushButton* _previousPage = nullptr;
    QPushButton* _nextPage = nullptr;
    QHBoxLayout* _pageButtons = nullptr;
    static constexpr int kPageStripButtons = 21;
    std::vector<QPushButton*> _pageStrip;
    QProgressBar* _busyBar = nullptr;
    CollectionImportProgressPanel* _progressPanel = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _secondary = nullptr;
    QPushButton* _primary = nullptr;
};

// The dialog of the application: Qt file dialogs, the browser, the configured mode and folders.
CollectionImportDialogEnvironment defaultCollectionImportEnvironment(bool cloudMode);

}  // namespace shelvora
