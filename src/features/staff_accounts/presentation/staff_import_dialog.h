#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/localization/staff_import_texts.h"
#include "core/widgets/app_select_field.h"
#include "features/staff_accounts/domain/staff_import_run.h"

class QBoxLayout;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace shelvora {

class CollectionImportFiles;
class MemberImportUploadTile;

// A catalogue text of the staff import as a QString.
QString staffImportText(std::string_view utf8);
// One of the import colours (teal, red, amber) as the current theme shows it: lighter when dark.
QColor staffImportTone(QRgb lightColour);

// The platform pieces of the import dialog; unset ones are the Qt file dialogs and the inputs' day.
struct StaffImportDialogHooks {
    std::shared_ptr<CollectionImportFiles> files;
    // The local day, "yyyy-MM-dd", in the import report's file name.
    std::function<std::string()> today;
};

// The dialog that imports staff accounts from a spreadsheet and an optional photo archive: it reads
// and validates the file on a worker, previews every row, and hands the ready rows one after another
// to the page's save operation. It closes with the accounts it saved.
class StaffImportDialog : public QDialog {
    Q_OBJECT
public:
    StaffImportDialog(staff_import::ImportInputs inputs, staff_import::StaffRowImporter onImport,
                      StaffImportDialogHooks hooks = {}, QWidget* parent = nullptr);
    ~StaffImportDialog() override;

    // The accounts saved by the last import run, once the dialog has closed with them.
    const std::optional<std::vector<StaffAccount>>& result() const { return _result; }

    bool isBusy() const { return _busy; }
    const std::vector<staff_import::PreviewRow>& previewRows() const { return _previewRows; }
    const std::optional<staff_import::ImportProgress>& importProgress() const { return _importProgress; }
    const std::vector<std::string>& headers() const { return _sheet.headers; }
    QString errorMessage() const { return _errorMessage; }
    QString infoMessage() const { return _infoMessage; }
    std::optional<int> validationPercent() const { return _validationPercent; }

    QPushButton* guideButton() const { return _guideButton; }
    QWidget* guidePanel() const { return _guide; }
    QPushButton* templateButton() const { return _templateButton; }
    MemberImportUploadTile* spreadsheetCard() const { return _spreadsheetCard; }
    MemberImportUploadTile* zipCard() const { return _zipCard; }
    AppSelectField<std::string>* modeField() const { return _mode; }
    QPushButton* validateButton() const { return _validate; }
    QPushButton* exportErrorsButton() const { return _exportErrors; }
    QPushButton* exportReportButton() const { return _exportReport; }
    QPushButton* dismissProgressButton() const { return _dismissProgress; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* importButton() const { return _import; }
    QTableWidget* previewTable() const { return _table; }
    QLabel* messageLabel() const { return _message; }
    QLabel* progressLabel() const { return _progressCounts; }
    QWidget* progressPanel() const { return _progressPanel; }

    void pickSpreadsheet();
    void pickZip();
    void buildPreview();
    void importValidRows();
    void downloadSampleTemplate();
    void exportErrors();
    void exportImportReport();
    // Closes with the saved accounts, or with none when the last run saved nothing.
    void closeDialog();

    void reject() override;

signals:
    void validationFinished();
    void archiveRead();
    void importFinished();

private:
    void build();
    QWidget* buildGuidePanel(QWidget* parent);
    QWidget* buildProgressPanel(QWidget* parent);
    void updateView();
    void fillPreviewTable();
    void showPreviewRow(int index);
    void renderProgress();
    void importNext(std::size_t position);
    void finishValidation(std::optional<staff_import::ParsedSpreadsheet> sheet, std::vector<std::string> fields,
                          std::vector<staff_import::PreviewRow> rows);
    void saveCsv(const QString& title, const std::string& name, const std::string& text);
    staff_import::ImportMode mode() const;
    const StaffImportTexts& texts() const;
    QString localizedReadFailure(const std::string& message) const;

    std::shared_ptr<const staff_import::ImportInputs> _inputs;
    staff_import::StaffRowImporter _onImport;
    StaffImportDialogHooks _hooks;

    std::string _fileName;
    std::string _filePath;
    std::shared_ptr<const std::string> _fileBytes;
    std::string _zipName;
    std::shared_ptr<const staff_import::PhotoMap> _photos;
    staff_import::ParsedSpreadsheet _sheet;
    std::vector<std::string> _fieldByColumn;
    std::vector<staff_import::PreviewRow> _previewRows;
    QString _errorMessage;
    QString _infoMessage;
    bool _busy = false;
    bool _showGuide = false;
    std::optional<int> _validationPercent;
    std::optional<staff_import::ImportProgress> _importProgress;
    bool _progressDismissed = false;
    std::vector<StaffAccount> _importedAccounts;
    std::vector<StaffAccount> _runSaved;
    std::vector<std::size_t> _runRows;
    std::optional<std::vector<StaffAccount>> _result;

    QPushButton* _guideButton = nullptr;
    QPushButton* _close = nullptr;
    QWidget* _guide = nullptr;
    QLabel* _dateGuidance = nullptr;
    QPushButton* _templateButton = nullptr;
    MemberImportUploadTile* _spreadsheetCard = nullptr;
    MemberImportUploadTile* _zipCard = nullptr;
    AppSelectField<std::string>* _mode = nullptr;
    QPushButton* _validate = nullptr;
    QLabel* _info = nullptr;
    QWidget* _validation = nullptr;
    QLabel* _validationLabel = nullptr;
    QProgressBar* _validationBar = nullptr;
    QLabel* _message = nullptr;
    QWidget* _preview = nullptr;
    QLabel* _previewTitle = nullptr;
    QPushButton* _exportErrors = nullptr;
    QTableWidget* _table = nullptr;
    QWidget* _progressPanel = nullptr;
    QLabel* _progressTitle = nullptr;
    QProgressBar* _progressBar = nullptr;
    QLabel* _progressCounts = nullptr;
    QPushButton* _exportReport = nullptr;
    QPushButton* _dismissProgress = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _import = nullptr;
};

}  // namespace shelvora
