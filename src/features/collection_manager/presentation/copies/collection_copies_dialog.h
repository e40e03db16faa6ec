#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Copies dialog (presentation/copies): CollectionCopiesDialog reaches the store only through its
// opener's callbacks (CollectionCopiesCallbacks), each run off the UI thread. Its Qt-free state is
// CollectionCopiesDialogRows (hydration, fingerprint with the baseline's cached, filters, new
// rows, checks, save requests; collection_copies_dialog_accession.cpp numbers added rows
// provisionally), collection_copy_deletion and periodical_issue_groups (issue groups, scopes,
// orders, counts, archive and restore values). Accession previews run under one RequestSequence
// that every save and "Cancel" invalidates; the settings shortcut saves the organization mode and
// the checked copy table through saveAccessionSettingsWithCompensation. Archiving keeps a copy's
// status under "statusBeforeArchive" so restoring gives it back. tests/tools/copies_dialog_gallery
// shows it for screenshots.

#include <QDialog>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/async_task.h"
#include "features/collection_manager/domain/collection_accession_mode_state.h"
#include "features/collection_manager/domain/collection_copies_callbacks.h"
#include "features/collection_manager/domain/collection_copy_deletion.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/copy_row_helpers.h"
#include "features/collection_manager/domain/periodical_issue_groups.h"
#include "features/collection_manager/domain/session_collection_row.h"
#include "core/widgets/app_select_field.h"
#include "features/collection_manager/presentation/copy_rows/accession_settings_dialog.h"
#include "features/collection_manager/presentation/copy_rows/compact_copy_field.h"

class QLabel;
class QVBoxLayout;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace shelvora {

class AccessionModeWatcher;
class CollectionAccessionSettingsRepository;
class CollectionCopiesDialogRows;
class CopyInformationTable;
class CopyRowsTable;
class PeriodicalIssueControls;
class PeriodicalIssueGroupsTable;
class PeriodicalScopeEmptyState;
class PeriodicalIssueLocationDialog;

// The "Copy Information" dialog of one catalogue record: its copies in a table, edit mode, added
// copies, saving, and the deletion of ticked copies. It reaches the store only through the
// opener's callbacks, each run off the UI thread; closing answers the last saved record.
class CollectionCopiesDialog : public QDialog {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    using Callbacks = CollectionCopiesCallbacks;

    struct Options {
        SessionCollectionRow row;
        std::vector<CollectionMaterialTypePreset> materialTypes;
        std::vector<CopyLibraryOption> libraries;
        std::string globalAccessionMode = "manual";
        std::int64_t globalAccessionRevision = 0;
        // Every organization accession mode saved while the dialog is open (none: the mode
        // stays as opened).
        std::shared_ptr<CollectionAccessionSettingsRepository> accessionModes;
        // The staff member holds "organization.update": the settings dialog may change the mode.
        bool canManageAccessionSettings = false;
        // The user's date pattern for date cells.
        std::string dateFormat = "d/m/Y";
        bool handoffMode = false;
        bool canDeleteCopies = false;
        // Periodicals: the periodical is due today, so the latest issue no longer counts as current.
        bool periodicalDueToday = false;
        // Periodicals: records an issue's arrival (the periodicals page closes the dialog for it).
        std::function<void()> onRecordArrival;
        CopyCellContext context;
        Callbacks callbacks;
    };

    explicit CollectionCopiesDialog(Options options, QWidget* parent = nullptr);
    ~CollectionCopiesDialog() override;

    // The record as the last successful save left it; none when nothing was saved.
    std::optional<SessionCollectionRow> savedRow() const;

    const CollectionCopiesDialogRows& rows() const { return *_rows; }
    bool editing() const { return _editing; }
    bool busy() const { return _saving || _loading || _loadFailed || _deleting; }
    QString errorMessage() const;
    QString successMessage() const;
    const std::set<std::size_t>& selectedRowIndexes() const { return _selected; }

    // The handlers of the footer and toolbar (public for the tests, which press them directly too).
    void startEditing();
    void addCopies();
    void save();
    void cancelOrClose();
    void requestSelectedCopyDeletion();
    void setRowSelected(std::size_t index, bool selected);
    void changeCell(std::size_t index, const std::string& key, const Json& value);
    void setAllRowsSelected(const std::vector<std::size_t>& indexes, bool selected);
    // A new organization accession mode: the record's settings follow it and the added rows are
    // numbered again.
    void applyAccessionModeState(const CollectionAccessionModeState& state);
    // The accession column's shortcut: the numbering settings of the record (not while busy).
    void openAccessionSettings();
    AccessionSettingsDialog* accessionSettingsDialog() const;

    // The issue mode of a periodical.
    bool periodicalMode() const;
    void choosePeriodicalScope(const std::string& scope);
    void choosePeriodicalView(const std::string& view);
    void choosePeriodicalSort(const std::string& sort);
    void selectIssueGroup(const std::string& key);
    void tickIssueGroup(const std::string& key, bool ticked);
    // The issue groups of the scope as shown (after search, filter, scope and order).
    const std::vector<periodicals::PeriodicalIssueGroup>& shownIssueGroups() const { return _shownGroups; }
    const std::set<std::string>& tickedIssueKeys() const { return _selectedIssueKeys; }
    const std::string& periodicalScope() const { return _periodicalScope; }
    const std::string& periodicalView() const { return _periodicalView; }
    std::array<std::int64_t, 4> periodicalCounts() const { return _periodicalCounts; }
    void archiveSelectedPastIssues();
    void restoreSelectedArchivedIssues();
    PeriodicalIssueLocationDialog* issueLocationDialog() const;
    PeriodicalIssueControls* issueControls() const { return _issueControls; }
    PeriodicalIssueGroupsTable* issueTable() const { return _issueTable; }
    PeriodicalScopeEmptyState* issueEmptyState() const { return _issueEmpty; }
    std::int64_t accessionRevision() const { return _accessionRevision; }

    CopyInformationTable* viewTable() const { return _viewTable; }
    CopyRowsTable* editTable() const { return _editTable; }
    QLineEdit* searchField() const { return _search; }
    AppSelectField<QString>* statusFilter() const { return _status; }
    // The status filter's choice ("all" or one status).
    void chooseStatus(const QString& status);
    // The toolbar stands in one row from 720 wide, else the status select goes under the search.
    bool toolbarStacked() const { return _toolbarStacked; }

signals:
    // A save finished (true) or was refused (false); the tests wait on it.
    void saveFinished(bool saved);
    void loadFinished();
    // An accession preview answered (applied or not); the tests wait on it.
    void accessionPreviewFinished();

private:
    struct SaveArguments {
        std::optional<CollectionCopyDeletionRequest> deletion;
        std::optional<Json> rowsToSave;
        std::string successMessage;
        std::function<void(bool)> done;
    };

    void buildUi();
    QWidget* buildHeader();
    void arrangeToolbar(int width);
    void loadCopies();
    void saveRows(SaveArguments arguments);
    void finishSave(bool saved, const std::function<void(bool)>& done);
    void confirmDeletion(const CopyDeletionPlan& plan);
    void refreshPendingAccessionPreview(const std::optional<Json>& defaults);
    void buildPeriodicalParts(QVBoxLayout* layout);
    void refreshPeriodical();
    void refreshPeriodicalFooter();
    const periodicals::PeriodicalIssueGroup* targetIssueGroup() const;
    void appendCopyForIssue(const periodicals::PeriodicalIssueGroup& group);
    void editCopiesForIssue(const periodicals::PeriodicalIssueGroup& group);
    void moveSelectedIssues(bool archive);
    void saveAccessionSettings(const EntryAccessionSettings& settings, std::function<void(std::optional<QString>)> done);
    void setError(const std::string& message);
    void setSuccess(const std::string& message);
    void dismissFeedback();
    void refresh();
    void refreshTable();
    void showEditRows(const std::vector<Json>& columns);
    void refreshStatusChoices();
    void refreshFooter();
    std::vector<std::size_t> visibleIndexes() const;
    std::vector<Json> viewerColumns() const;

    Options _options;
    std::unique_ptr<CollectionCopiesDialogRows> _rows;
    std::set<std::size_t> _selected;
    std::vector<std::size_t> _shownIndexes;
    bool _editing = false;
    bool _saving = false;
    bool _loading = false;
    bool _loadFailed = false;
    bool _deleting = false;
    std::string _errorMessage;
    std::string _successMessage;
    std::int64_t _accessionRevision = 0;
    // Orders the accession previews: a newer one, a save or "Cancel" drops a running one.
    RequestSequence _accessionPreviews;
    std::unique_ptr<AccessionModeWatcher> _accessionWatcher;
    QPointer<AccessionSettingsDialog> _accessionDialog;
    bool _copiesHydrated = false;

    std::string _periodicalScope = "current";
    std::string _periodicalView = "issues";
    std::string _periodicalSort = "newest";
    std::optional<std::string> _selectedIssueGroupKey;
    std::set<std::string> _selectedIssueKeys;
    std::vector<periodicals::PeriodicalIssueGroup> _issueGroups;
    std::vector<periodicals::PeriodicalIssueGroup> _shownGroups;
    std::array<std::int64_t, 4> _periodicalCounts{};
    bool _currentIssueExists = false;
    PeriodicalIssueControls* _issueControls = nullptr;
    PeriodicalIssueGroupsTable* _issueTable = nullptr;
    PeriodicalScopeEmptyState* _issueEmpty = nullptr;
    QLabel* _issueCaption = nullptr;
    QPushButton* _recordArrival = nullptr;
    QPushButton* _archive = nullptr;
    QPushButton* _restore = nullptr;
    QPointer<PeriodicalIssueLocationDialog> _issueDialog;

    QLineEdit* _search = nullptr;
    AppSelectField<QString>* _status = nullptr;
    QString _statusFilter = QStringLiteral("all");
    QWidget* _toolbar = nullptr;
    bool _toolbarStacked = false;
    QStackedWidget* _tables = nullptr;
    CopyInformationTable* _viewTable = nullptr;
    CopyRowsTable* _editTable = nullptr;
    std::vector<Json> _editColumns;
    QWidget* _feedback = nullptr;
    QLabel* _feedbackText = nullptr;
    QLabel* _loadingText = nullptr;
    QPushButton* _deleteSelected = nullptr;
    QPushButton* _closeButton = nullptr;
    QPushButton* _addCopies = nullptr;
    QPushButton* _editCopy = nullptr;
    QPushButton* _saveButton = nullptr;
    QTimer* _feedbackTimer = nullptr;
};

}  // namespace shelvora
