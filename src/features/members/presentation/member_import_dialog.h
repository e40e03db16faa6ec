#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Member import (features/members): the Qt-free rules in domain/member_import_* read the
// spreadsheet, match columns by alias, settle dates, check rows (MemberImportValidator, existing
// members through MemberService::findImportMatches), match photos, and drive a run
// (MemberImportRun: 1000 rows a call, or one call when the server runs it), the fixes
// (member_import_fixes), the preview pages and the template and reports. data/ reads the photo ZIP
// into a private folder. presentation/member_import_dialog* does all reading, checks, rebuilds and
// service calls on workers; progress from a call is posted back and applied only while its call is
// the running one, and only the newest rebuild after a fix is applied. The status pills and the
// page strip are painted, so 100,000 rows page and filter without a widget per row.
// tests/tools/member_import_gallery shows its screens.

#include <QDialog>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/widgets/async_task.h"
#include "features/members/domain/member_import_fixes.h"
#include "features/members/domain/member_import_preview_summary.h"
#include "features/members/domain/member_import_run.h"
#include "features/members/domain/member_import_spreadsheet.h"
#include "features/members/domain/member_import_validation.h"
#include "features/members/presentation/member_import_launch.h"

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QThreadPool;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;
class QBoxLayout;

namespace shelvora {

class AppNotificationMessage;
class KeyboardShortcutScope;
class MemberImportImageFolder;
class MemberImportPageStrip;
class MemberImportUploadTile;
template <typename T>
class AppSelectField;

// What the import dialog asks of the platform: file pickers, save dialogs, the browser, the
// nested dialogs and the clock. Unset entries use the platform's own; tests give fakes.
struct MemberImportDialogPlatform {
    std::function<std::optional<std::string>(QWidget*)> pickSpreadsheet;
    std::function<std::optional<std::string>(QWidget*)> pickZip;
    std::function<std::optional<std::string>(QWidget*)> pickImage;
    // The chosen path for a document, or none when cancelled.
    std::function<std::optional<std::string>(QWidget*, const QString& title, const std::string& suggestedName)>
        chooseSavePath;
    std::function<void(const std::string& url)> openUrl;
    std::function<std::optional<std::string>(QWidget*, const MemberImportDateDecision&, const std::string&)>
        askDateFormat;
    // Shows a nested dialog modally and answers its result code (the fix and cancel dialogs).
    std::function<int(QDialog&)> execDialog;
    // Milliseconds of a steady clock, for the elapsed time of a run.
    std::function<long long()> nowMilliseconds;
    // Where the private folder of the dialog's images is made (the system temporary folder).
    std::filesystem::path imageRoot;
    // Where the workers run (Qt's global pool when none).
    QThreadPool* pool = nullptr;
};

// The modal dialog in which staff import members from a spreadsheet with an optional ZIP of
// photos: validate, fix rows, import the ready ones in batches with progress and cancel, store the
// photos, save the reports. Every reading, check, rebuild and service call runs on a worker; the
// dialog applies one finished result at a time. It answers every member it imported.
class MemberImportDialog : public QDialog {
    Q_OBJECT
public:
    MemberImportDialog(MemberImportDialogInputs inputs, MemberImportDialogPlatform platform = {},
                       QWidget* parent = nullptr);
    ~MemberImportDialog() override;

    // The members page's default opener: the dialog over the page, modal.
    static std::optional<std::vector<Member>> open(QWidget* parent, const MemberImportDialogInputs& inputs);

    // Actions of the controls.
    void pickSpreadsheet();
    void chooseSpreadsheet(const std::string& path);
    void pickZip();
    void chooseZip(const std::string& path);
    void validate();
    void importValidRows();
    void confirmCancelImport();
    void requestClose();
    void downloadTemplate();
    void openGuide();
    void exportErrors();
    void saveImportReport();
    void showRowIssues(long long rowNumber);
    // The status cell of a shown row was pressed: a row with issues or skipped opens its fixes.
    void pressStatusCell(int tableRow);
    void setMode(const std::string& mode);
    void setSearch(const QString& text);
    void setFilter(const std::string& filter);
    void setPage(int page);
    void dismissProgress();
    void clearBanner();

    // Writes a fix into its rows, then rebuilds every row on a worker; `done` gets the refreshed
    // row once the newest rebuild is in (none when the dialog went or the row is gone).
    void applyRowOverride(long long rowNumber, const MemberImportFixValues& values, const MemberImportFixScope& scope,
                          std::function<void(long long done, long long total)> onProgress,
                          std::function<void(std::optional<MemberPreviewRow>)> done);
    // Writes a replacement image into the dialog's private folder.
    std::optional<MemberImportImage> storeReplacementImage(const std::string& path);

    // What the dialog shows now.
    const std::vector<MemberPreviewRow>& previewRows() const { return _previewRows; }
    const MemberPreviewRow* previewRow(long long rowNumber) const;
    const std::vector<std::string>& headers() const { return _sheet.headers; }
    const std::optional<MemberImportRunProgress>& progress() const { return _progress; }
    const std::map<long long, MemberImportRowFix>& rowOverrides() const { return _rowOverrides; }
    const std::vector<std::pair<std::string, MemberImportImage>>& images() const { return _images; }
    const std::optional<std::string>& error() const { return _error; }
    const std::optional<std::string>& notice() const { return _notice; }
    const std::string& mode() const { return _mode; }
    bool isBusy() const { return _busy; }
    bool isImporting() const { return workState().isImporting(); }
    bool isSavingImages() const { return workState().isSavingImages(); }
    bool isSavingReport() const { return _isSavingReport; }
    bool cancelRequested() const { return _cancelRequested; }
    bool completedCleanly() const;
    int page() const { return _page; }
    const std::optional<int>& validationPercent() const { return _validationPercent; }
    // The members handed back on close: every member imported while the dialog was open.
    const std::vector<Member>& importedMembers() const { return _importedMembers; }
    const std::optional<std::vector<Member>>& answer() const { return _answer; }
    const MemberImportDialogInputs& inputs() const { return _inputs; }
    std::string guideUrl() const;

    // Controls, for tests and screenshots.
    QPushButton* primaryButton() const { return _primary; }
    QPushButton* leftButton() const { return _left; }
    QPushButton* validateButton() const { return _validateButton; }
    QPushButton* exportErrorsButton() const { return _exportButton; }
    QPushButton* templateButton() const { return _templateButton; }
    QPushButton* saveReportButton() const { return _saveReportButton; }
    QLineEdit* searchField() const { return _search; }
    QTableWidget* table() const { return _table; }
    MemberImportPageStrip* pageStrip() const { return _pageStrip; }
    QLabel* summaryLabel() const { return _summary; }
    QLabel* pageTextLabel() const { return _pageText; }
    QLabel* progressStatusLabel() const { return _progressStatus; }
    QLabel* progressCountLabel() const { return _progressCount; }
    QLabel* elapsedLabel() const { return _elapsed; }
    QFrame* progressPanel() const { return _progressPanel; }
    AppNotificationMessage* banner() const { return _banner; }

    // Esc and the window's close request: closes only while no work runs; during a run it asks
    // whether to cancel.
    void reject() override;

signals:
    // A validation, rebuild, archive read, import run or image step ended.
    void workFinished();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MemberImportWorkState workState() const { return MemberImportWorkState::of(_busy, _progress); }
    bool ready() const { return _inputs.memberTypes.size() > 0 && _inputs.membershipPlans.size() > 0; }
    void close();
    long long now() const;
    long long elapsed() const;

    // Building and showing.
    void buildFrame();
    QWidget* buildHeader();
    QWidget* buildUploadPanel();
    QWidget* buildPreviewCard();
    QWidget* buildFooter();
    void retranslate();
    void retranslatePreview();
    void bindKeys();
    void render();
    void renderHeaderAndUpload();
    void renderPreview();
    void renderTable(const std::vector<const MemberPreviewRow*>& rows);
    void renderPages(int pageCount, int shownPage, const std::set<int>& errorPages);
    void renderFooter();
    void renderProgress();

    // Validation and rebuilds.
    void afterParse();
    void checkRows(const std::string& dateFormat);
    void finishPass(std::vector<MemberPreviewRow> rows);
    void failPass(const std::string& message);
    void startRebuild();
    void keepImportedRows(std::vector<MemberPreviewRow>& rows) const;
    MemberImportPassState passState() const;
    void continueFix(std::shared_ptr<MemberImportFixMerge> merge, long long rowNumber,
                     std::function<void(long long, long long)> onProgress,
                     std::function<void(std::optional<MemberPreviewRow>)> done);

    // The import run.
    void sendNextBatch();
    void finishBatch(const MemberImportBatchResult& result);
    void finishRun();
    void keepRunOutcome();
    void saveImages(std::vector<MemberImportImageUpdate> updates);
    void endRun(long long imageFailures);
    void failRun(const std::string& message);
    void startProgressTimer();
    void stopProgressTimer();
    // Reaches the dialog from a worker: the function runs on the UI thread while the dialog lives.
    std::function<void(std::function<void(MemberImportDialog&)>)> poster() const;

    void writeDocument(const QString& title, const std::string& suggestedName, const std::string& text,
                       const std::function<void()>& afterWrite);

    MemberImportDialogInputs _inputs;
    MemberImportDialogPlatform _platform;
    std::shared_ptr<const MemberImportValidator> _validator;
    std::shared_ptr<MemberImportImageFolder> _imageFolder;

    // The state of the import, named as the screen's parts read it.
    std::string _mode = "create";
    std::optional<std::string> _fileName;
    std::optional<std::string> _filePath;
    std::shared_ptr<const std::string> _fileBytes;
    std::optional<std::string> _zipName;
    MemberImportSpreadsheet _sheet;
    std::vector<std::pair<std::string, MemberImportImage>> _images;
    std::vector<MemberPreviewRow> _previewRows;
    bool _busy = false;
    std::optional<int> _validationPercent;
    std::optional<std::string> _validationPhase;
    std::optional<MemberImportRunProgress> _progress;
    bool _progressDismissed = false;
    QTimer* _progressTimer = nullptr;
    std::optional<long long> _importStartedAt;
    bool _cancelRequested = false;
    bool _isSavingReport = false;
    std::optional<std::string> _error;
    std::optional<std::string> _notice;
    QString _previewSearch;
    std::string _previewFilter = "all";
    std::optional<std::string> _importDateFormat;
    int _page = 0;
    std::vector<Member> _importedMembers;
    std::unordered_map<std::string, std::size_t> _importedMemberIndex;  // member id -> position
    std::map<long long, MemberImportRowFix> _rowOverrides;
    // Rows imported from this spreadsheet, as the run left them: rebuilds keep them imported.
    std::map<long long, MemberPreviewRow> _importedRows;
    std::optional<std::vector<Member>> _answer;

    // What the preview shows, kept until the rows, the filter or the search change: a page
    // change or a redraw does not walk every row again.
    struct PreviewCache {
        std::uint64_t generation = ~0ull;
        std::optional<std::pair<std::string, QString>> view;  // filter and search of `filtered`
        MemberImportPreviewCounts counts;
        std::vector<const MemberPreviewRow*> filtered;
        std::set<int> errorPages;
        std::optional<MemberImportPreviewSearch> search;  // made on the first search of these rows
    };
    const PreviewCache& preview() const;
    void rowsChanged() { ++_rowsGeneration; }
    std::uint64_t _rowsGeneration = 0;
    mutable PreviewCache _previewCache;

    std::unique_ptr<MemberImportRun> _run;
    long long _batchIndex = 0;
    RequestSequence _passSequence;
    RequestSequence _rebuildSequence;
    std::vector<std::function<void()>> _rebuildWaiters;
    bool _rebuilding = false;
    std::shared_ptr<QPointer<MemberImportDialog>> _self;

    // Controls.
    KeyboardShortcutScope* _keys = nullptr;
    QBoxLayout* _uploadLayout = nullptr;
    QBoxLayout* _footerLayout = nullptr;
    QBoxLayout* _footerButtons = nullptr;
    QLabel* _title = nullptr;
    QLabel* _subtitle = nullptr;
    QPushButton* _guideButton = nullptr;
    QPushButton* _templateButton = nullptr;
    QToolButton* _closeIcon = nullptr;
    QFrame* _setupWarning = nullptr;
    QLabel* _setupWarningText = nullptr;
    MemberImportUploadTile* _spreadsheetTile = nullptr;
    MemberImportUploadTile* _zipTile = nullptr;
    AppSelectField<QString>* _modeField = nullptr;
    QLabel* _summary = nullptr;
    QLabel* _columnsLine = nullptr;
    QLineEdit* _search = nullptr;
    AppSelectField<QString>* _filterField = nullptr;
    QPushButton* _validateButton = nullptr;
    QPushButton* _exportButton = nullptr;
    QFrame* _validationPanel = nullptr;
    QLabel* _validationTitle = nullptr;
    QLabel* _validationPercentLabel = nullptr;
    QProgressBar* _validationBar = nullptr;
    QLabel* _validationHint = nullptr;
    QTableWidget* _table = nullptr;
    QLabel* _pageText = nullptr;
    QToolButton* _previousPage = nullptr;
    QToolButton* _nextPage = nullptr;
    QScrollArea* _pageScroll = nullptr;
    MemberImportPageStrip* _pageStrip = nullptr;
    QFrame* _progressPanel = nullptr;
    QLabel* _progressTitle = nullptr;
    QLabel* _progressCount = nullptr;
    QToolButton* _dismissProgress = nullptr;
    QProgressBar* _progressBar = nullptr;
    QLabel* _progressStatus = nullptr;
    QLabel* _elapsed = nullptr;
    QPushButton* _saveReportButton = nullptr;
    QVBoxLayout* _bannerHolder = nullptr;
    AppNotificationMessage* _banner = nullptr;
    QString _bannerText;
    QPushButton* _left = nullptr;
    QPushButton* _primary = nullptr;
};

}  // namespace shelvora
