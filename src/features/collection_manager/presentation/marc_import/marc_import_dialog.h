#pragma once

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"
#include "core/domain/collection/collection_material_type_preset.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace shelvora {

template <typename T>
class AppSelectField;
class MarcImportRepository;

// What the MARC import dialog reaches outside itself.
struct MarcImportDialogServices {
    std::shared_ptr<MarcImportRepository> repository;
    // The MARC file the user picked (extensions mrc, marc, iso, xml, marcxml), none when cancelled.
    std::function<std::optional<std::string>(QWidget* parent)> chooseFile;
    // Where the report goes ("marc-import-report.csv" suggested, filter csv), none when cancelled.
    std::function<std::optional<std::string>(QWidget* parent, const std::string& suggestedName)> chooseReportPath;
    // Shows one staged record's mapped fields and MARC record and returns when it is closed
    // (none: the details dialog of this feature).
    std::function<void(QWidget* parent, const nlohmann::ordered_json& dataFields, const nlohmann::ordered_json& record)>
        showDetails;
};

// The modal MARC21 import: choose a file, a material type and a library, prepare a staged
// preview, page through the mapped records with their issues, look at one record's details,
// confirm, import (25 records a step, stoppable and resumable) and download the report. Only one
// operation runs at a time, every repository call runs off the UI thread, and nothing changes
// once the dialog has closed. Its answer (anyImported) says whether any record was imported.
class MarcImportDialog : public QDialog {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    static constexpr int kPageSize = 25;

    MarcImportDialog(MarcImportDialogServices services, std::vector<CollectionMaterialTypePreset> materialTypes,
                     std::vector<Library> libraries, QWidget* parent = nullptr);
    ~MarcImportDialog() override;

    // The operations behind the controls (tests and the controls call the same).
    void pickFile();
    void prepare();
    void startImport();
    void requestStop();
    void loadPage(std::optional<long long> offset = std::nullopt);
    void showRecordDetails(long long rowNumber);
    void downloadReport();
    void chooseMaterialType(const std::string& key);
    void chooseLibrary(const std::string& id);
    void setConfirmed(bool confirmed);

    bool anyImported() const { return _anyImported; }
    bool busy() const { return _busy; }
    bool done() const { return _done; }
    bool importStarted() const { return _importStarted; }
    bool loadingPage() const { return _loadingPage; }
    bool stopRequested() const { return _stop->load(); }
    const std::string& status() const { return _status; }
    const std::string& jobId() const { return _jobId; }
    const QString& errorText() const { return _error; }
    long long total() const { return _total; }
    long long offset() const { return _offset; }
    const Json& items() const { return _items; }
    const Json& summary() const { return _summary; }

    QPushButton* fileButton() const { return _fileButton; }
    QPushButton* prepareButton() const { return _prepareButton; }
    QPushButton* importButton() const { return _importButton; }
    QPushButton* stopButton() const { return _stopButton; }
    QPushButton* reportButton() const { return _reportButton; }
    QPushButton* closeButton() const { return _closeButton; }
    QPushButton* refreshButton() const { return _refreshButton; }
    QToolButton* previousButton() const { return _previousButton; }
    QToolButton* nextButton() const { return _nextButton; }
    QToolButton* headerCloseButton() const { return _headerClose; }
    QCheckBox* reviewCheck() const { return _review; }
    QLabel* phaseLabel() const { return _phase; }
    QLabel* errorLabel() const { return _errorLabel; }
    QLabel* countersLabel() const { return _counters; }
    QLabel* pageLabel() const { return _pageLabel; }
    AppSelectField<std::string>* materialTypeField() const { return _typeField; }
    AppSelectField<std::string>* libraryField() const { return _libraryField; }
    // The record cards of the shown page, in order.
    std::vector<QWidget*> recordCards() const;

signals:
    // Any state change was shown (tests wait on it).
    void stateChanged();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildLayout();
    void render();
    void rebuildCards();
    void retranslate();
    // Logs the failure and, while the dialog is shown, sets the error text and clears the status.
    void fail(const char* logWord, const std::exception_ptr& failure, QString text);
    void finishWithAnswer();
    void processStep();
    void afterImportRun();
    // Applies the answer of stage().
    void applyStaged(const Json& staged);
    bool isClosed() const { return _closed; }

    MarcImportDialogServices _services;
    std::vector<CollectionMaterialTypePreset> _materialTypes;
    std::vector<Library> _libraries;

    std::optional<std::string> _typeKey;
    std::optional<std::string> _libraryId;
    std::string _filePath;
    std::string _fileName;
    std::string _jobId;
    QString _error;
    std::string _status;
    bool _busy = false;
    std::shared_ptr<std::atomic<bool>> _stop = std::make_shared<std::atomic<bool>>(false);
    bool _confirmed = false;
    bool _anyImported = false;
    bool _importStarted = false;
    bool _done = false;
    bool _loadingPage = false;
    bool _closed = false;
    long long _offset = 0;
    long long _total = 0;
    Json _summary = Json::object();
    Json _items = Json::array();

    QLabel* _title = nullptr;
    QToolButton* _headerClose = nullptr;
    QLabel* _intro = nullptr;
    QLabel* _notice = nullptr;
    QWidget* _selects = nullptr;
    AppSelectField<std::string>* _typeField = nullptr;
    AppSelectField<std::string>* _libraryField = nullptr;
    QPushButton* _fileButton = nullptr;
    QLabel* _fileLabel = nullptr;
    QPushButton* _prepareButton = nullptr;
    QProgressBar* _progress = nullptr;
    QLabel* _phase = nullptr;
    QLabel* _errorLabel = nullptr;
    QWidget* _preview = nullptr;
    QLabel* _counters = nullptr;
    QPushButton* _refreshButton = nullptr;
    QLabel* _noRecords = nullptr;
    QVBoxLayout* _cards = nullptr;
    QToolButton* _previousButton = nullptr;
    QLabel* _pageLabel = nullptr;
    QToolButton* _nextButton = nullptr;
    QCheckBox* _review = nullptr;
    QPushButton* _reportButton = nullptr;
    QPushButton* _stopButton = nullptr;
    QPushButton* _closeButton = nullptr;
    QPushButton* _importButton = nullptr;
};

}  // namespace shelvora
