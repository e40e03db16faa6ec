#include "features/collection_manager/presentation/marc_import/marc_import_dialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "core/widgets/dialog_fit.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/width_watch.h"
#include "features/collection_manager/data/marc_import_repository.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/domain/marc_import_texts.h"
#include "features/collection_manager/presentation/marc_import/marc_details_dialog.h"

namespace shelvora {
namespace marc_import_dialog_internal {

using Json = nlohmann::ordered_json;

const MarcImportTexts& marcTexts() { return marcImportTexts(LocalizationScope::current()); }
QString marcText(std::string_view text) { return LocalizationScope::text(text); }

const Json& marcMember(const Json& map, const char* key) {
    static const Json kNull;
    if (!map.is_object()) return kNull;
    const auto found = map.find(key);
    return found == map.end() ? kNull : *found;
}

std::string marcString(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

long long marcNumber(const Json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number()) return static_cast<long long>(value.get<double>());
    if (value.is_string()) {
        try {
            return std::stoll(value.get<std::string>());
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

QString filledText(std::string_view pattern, std::initializer_list<std::pair<std::string_view, std::string>> values) {
    return QString::fromStdString(fillCollectionsText(pattern, values));
}

bool isCancelled(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const MarcImportCancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

// One staged record: its number and title, status, every error and warning, and its details button.
QFrame* makeRecordCard(const Json& item, bool busy, bool running, std::function<void()> openDetails) {
    const MarcImportTexts& t = marcTexts();
    const AppLocalizations& localizations = LocalizationScope::current();
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("marc-import-record-card"));
    card->setFrameShape(QFrame::StyledPanel);
    card->setStyleSheet(QStringLiteral("QFrame#marc-import-record-card{border:1px solid rgba(100,116,139,0.35);"
                                       "border-radius:12px;}"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 8, 14, 6);
    column->setSpacing(3);
    const std::string title = marcString(marcMember(item, "title"));
    auto* heading = new QLabel(QString::number(marcNumber(marcMember(item, "rowNumber"))) + QStringLiteral(". ") +
                               (title.empty() ? marcText(t.untitledRecord) : QString::fromStdString(title)));
    heading->setObjectName(QStringLiteral("marc-import-record-title"));
    heading->setWordWrap(true);
    heading->setStyleSheet(QStringLiteral("font-weight:700"));
    column->addWidget(heading);
    auto* status = new QLabel(marcText(marcRecordStatusText(localizations, marcString(marcMember(item, "status")), running)));
    status->setObjectName(QStringLiteral("marc-import-record-status"));
    AppTheme::setTextRole(status, TextRole::LabelSmall);
    column->addWidget(status);
    for (const char* list : {"errors", "warnings"}) {
        const Json& issues = marcMember(item, list);
        if (!issues.is_array()) continue;
        for (const auto& issue : issues) {
            auto* line = new QLabel(QStringLiteral("\u2022 ") + QString::fromStdString(marcIssueMessage(localizations, issue)));
            line->setObjectName(std::string_view(list) == "errors" ? QStringLiteral("marc-import-record-error")
                                                                    : QStringLiteral("marc-import-record-warning"));
            line->setWordWrap(true);
            if (std::string_view(list) == "errors") line->setStyleSheet(QStringLiteral("color:#dc2626"));
            column->addWidget(line);
        }
    }
    auto* details = new QPushButton(marcText(t.marcDetails));
    details->setObjectName(QStringLiteral("marc-import-details-button"));
    AppTheme::setButtonVariant(details, ButtonVariant::Text);
    details->setEnabled(!busy);
    QObject::connect(details, &QPushButton::clicked, card, [openDetails = std::move(openDetails)] { openDetails(); });
    auto* row = new QHBoxLayout;
    row->addWidget(details);
    row->addStretch(1);
    column->addLayout(row);
    return card;
}

}  // namespace marc_import_dialog_internal

using namespace marc_import_dialog_internal;

MarcImportDialog::MarcImportDialog(MarcImportDialogServices services,
                                   std::vector<CollectionMaterialTypePreset> materialTypes,
                                   std::vector<Library> libraries, QWidget* parent)
    : QDialog(parent),
      _services(std::move(services)),
      _materialTypes(std::move(materialTypes)),
      _libraries(std::move(libraries)) {
    setObjectName(QStringLiteral("marc-import-dialog"));
    setModal(true);
    if (!_services.showDetails) _services.showDetails = showMarcDetailsDialog;
    buildLayout();
    retranslate();
    render();
    // At most 1180 wide, within the host window and the screen's free area.
    setMaximumWidth(1180);
    fitAndPlaceDialog(this, parent, QSize(1180, 900));
}

MarcImportDialog::~MarcImportDialog() { _closed = true; }

void MarcImportDialog::buildLayout() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header.
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 14, 12, 10);
    auto* icon = new QLabel;
    icon->setPixmap(ControlIcons::openBook(22, palette().color(QPalette::Highlight)));
    headerRow->addWidget(icon);
    _title = new QLabel;
    _title->setObjectName(QStringLiteral("marc-import-title"));
    AppTheme::setTextRole(_title, TextRole::TitleLarge);
    headerRow->addWidget(_title, 1);
    _headerClose = new QToolButton;
    _headerClose->setObjectName(QStringLiteral("marc-import-header-close"));
    _headerClose->setIcon(ControlIcons::icon(ControlIcons::close(18, palette().color(QPalette::WindowText))));
    _headerClose->setAutoRaise(true);
    connect(_headerClose, &QToolButton::clicked, this, &MarcImportDialog::finishWithAnswer);
    headerRow->addWidget(_headerClose);
    outer->addWidget(header);

    // Body.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("marc-import-body"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 4, 20, 12);
    column->setSpacing(10);
    _intro = new QLabel;
    _intro->setWordWrap(true);
    column->addWidget(_intro);
    auto* noticeFrame = new QFrame;
    noticeFrame->setObjectName(QStringLiteral("marc-import-notice"));
    noticeFrame->setStyleSheet(QStringLiteral("QFrame#marc-import-notice{border:1px solid rgba(13,148,136,0.55);"
                                              "border-radius:10px;background:rgba(13,148,136,0.08);}"));
    auto* noticeRow = new QHBoxLayout(noticeFrame);
    noticeRow->setContentsMargins(12, 8, 12, 8);
    _notice = new QLabel;
    _notice->setWordWrap(true);
    noticeRow->addWidget(_notice);
    column->addWidget(noticeFrame);

    std::vector<AppSelectItem<std::string>> typeItems;
    for (const auto& type : _materialTypes) typeItems.push_back({type.key, QString::fromStdString(type.name)});
    std::vector<AppSelectItem<std::string>> libraryItems;
    for (const auto& library : _libraries) libraryItems.push_back({library.id, QString::fromStdString(library.name)});
    AppSelectFieldOptions typeOptions;
    typeOptions.label = marcText(marcTexts().materialType);
    typeOptions.labelAbove = true;
    _typeField = new AppSelectField<std::string>(typeOptions, typeItems, std::nullopt,
                                                 [this](std::optional<std::string> key) {
                                                     if (key) chooseMaterialType(*key);
                                                 });
    _typeField->setObjectName(QStringLiteral("marc-import-material-type"));
    AppSelectFieldOptions libraryOptions;
    libraryOptions.label = marcText(marcTexts().library);
    libraryOptions.labelAbove = true;
    _libraryField = new AppSelectField<std::string>(libraryOptions, libraryItems, std::nullopt,
                                                    [this](std::optional<std::string> id) {
                                                        if (id) chooseLibrary(*id);
                                                    });
    _libraryField->setObjectName(QStringLiteral("marc-import-library"));
    _selects = new QWidget;
    auto* selectsLayout = new QBoxLayout(QBoxLayout::LeftToRight, _selects);
    selectsLayout->setContentsMargins(0, 0, 0, 0);
    selectsLayout->setSpacing(12);
    selectsLayout->addWidget(_typeField, 1);
    selectsLayout->addWidget(_libraryField, 1);
    // Side by side from 600 wide, else one above the other.
    WidthWatch::follow(body, [selectsLayout](int width) {
        selectsLayout->setDirection(width >= 600 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    });
    column->addWidget(_selects);

    auto* fileRow = new QHBoxLayout;
    _fileButton = new QPushButton;
    _fileButton->setObjectName(QStringLiteral("marc-import-file"));
    AppTheme::setButtonVariant(_fileButton, ButtonVariant::Secondary);
    connect(_fileButton, &QPushButton::clicked, this, &MarcImportDialog::pickFile);
    fileRow->addWidget(_fileButton);
    _fileLabel = new QLabel;
    _fileLabel->setObjectName(QStringLiteral("marc-import-file-name"));
    fileRow->addWidget(_fileLabel, 1);
    _prepareButton = new QPushButton;
    _prepareButton->setObjectName(QStringLiteral("marc-import-prepare"));
    connect(_prepareButton, &QPushButton::clicked, this, &MarcImportDialog::prepare);
    fileRow->addWidget(_prepareButton);
    column->addLayout(fileRow);

    _progress = new QProgressBar;
    _progress->setObjectName(QStringLiteral("marc-import-progress"));
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setMaximumHeight(6);
    column->addWidget(_progress);
    _phase = new QLabel;
    _phase->setObjectName(QStringLiteral("marc-import-phase"));
    _phase->setWordWrap(true);
    column->addWidget(_phase);
    _errorLabel = new QLabel;
    _errorLabel->setObjectName(QStringLiteral("marc-import-error"));
    _errorLabel->setWordWrap(true);
    _errorLabel->setStyleSheet(QStringLiteral("color:#dc2626"));
    column->addWidget(_errorLabel);

    _preview = new QWidget;
    auto* preview = new QVBoxLayout(_preview);
    preview->setContentsMargins(0, 0, 0, 0);
    preview->setSpacing(8);
    auto* countersRow = new QHBoxLayout;
    _counters = new QLabel;
    _counters->setObjectName(QStringLiteral("marc-import-counters"));
    _counters->setWordWrap(true);
    countersRow->addWidget(_counters, 1);
    _refreshButton = new QPushButton;
    _refreshButton->setObjectName(QStringLiteral("marc-import-refresh"));
    AppTheme::setButtonVariant(_refreshButton, ButtonVariant::Text);
    connect(_refreshButton, &QPushButton::clicked, this, [this] { loadPage(); });
    countersRow->addWidget(_refreshButton);
    preview->addLayout(countersRow);
    _noRecords = new QLabel;
    _noRecords->setObjectName(QStringLiteral("marc-import-no-records"));
    preview->addWidget(_noRecords);
    _cards = new QVBoxLayout;
    _cards->setSpacing(8);
    preview->addLayout(_cards);
    auto* pager = new QHBoxLayout;
    pager->addStretch(1);
    _previousButton = new QToolButton;
    _previousButton->setObjectName(QStringLiteral("marc-import-previous-page"));
    connect(_previousButton, &QToolButton::clicked, this, [this] {
        loadPage(std::clamp<long long>(_offset - kPageSize, 0, std::max<long long>(_total, 0)));
    });
    pager->addWidget(_previousButton);
    _pageLabel = new QLabel;
    _pageLabel->setObjectName(QStringLiteral("marc-import-page"));
    pager->addWidget(_pageLabel);
    _nextButton = new QToolButton;
    _nextButton->setObjectName(QStringLiteral("marc-import-next-page"));
    connect(_nextButton, &QToolButton::clicked, this, [this] { loadPage(_offset + kPageSize); });
    pager->addWidget(_nextButton);
    pager->addStretch(1);
    preview->addLayout(pager);
    _review = new QCheckBox;
    _review->setObjectName(QStringLiteral("marc-import-review"));
    connect(_review, &QCheckBox::toggled, this, &MarcImportDialog::setConfirmed);
    preview->addWidget(_review);
    column->addWidget(_preview);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // Footer.
    auto* footer = new QWidget;
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(20, 10, 20, 14);
    footerRow->addStretch(1);
    _reportButton = new QPushButton;
    _reportButton->setObjectName(QStringLiteral("marc-import-report"));
    AppTheme::setButtonVariant(_reportButton, ButtonVariant::Text);
    connect(_reportButton, &QPushButton::clicked, this, &MarcImportDialog::downloadReport);
    _stopButton = new QPushButton;
    _stopButton->setObjectName(QStringLiteral("marc-import-stop"));
    AppTheme::setButtonVariant(_stopButton, ButtonVariant::Error);
    connect(_stopButton, &QPushButton::clicked, this, &MarcImportDialog::requestStop);
    _closeButton = new QPushButton;
    _closeButton->setObjectName(QStringLiteral("marc-import-close"));
    AppTheme::setButtonVariant(_closeButton, ButtonVariant::Text);
    connect(_closeButton, &QPushButton::clicked, this, &MarcImportDialog::finishWithAnswer);
    _importButton = new QPushButton;
    _importButton->setObjectName(QStringLiteral("marc-import-start"));
    connect(_importButton, &QPushButton::clicked, this, &MarcImportDialog::startImport);
    for (QPushButton* button : {_reportButton, _stopButton, _closeButton, _importButton}) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setAutoDefault(false);
        footerRow->addWidget(button);
    }
    outer->addWidget(footer);
}

void MarcImportDialog::retranslate() {
    const MarcImportTexts& t = marcTexts();
    setWindowTitle(marcText(t.title));
    _title->setText(marcText(t.title));
    _headerClose->setToolTip(marcText(t.close));
    _intro->setText(marcText(t.intro));
    _notice->setText(marcText(t.catalogOnlyNotice));
    _fileButton->setText(marcText(t.marcFile));
    _prepareButton->setText(marcText(t.preparePreview));
    _refreshButton->setText(marcText(t.refreshPreview));
    _noRecords->setText(marcText(t.noRecords));
    _previousButton->setToolTip(marcText(t.previousPage));
    _nextButton->setToolTip(marcText(t.nextPage));
    const QColor ink = palette().color(QPalette::WindowText);
    _previousButton->setIcon(ControlIcons::icon(ControlIcons::arrowBack(18, ink, layoutDirection())));
    _nextButton->setIcon(ControlIcons::icon(ControlIcons::chevronForward(18, ink, layoutDirection())));
    _review->setText(marcText(t.reviewConfirmation));
    _reportButton->setText(marcText(t.downloadReport));
    _stopButton->setText(marcText(t.stopImport));
    _closeButton->setText(marcText(t.close));
    _typeField->setAccessibleName(marcText(t.materialType));
    _libraryField->setAccessibleName(marcText(t.library));
}

void MarcImportDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) {
        retranslate();
        render();
        rebuildCards();
    }
}

void MarcImportDialog::render() {
    const MarcImportTexts& t = marcTexts();
    const bool staged = !_jobId.empty();
    _typeField->setEnabled(!_busy && !staged);
    _libraryField->setEnabled(!_busy && !staged);
    _fileButton->setEnabled(!_busy && !(_importStarted && !_done));
    _fileLabel->setText(_fileName.empty() ? marcText(t.noFileChosen) : QString::fromStdString(_fileName));
    _prepareButton->setVisible(!staged);
    _prepareButton->setEnabled(!_busy && !_filePath.empty() && _typeKey && _libraryId);
    _progress->setVisible(_busy || _loadingPage);
    const std::string_view phase = marcPhaseText(LocalizationScope::current(), _status);
    const bool stopping = _stop->load();
    _phase->setVisible(!phase.empty() || stopping);
    _phase->setText(stopping ? marcText(t.stopping) : marcText(phase));
    _errorLabel->setVisible(!_error.isEmpty());
    _errorLabel->setText(_error);

    _preview->setVisible(staged);
    QString counters = marcText(t.records) + QString::number(_total);
    if (_importStarted) {
        counters += QStringLiteral("   ") + marcText(t.imported) + QString::number(marcNumber(marcMember(_summary, "imported")));
        counters += QStringLiteral("   ") + marcText(t.duplicates) +
                    QString::number(marcNumber(marcMember(_summary, "duplicates")));
        counters += QStringLiteral("   ") + marcText(t.failed) + QString::number(marcNumber(marcMember(_summary, "failed")));
        counters += QStringLiteral("   ") +
                    filledText(t.processed, {{"processed", std::to_string(marcNumber(marcMember(_summary, "processed")))},
                                             {"total", std::to_string(_total)}});
    }
    _counters->setText(counters);
    _refreshButton->setEnabled(!_busy && !_loadingPage);
    _noRecords->setVisible(_items.empty() && !_loadingPage);
    const long long pages = std::clamp<long long>((_total + kPageSize - 1) / kPageSize, 1, 100000000);
    _pageLabel->setText(filledText(t.pageOf, {{"page", std::to_string(_offset / kPageSize + 1)},
                                              {"pages", std::to_string(pages)}}));
    _previousButton->setEnabled(!_busy && !_loadingPage && _offset != 0);
    _nextButton->setEnabled(!_busy && !_loadingPage && _offset + kPageSize < _total);
    _review->setVisible(!_done);
    _review->setEnabled(!_busy);
    {
        const QSignalBlocker block(_review);
        _review->setChecked(_confirmed);
    }
    for (QWidget* card : recordCards()) {
        for (auto* button : card->findChildren<QPushButton*>(QStringLiteral("marc-import-details-button"))) {
            button->setEnabled(!_busy);
        }
    }

    _reportButton->setVisible(staged);
    _reportButton->setEnabled(!_busy);
    _stopButton->setVisible(_busy && (_status == "preparing" || _status == "importing"));
    _stopButton->setEnabled(!stopping);
    _closeButton->setEnabled(!_busy);
    _headerClose->setEnabled(!_busy);
    _importButton->setVisible(staged && !_done);
    _importButton->setText(marcText(_importStarted ? t.resumeImport : t.importRecords));
    _importButton->setEnabled(!_busy && _confirmed && _total > 0);
    emit stateChanged();
}

void MarcImportDialog::rebuildCards() {
    while (QLayoutItem* item = _cards->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    for (const auto& item : _items) {
        const long long row = marcNumber(marcMember(item, "rowNumber"));
        _cards->addWidget(makeRecordCard(item, _busy, _status == "importing", [this, row] { showRecordDetails(row); }));
    }
}

std::vector<QWidget*> MarcImportDialog::recordCards() const {
    std::vector<QWidget*> cards;
    for (int i = 0; i < _cards->count(); ++i) {
        if (QWidget* widget = _cards->itemAt(i)->widget()) cards.push_back(widget);
    }
    return cards;
}

void MarcImportDialog::chooseMaterialType(const std::string& key) {
    if (_busy || !_jobId.empty()) return;
    _typeKey = key;
    _typeField->setValue(key);
    render();
}

void MarcImportDialog::chooseLibrary(const std::string& id) {
    if (_busy || !_jobId.empty()) return;
    _libraryId = id;
    _libraryField->setValue(id);
    render();
}

void MarcImportDialog::setConfirmed(bool confirmed) {
    if (_busy) return;
    _confirmed = confirmed;
    render();
}

void MarcImportDialog::requestStop() {
    if (!_busy || (_status != "preparing" && _status != "importing")) return;
    _stop->store(true);
    render();
}

void MarcImportDialog::fail(const char* logWord, const std::exception_ptr& failure, QString text) {
    SupportLogger::error("MarcImportDialog", logWord, failureDetail(failure));
    if (_closed) return;
    _error = std::move(text);
    _status.clear();
}

void MarcImportDialog::finishWithAnswer() {
    if (_busy) return;
    _closed = true;
    QDialog::done(_anyImported ? QDialog::Accepted : QDialog::Rejected);
}

void MarcImportDialog::reject() { finishWithAnswer(); }

void MarcImportDialog::closeEvent(QCloseEvent* event) {
    if (_busy) {
        event->ignore();
        return;
    }
    event->ignore();
    finishWithAnswer();
}

void MarcImportDialog::pickFile() {
    if (_busy || !_services.chooseFile) return;
    _busy = true;
    _error.clear();
    render();
    const std::optional<std::string> path = _services.chooseFile(this);
    if (_closed) return;
    if (!path || path->empty()) {
        _busy = false;
        render();
        return;
    }
    const auto takeFile = [this, chosen = *path] {
        _filePath = chosen;
        _fileName = std::filesystem::path(chosen).filename().string();
        _jobId.clear();
        _items = Json::array();
        _summary = Json::object();
        _offset = 0;
        _total = 0;
        _importStarted = false;
        _done = false;
        _confirmed = false;
        _status.clear();
        _busy = false;
        rebuildCards();
        render();
    };
    if (!_jobId.empty() && !_importStarted && !_done) {
        // The staged preview of the earlier file is given up.
        auto repository = _services.repository;
        const std::string job = _jobId;
        runInBackground(
            this, [repository, job] { repository->cancel(job); },
            [this, takeFile] {
                if (!_closed) takeFile();
            },
            [this](std::exception_ptr failure) {
                fail("choose_file", failure, marcText(marcTexts().prepareFailed));
                if (_closed) return;
                _busy = false;
                render();
            });
        return;
    }
    takeFile();
}

void MarcImportDialog::prepare() {
    if (_busy || _filePath.empty() || !_typeKey || !_libraryId || !_jobId.empty()) return;
    _busy = true;
    _stop->store(false);
    _error.clear();
    _status = "preparing";
    render();
    auto repository = _services.repository;
    auto stop = _stop;
    QPointer<MarcImportDialog> guard(this);
    // Progress comes from the staging thread: it is handed to the UI thread and applied there
    // while the dialog still exists.
    MarcImportRepository::Progress progress = [guard](const Json& report) {
        if (!report.is_object() || !report.contains("total")) return;
        const long long total = marcNumber(report["total"]);
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) return;
        QMetaObject::invokeMethod(
            application,
            [guard, total] {
                if (!guard || guard->_closed) return;
                guard->_total = total;
                guard->render();
            },
            Qt::QueuedConnection);
    };
    const std::string path = _filePath;
    const std::string library = *_libraryId;
    const std::string type = *_typeKey;
    runInBackground(
        this,
        [repository, stop, path, library, type, progress] {
            return repository->stage([stop] { return stop->load(); }, path, library, type, progress);
        },
        [this](Json staged) {
            if (_closed) return;
            applyStaged(staged);
            _busy = false;
            _stop->store(false);
            render();
        },
        [this](std::exception_ptr failure) {
            if (_closed) return;
            if (isCancelled(failure)) {
                _status = "cancelled";
                _total = 0;
            } else {
                fail("prepare", failure, marcText(marcTexts().prepareFailed));
            }
            _busy = false;
            _stop->store(false);
            render();
        });
}

void MarcImportDialog::applyStaged(const Json& staged) {
    const Json& job = marcMember(staged, "job");
    _jobId = marcString(marcMember(job, "id"));
    _summary = marcMember(staged, "summary").is_object() ? marcMember(staged, "summary") : Json::object();
    Json staging = marcMember(staged, "staging");
    if (!staging.is_object()) staging = marcMember(marcMember(job, "summary"), "staging");
    _done = marcMember(staging, "fatal") == Json(true) || marcString(marcMember(job, "phase")) == "validation_failed";
    _status.clear();
    loadPage(_offset);
    if (_done) {
        _status = "failed";
        // Name what made the file unreadable (a cut-off only record, a bad start) where it is known.
        const Json& cause = marcMember(staging, "fatalIssue");
        const bool named = !cause.is_null() && marcIssueText(LocalizationScope::current(), cause) != marcTexts().issueOther;
        _error = named ? QString::fromStdString(marcIssueMessage(LocalizationScope::current(), cause))
                       : marcText(marcTexts().prepareFailed);
    }
}

void MarcImportDialog::startImport() {
    if (_jobId.empty() || !_confirmed || _busy || _done || _total <= 0) return;
    _busy = true;
    _stop->store(false);
    _error.clear();
    _status = "importing";
    render();
    // The cards drawn before the run said "Ready for import"; now they say the run's state.
    rebuildCards();
    auto repository = _services.repository;
    const std::string job = _jobId;
    runInBackground(
        this, [repository, job] { repository->start(job); },
        [this] {
            if (_closed) return;
            _importStarted = true;
            processStep();
        },
        [this](std::exception_ptr failure) {
            fail("import", failure, marcText(marcTexts().importInterrupted));
            if (_closed) return;
            _busy = false;
            _stop->store(false);
            render();
        });
}

void MarcImportDialog::processStep() {
    auto repository = _services.repository;
    const std::string job = _jobId;
    const auto failed = [this](std::exception_ptr failure) {
        fail("import", failure, marcText(marcTexts().importInterrupted));
        if (_closed) return;
        _busy = false;
        _stop->store(false);
        render();
    };
    if (_stop->load()) {
        runInBackground(
            this, [repository, job] { repository->cancel(job); },
            [this] {
                if (_closed) return;
                _done = true;
                _status = "cancelled";
                afterImportRun();
            },
            failed);
        return;
    }
    runInBackground(
        this, [repository, job] { return repository->process(job); },
        [this](Json answer) {
            if (_closed) return;
            _summary = marcMember(answer, "summary").is_object() ? marcMember(answer, "summary") : Json::object();
            if (marcNumber(marcMember(_summary, "imported")) > 0) _anyImported = true;
            render();
            const std::string jobStatus = marcString(marcMember(marcMember(answer, "job"), "status"));
            const bool finished = jobStatus == "completed" || jobStatus == "cancelled" || jobStatus == "failed";
            if (marcMember(answer, "hasMore") == Json(false) || finished) {
                _done = jobStatus != "failed";
                _status = jobStatus.empty() ? "completed" : jobStatus;
                afterImportRun();
                return;
            }
            // Let the window repaint and hear a stop before the next step.
            QTimer::singleShot(0, this, [this] {
                if (!_closed) processStep();
            });
        },
        failed);
}

void MarcImportDialog::afterImportRun() {
    loadPage();
    _busy = false;
    _stop->store(false);
    render();
}

void MarcImportDialog::loadPage(std::optional<long long> offset) {
    if (_jobId.empty()) return;
    _loadingPage = true;
    _error.clear();
    render();
    auto repository = _services.repository;
    const std::string job = _jobId;
    const long long requested = offset.value_or(_offset);
    runInBackground(
        this, [repository, job, requested] { return repository->page(job, requested); },
        [this, requested, job](Json answer) {
            if (_closed || job != _jobId) return;
            const Json& given = marcMember(answer, "offset");
            _offset = given.is_null() ? requested : marcNumber(given);
            _total = marcNumber(marcMember(answer, "total"));
            _items = Json::array();
            const Json& items = marcMember(answer, "items");
            if (items.is_array()) {
                for (const auto& item : items) {
                    if (item.is_object()) _items.push_back(item);
                }
            }
            _loadingPage = false;
            rebuildCards();
            render();
        },
        [this](std::exception_ptr failure) {
            fail("preview", failure, marcText(marcTexts().previewFailed));
            if (_closed) return;
            _loadingPage = false;
            render();
        });
}

void MarcImportDialog::showRecordDetails(long long rowNumber) {
    if (_busy || _jobId.empty()) return;
    _busy = true;
    _error.clear();
    _status = "details";
    render();
    auto repository = _services.repository;
    const std::string job = _jobId;
    runInBackground(
        this, [repository, job, rowNumber] { return repository->detail(job, rowNumber); },
        [this](Json answer) {
            if (_closed) return;
            const Json payload = marcMember(answer, "payload").is_object() ? marcMember(answer, "payload") : Json::object();
            const Json marcSource =
                marcMember(payload, "marcSource").is_object() ? marcMember(payload, "marcSource") : Json::object();
            _services.showDetails(this, marcMember(payload, "dataFields"), marcMember(marcSource, "record"));
            if (_closed) return;
            _busy = false;
            _status.clear();
            render();
        },
        [this](std::exception_ptr failure) {
            fail("details", failure, marcText(marcTexts().detailsFailed));
            if (_closed) return;
            _busy = false;
            _status.clear();
            render();
        });
}

void MarcImportDialog::downloadReport() {
    if (_busy || _jobId.empty()) return;
    _busy = true;
    _error.clear();
    _status = "downloading";
    render();
    const std::optional<std::string> path =
        _services.chooseReportPath ? _services.chooseReportPath(this, "marc-import-report.csv") : std::nullopt;
    if (_closed) return;
    if (!path || path->empty()) {
        _busy = false;
        _status.clear();
        render();
        return;
    }
    auto repository = _services.repository;
    const std::string job = _jobId;
    const std::string output = *path;
    runInBackground(
        this, [repository, job, output] { repository->exportErrors(job, output); },
        [this] {
            if (_closed) return;
            SnackBar::showMessage(this, marcText(marcTexts().reportExported));
            _busy = false;
            _status.clear();
            render();
        },
        [this](std::exception_ptr failure) {
            fail("report", failure, marcText(marcTexts().reportFailed));
            if (_closed) return;
            _busy = false;
            _status.clear();
            render();
        });
}

}  // namespace shelvora

#include "moc_marc_import_dialog.cpp"
