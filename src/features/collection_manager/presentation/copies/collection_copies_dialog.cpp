#include "features/collection_manager/presentation/copies/collection_copies_dialog.h"

#include <QAccessible>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/width_watch.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/collection_repository_values.h"
#include "features/collection_manager/presentation/accession_mode_watcher.h"
#include "features/collection_manager/domain/collection_copies_dialog_rows.h"
#include "features/collection_manager/domain/copies_dialog_texts.h"
#include "features/collection_manager/domain/copy_viewer_fields.h"
#include "core/domain/collection/material_json_values.h"
#include "features/collection_manager/presentation/copies/copy_deletion_confirm_dialog.h"
#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"
#include "features/collection_manager/presentation/copies/copy_information_table.h"
#include "features/collection_manager/presentation/copies/periodical_issue_views.h"
#include "features/collection_manager/presentation/copy_rows/copy_rows_table.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kCopiesDialogSource = "CollectionCopiesDialog";
constexpr int kFeedbackMilliseconds = 10000;

const CopiesDialogTexts& copiesTexts() { return copiesDialogTexts(LocalizationScope::current()); }

QString copiesText(std::string_view text) { return LocalizationScope::text(text); }

// The editors leave identity and time cells alone: those stay as stored.
std::vector<Json> editableCopyColumns(const std::vector<Json>& columns) {
    std::vector<Json> editable;
    for (const Json& column : columns) {
        const std::string key = material_json::trimmedText(column, "key");
        if (key != "copyId" && key != "createdAt" && key != "updatedAt") editable.push_back(column);
    }
    return editable;
}

// The material type the header's cover placeholder shows: the organization's type of the record,
// else the built-in one of its key, else the built-in book.
CollectionMaterialTypePreset copiesHeaderMaterialType(const SessionCollectionRow& row,
                                                     const std::vector<CollectionMaterialTypePreset>& types) {
    for (const auto& type : types) {
        if (type.key == row.typeKey || (!row.type.empty() && type.name == row.type)) return type;
    }
    const auto& builtIn = builtInCollectionMaterialTypes();
    for (const auto& type : builtIn) {
        if (type.key == row.typeKey) return type;
    }
    for (const auto& type : builtIn) {
        if (type.key == "book") return type;
    }
    return builtIn.empty() ? CollectionMaterialTypePreset{} : builtIn.front();
}

}  // namespace

CollectionCopiesDialog::CollectionCopiesDialog(Options options, QWidget* parent)
    : QDialog(parent), _options(std::move(options)) {
    CollectionCopiesDialogRows::Setup setup;
    setup.row = _options.row;
    setup.materialTypes = _options.materialTypes;
    setup.libraries = _options.libraries;
    setup.handoffMode = _options.handoffMode;
    setup.globalAccessionMode = _options.globalAccessionMode;
    setup.dateFormat = _options.dateFormat;
    _rows = std::make_unique<CollectionCopiesDialogRows>(std::move(setup), copiesTexts());
    _editing = _options.handoffMode;
    _accessionRevision = _options.globalAccessionRevision;
    if (_options.accessionModes) {
        _accessionWatcher = std::make_unique<AccessionModeWatcher>(
            this, *_options.accessionModes,
            [this](const CollectionAccessionModeState& state) { applyAccessionModeState(state); });
    }
    _feedbackTimer = new QTimer(this);
    _feedbackTimer->setSingleShot(true);
    _feedbackTimer->setInterval(kFeedbackMilliseconds);
    connect(_feedbackTimer, &QTimer::timeout, this, [this] {
        _errorMessage.clear();
        _successMessage.clear();
        refreshFooter();
    });
    buildUi();
    refresh();
    if (_rows->requiresHydration()) loadCopies();
}

CollectionCopiesDialog::~CollectionCopiesDialog() = default;

std::optional<SessionCollectionRow> CollectionCopiesDialog::savedRow() const { return _rows->savedRow(); }

QString CollectionCopiesDialog::errorMessage() const { return QString::fromStdString(_errorMessage); }
QString CollectionCopiesDialog::successMessage() const { return QString::fromStdString(_successMessage); }

void CollectionCopiesDialog::buildUi() {
    const CopiesDialogTexts& texts = copiesTexts();
    setObjectName(QStringLiteral("collection-copies-dialog"));
    setWindowTitle(copiesText(texts.copyInformation));
    setModal(true);
    resize(1040, 720);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(14);

    layout->addWidget(buildHeader());
    buildPeriodicalParts(layout);

    _toolbar = new QWidget(this);
    _toolbar->setObjectName(QStringLiteral("copy-information-toolbar"));
    auto* toolbar = new QGridLayout(_toolbar);
    toolbar->setContentsMargins(0, 0, 0, 0);
    _search = new QLineEdit(_toolbar);
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("copy-information-search"));
    _search->setPlaceholderText(copiesText(texts.search));
    _search->setClearButtonEnabled(true);
    _search->addAction(ControlIcons::icon(ControlIcons::search(16, QColor(AppColors::forTheme(AppTheme::isDarkActive()).mutedText))),
                       QLineEdit::LeadingPosition);
    AppSelectFieldOptions statusOptions;
    statusOptions.label = copiesText(texts.status);
    statusOptions.dense = true;
    _status = new AppSelectField<QString>(statusOptions, {}, QStringLiteral("all"),
                                          [this](std::optional<QString> chosen) {
                                              if (chosen) chooseStatus(*chosen);
                                          },
                                          _toolbar);
    _status->setObjectName(QStringLiteral("copy-information-status"));
    layout->addWidget(_toolbar);
    if (_issueCaption) layout->addWidget(_issueCaption);
    arrangeToolbar(1040);
    WidthWatch::follow(this, [this](int width) { arrangeToolbar(width); });
    connect(_search, &QLineEdit::textChanged, this, [this] { refreshTable(); });

    _tables = new QStackedWidget(this);
    _viewTable = new CopyInformationTable(_tables);
    _viewTable->onRowSelected = [this](std::size_t index, bool ticked) { setRowSelected(index, ticked); };
    _viewTable->onAllSelected = [this](const std::vector<std::size_t>& indexes, bool ticked) {
        setAllRowsSelected(indexes, ticked);
    };
    _viewTable->onOpenAccessionSettings = [this] { openAccessionSettings(); };
    _tables->addWidget(_viewTable);
    if (_issueTable) {
        _tables->addWidget(_issueTable);
        _tables->addWidget(_issueEmpty);
    }
    layout->addWidget(_tables, 1);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(10);
    _feedback = new QWidget(this);
    auto* feedbackRow = new QHBoxLayout(_feedback);
    feedbackRow->setContentsMargins(8, 4, 4, 4);
    _feedbackText = new QLabel(_feedback);
    _feedbackText->setObjectName(QStringLiteral("copy-information-notice"));
    _feedbackText->setWordWrap(true);
    auto* dismiss = new QToolButton(_feedback);
    dismiss->setObjectName(QStringLiteral("copy-information-dismiss-notice"));
    dismiss->setText(QStringLiteral("×"));
    dismiss->setToolTip(copiesText(texts.close));
    connect(dismiss, &QToolButton::clicked, this, &CollectionCopiesDialog::dismissFeedback);
    feedbackRow->addWidget(_feedbackText, 1);
    feedbackRow->addWidget(dismiss);
    footer->addWidget(_feedback, 1);
    _loadingText = new QLabel(copiesText(texts.loading), this);
    _loadingText->setFont(AppTheme::textFont(12, QFont::Bold));
    footer->addWidget(_loadingText);
    footer->addStretch(0);
    _deleteSelected = new QPushButton(this);
    _deleteSelected->setObjectName(QStringLiteral("copy-information-delete-selected"));
    // Outlined in the danger colour: the red text on the theme's filled red button could not be read.
    _deleteSelected->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background-color: transparent; border: 1px solid %1; }")
            .arg(QColor(AppColors::error).name()));
    _closeButton = new QPushButton(this);
    _closeButton->setObjectName(QStringLiteral("copy-information-close"));
    _addCopies = new QPushButton(copiesText(texts.addCopies), this);
    _addCopies->setObjectName(QStringLiteral("copy-information-add"));
    _editCopy = new QPushButton(copiesText(texts.editCopy), this);
    _editCopy->setObjectName(QStringLiteral("copy-information-edit"));
    _saveButton = new QPushButton(this);
    _saveButton->setObjectName(QStringLiteral("copy-information-save"));
    for (QPushButton* button : {_recordArrival, _archive, _restore}) {
        if (!button) continue;
        button->setAutoDefault(false);
        footer->addWidget(button);
    }
    for (QPushButton* button : {_deleteSelected, _closeButton, _addCopies, _editCopy, _saveButton}) {
        button->setAutoDefault(false);
        footer->addWidget(button);
    }
    layout->addLayout(footer);
    AppTheme::setButtonVariant(_closeButton, ButtonVariant::Text);
    AppTheme::setButtonVariant(_addCopies, ButtonVariant::Secondary);
    AppTheme::setButtonVariant(_editCopy, ButtonVariant::Secondary);
    for (QPushButton* button : {_archive, _restore}) {
        if (button) AppTheme::setButtonVariant(button, ButtonVariant::Secondary);
    }
    connect(_deleteSelected, &QPushButton::clicked, this, &CollectionCopiesDialog::requestSelectedCopyDeletion);
    connect(_closeButton, &QPushButton::clicked, this, &CollectionCopiesDialog::cancelOrClose);
    connect(_addCopies, &QPushButton::clicked, this, &CollectionCopiesDialog::addCopies);
    connect(_editCopy, &QPushButton::clicked, this, &CollectionCopiesDialog::startEditing);
    connect(_saveButton, &QPushButton::clicked, this, &CollectionCopiesDialog::save);
}

void CollectionCopiesDialog::loadCopies() {
    _loading = true;
    _loadFailed = false;
    refreshFooter();
    auto load = _options.callbacks.loadCopyRows;
    const SessionCollectionRow row = _options.row;
    runInBackground(
        this,
        [load, row] {
            if (!load) throw std::runtime_error("The copies cannot be loaded here.");
            return load(row);
        },
        [this](Json loaded) {
            _rows->applyLoadedRows(loaded);
            _copiesHydrated = true;
            _loading = false;
            refresh();
            emit loadFinished();
        },
        [this](std::exception_ptr failure) {
            _loading = false;
            _loadFailed = true;
            setError(describeFailure(failure));
            emit loadFinished();
        });
}

std::vector<Json> CollectionCopiesDialog::viewerColumns() const {
    return copyViewerFields(_rows->fields(), _rows->rows(), _rows->libraries(), copiesTexts().library);
}

std::vector<std::size_t> CollectionCopiesDialog::visibleIndexes() const {
    return _rows->visibleIndexes(_search->text().toStdString(), _statusFilter.toStdString(), viewerColumns());
}

QWidget* CollectionCopiesDialog::buildHeader() {
    const CopiesDialogTexts& texts = copiesTexts();
    const SessionCollectionRow& row = _options.row;
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("copy-information-item-context"));
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    const CollectionMaterialTypePreset type = copiesHeaderMaterialType(row, _options.materialTypes);
    CoverPreviewFrame::Source cover;
    cover.hasImage = !trim(row.imageUrl).empty();
    cover.source = QString::fromStdString(trim(row.imageUrl));
    cover.materialKey = QString::fromStdString(type.key);
    cover.materialName = QString::fromStdString(type.name);
    auto* frame = new CoverPreviewFrame(cover, header);
    frame->setObjectName(QStringLiteral("copy-information-item-cover"));
    frame->setFixedSize(42, 56);
    line->addWidget(frame, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto elided = [header](const QString& text, const char* name, const QFont& font) {
        auto* label = new QLabel(header);
        label->setObjectName(QString::fromLatin1(name));
        label->setFont(font);
        label->setText(text);
        label->setToolTip(text);
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(40);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // A Latin title still starts on the reading side of an Arabic screen.
        label->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter |
                            (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        return label;
    };
    auto* caption = elided(copiesText(texts.copyInformation), "copy-information-caption", AppTheme::textFont(12, QFont::Bold));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(AppColors::brandTeal).name()));
    const std::string titleText = trim(row.title).empty() ? std::string(texts.untitledItem) : row.title;
    const std::string author = collectionRowAuthor(row);
    column->addWidget(caption);
    column->addWidget(elided(QString::fromStdString(titleText), "copy-information-item-title", AppTheme::textFont(17, QFont::Bold)));
    auto* authorLabel = elided(QString::fromStdString(author.empty() ? std::string(texts.authorUnavailable) : author),
                               "copy-information-item-author", AppTheme::textFont(13));
    authorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(
        QColor(AppColors::forTheme(AppTheme::isDarkActive()).mutedText).name()));
    column->addWidget(authorLabel);
    line->addLayout(column, 1);
    return header;
}

void CollectionCopiesDialog::arrangeToolbar(int width) {
    auto* grid = static_cast<QGridLayout*>(_toolbar->layout());
    const bool stacked = width < 720;
    if (grid->count() > 0 && stacked == _toolbarStacked) return;
    _toolbarStacked = stacked;
    grid->removeWidget(_search);
    grid->removeWidget(_status);
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 0);
    if (stacked) {
        grid->setVerticalSpacing(10);
        grid->addWidget(_search, 0, 0);
        grid->addWidget(_status, 1, 0);
        grid->setColumnStretch(0, 1);
    } else {
        grid->setHorizontalSpacing(12);
        grid->addWidget(_search, 0, 0);
        grid->addWidget(_status, 0, 1);
        grid->setColumnStretch(0, 2);
        grid->setColumnStretch(1, 1);
    }
}

void CollectionCopiesDialog::chooseStatus(const QString& status) {
    _statusFilter = status.isEmpty() ? QStringLiteral("all") : status;
    _status->setValue(_statusFilter);
    refreshTable();
}

void CollectionCopiesDialog::refresh() {
    refreshStatusChoices();
    refreshTable();
    refreshFooter();
}

void CollectionCopiesDialog::refreshStatusChoices() {
    std::vector<AppSelectItem<QString>> items{{QStringLiteral("all"), copiesText(copiesTexts().allStatuses)}};
    for (const std::string& status : _rows->statusChoices()) {
        // The stored status is the value; a built-in one reads in the user's language.
        const std::string shown = copyChoiceName(status, copiesTexts().language).value_or(status);
        items.push_back({QString::fromStdString(status), QString::fromStdString(shown)});
    }
    _status->setItems(std::move(items));
    _status->setValue(_statusFilter);
}

void CollectionCopiesDialog::refreshTable() {
    if (_rows->periodical()) {
        refreshPeriodical();
        return;
    }
    _shownIndexes = visibleIndexes();
    const std::vector<Json> columns = viewerColumns();
    if (!_editing) {
        _tables->setCurrentWidget(_viewTable);
        _viewTable->setEntries(columns, _rows->rows(), _shownIndexes, _options.canDeleteCopies, _selected,
                               _options.dateFormat);
        return;
    }
    showEditRows(columns);
}

void CollectionCopiesDialog::showEditRows(const std::vector<Json>& columns) {
    Json shown = Json::array();
    for (const std::size_t index : _shownIndexes) shown.push_back(_rows->rows()[index]);
    // The editors are numbered by their place in the shown list; errors are kept by row index.
    std::map<std::string, std::string> errors;
    for (std::size_t line = 0; line < _shownIndexes.size(); ++line) {
        const std::string prefix = std::to_string(_shownIndexes[line]) + ".";
        for (const auto& [key, message] : _rows->cellErrors()) {
            if (key.rfind(prefix, 0) == 0) errors[std::to_string(line) + "." + key.substr(prefix.size())] = message;
        }
    }
    if (!_editTable) {
        CopyRowsTable::Callbacks callbacks;
        callbacks.onCellChanged = [this](std::size_t line, const std::string& key, const Json& value) {
            if (line < _shownIndexes.size()) changeCell(_shownIndexes[line], key, value);
        };
        callbacks.onAccessionHeading = [this] { openAccessionSettings(); };
        if (_options.canDeleteCopies) {
            callbacks.onRowTicked = [this](std::size_t line, bool ticked) {
                if (line < _shownIndexes.size()) setRowSelected(_shownIndexes[line], ticked);
            };
            callbacks.onAllTicked = [this](bool ticked) { setAllRowsSelected(_shownIndexes, ticked); };
        }
        _editTable = new CopyRowsTable(editableCopyColumns(columns), &_options.context, std::move(callbacks), _tables);
        _editColumns = columns;
        _tables->addWidget(_editTable);
    } else if (columns != _editColumns) {
        // New columns (a value stored under a new key, a periodical's column order): new editors.
        _editColumns = columns;
        auto* old = _editTable;
        _editTable = nullptr;
        old->deleteLater();
        _tables->removeWidget(old);
        showEditRows(columns);
        return;
    }
    _tables->setCurrentWidget(_editTable);
    // The copy dialog keeps the numbers as stored: no generated-number badges in its editors.
    _editTable->setRows(shown, EntryAccessionSettings{}, EntryBarcodeSettings{}, errors);
    std::set<std::size_t> tickedLines;
    for (std::size_t line = 0; line < _shownIndexes.size(); ++line) {
        if (_selected.count(_shownIndexes[line])) tickedLines.insert(line);
    }
    _editTable->setTicked(tickedLines);
}

void CollectionCopiesDialog::refreshFooter() {
    const CopiesDialogTexts& texts = copiesTexts();
    const bool isBusy = busy();
    const bool hasError = !_errorMessage.empty();
    _feedback->setVisible(hasError || !_successMessage.empty());
    const QString notice = QString::fromStdString(hasError ? _errorMessage : _successMessage);
    const bool newNotice = notice != _feedbackText->text();
    _feedbackText->setText(notice);
    _feedback->setAccessibleName(notice);
    if (newNotice && !notice.isEmpty()) {
        // The strip is a live region: a new notice is announced.
        QAccessibleEvent alert(_feedback, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
    _feedback->setObjectName(hasError ? QStringLiteral("copy-information-error-notice")
                                      : QStringLiteral("copy-information-success-notice"));
    _feedbackText->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor(hasError ? AppColors::error : AppColors::secondary).name()));
    _loadingText->setVisible(!hasError && _loading);
    _deleteSelected->setVisible(_options.canDeleteCopies && !_selected.empty());
    _deleteSelected->setText(QString::fromStdString(fillCopiesText(texts.deleteSelected, std::to_string(_selected.size()))));
    _deleteSelected->setEnabled(!isBusy);
    _closeButton->setText(copiesText(_editing ? texts.cancel : texts.close));
    _closeButton->setEnabled(!_saving && !_loading);
    _addCopies->setVisible(!_options.handoffMode);
    _addCopies->setEnabled(!isBusy);
    _editCopy->setVisible(!_editing && !_options.handoffMode);
    _editCopy->setEnabled(!isBusy);
    _saveButton->setVisible(_editing);
    _saveButton->setText(copiesText(texts.save) + (_saving ? QStringLiteral("...") : QString()));
    _saveButton->setEnabled(!isBusy && _rows->hasUnsavedChanges());
    // No settings save while rows load, save or are deleted.
    if (_viewTable->accessionHeadingButton()) _viewTable->accessionHeadingButton()->setEnabled(!isBusy);
    if (_editTable && _editTable->accessionHeadingButton()) _editTable->accessionHeadingButton()->setEnabled(!isBusy);
    if (_rows->periodical()) refreshPeriodicalFooter();
}

void CollectionCopiesDialog::setError(const std::string& message) {
    _errorMessage = message;
    _successMessage.clear();
    _feedbackTimer->start();
    refreshFooter();
}

void CollectionCopiesDialog::setSuccess(const std::string& message) {
    _successMessage = message;
    _errorMessage.clear();
    _feedbackTimer->start();
    refreshFooter();
}

void CollectionCopiesDialog::dismissFeedback() {
    _feedbackTimer->stop();
    _errorMessage.clear();
    _successMessage.clear();
    refreshFooter();
}

void CollectionCopiesDialog::startEditing() {
    if (busy()) return;
    if (periodicalMode()) {
        if (const auto* group = targetIssueGroup()) editCopiesForIssue(*group);
        return;
    }
    _periodicalView = "copies";
    _editing = true;
    _errorMessage.clear();
    _successMessage.clear();
    refresh();
}

void CollectionCopiesDialog::addCopies() {
    if (busy() || _options.handoffMode) return;
    if (periodicalMode()) {
        // From the issue list the target issue; while editing, the selected issue only.
        const auto* group = _editing ? periodicals::findPeriodicalIssueGroup(_issueGroups, _selectedIssueGroupKey)
                                     : targetIssueGroup();
        if (group) appendCopyForIssue(*group);
        return;
    }
    _periodicalView = "copies";
    _errorMessage.clear();
    _successMessage.clear();
    const Json added = _rows->appendCopyRow();
    _editing = true;
    refresh();
    refreshPendingAccessionPreview(added);
}

void CollectionCopiesDialog::changeCell(std::size_t index, const std::string& key, const Json& value) {
    const bool hadError = _rows->cellErrors().count(std::to_string(index) + "." + key) > 0;
    _successMessage.clear();
    _rows->changeCell(index, key, value);
    // Rebuilding the editors while typing would move the cursor: only a cleared error redraws them.
    if (hadError) refreshTable();
    refreshFooter();
}

void CollectionCopiesDialog::setRowSelected(std::size_t index, bool selected) {
    if (selected) {
        _selected.insert(index);
    } else {
        _selected.erase(index);
    }
    refreshFooter();
}

void CollectionCopiesDialog::setAllRowsSelected(const std::vector<std::size_t>& indexes, bool selected) {
    for (const std::size_t index : indexes) {
        if (selected) {
            _selected.insert(index);
        } else {
            _selected.erase(index);
        }
    }
    refreshTable();
    refreshFooter();
}

void CollectionCopiesDialog::cancelOrClose() {
    if (_saving || _loading) return;
    if (!_editing || _options.handoffMode) {
        accept();
        return;
    }
    _accessionPreviews.invalidate();
    _editing = false;
    if (_rows->periodical()) _periodicalView = "issues";
    _errorMessage.clear();
    _successMessage.clear();
    _selected.clear();
    _rows->cancelEdits();
    refresh();
}

void CollectionCopiesDialog::save() {
    SaveArguments arguments;
    saveRows(std::move(arguments));
}

void CollectionCopiesDialog::finishSave(bool saved, const std::function<void(bool)>& done) {
    if (done) done(saved);
    emit saveFinished(saved);
}

void CollectionCopiesDialog::saveRows(SaveArguments arguments) {
    const Json rows = arguments.rowsToSave.value_or(_rows->rows());
    const bool deleting = arguments.deletion && !arguments.deletion->copyIds.empty();
    if (_saving || (!deleting && !_rows->hasUnsavedChanges())) {
        finishSave(false, arguments.done);
        return;
    }
    // A preview answering after this would write numbers into rows that are being saved.
    _accessionPreviews.invalidate();
    _saving = true;
    _errorMessage.clear();
    _successMessage.clear();
    _rows->clearCellErrors();
    if (const auto problem = _rows->validate(rows)) {
        // A cell of the rows to keep is not a cell of the shown list: only the message then.
        if (arguments.rowsToSave) _rows->clearCellErrors();
        _saving = false;
        refreshTable();
        setError(*problem);
        finishSave(false, arguments.done);
        return;
    }
    refresh();
    const auto request = std::make_shared<CollectionCopiesDialogRows::SaveRequest>(_rows->saveRequest(rows));
    const auto callbacks = _options.callbacks;
    std::optional<CollectionCopyDeletionRequest> deletion;
    if (deleting) deletion = arguments.deletion;
    const std::string successMessage =
        arguments.successMessage.empty() ? std::string(copiesTexts().saved) : arguments.successMessage;
    auto done = arguments.done;
    runInBackground(
        this,
        [callbacks, request, deletion] {
            if (!deletion) {
                if (!callbacks.saveCopyRows) throw std::runtime_error("The copies cannot be saved here.");
                return callbacks.saveCopyRows(request->record, request->rows, request->copyFields);
            }
            if (!callbacks.saveCopyRowsWithDeletion) {
                throw std::runtime_error(std::string(copiesDialogTextsEnglish().cannotDelete));
            }
            return callbacks.saveCopyRowsWithDeletion(request->record, request->rows, request->copyFields, *deletion);
        },
        [this, request, successMessage, done](SessionCollectionRow saved) {
            _rows->applySaved(request->rows, saved);
            _saving = false;
            if (_options.handoffMode) {
                finishSave(true, done);
                accept();
                return;
            }
            _selected.clear();
            _editing = false;
            if (_rows->periodical()) _periodicalView = "issues";
            refresh();
            setSuccess(successMessage);
            finishSave(true, done);
        },
        [this, done](std::exception_ptr failure) {
            _saving = false;
            std::string message;
            try {
                std::rethrow_exception(failure);
            } catch (const collection_repository::CollectionCopyValidationException& refused) {
                if (refused.rowIndex && refused.field) _rows->markCellError(*refused.rowIndex, *refused.field, refused.what());
                message = copiesTexts().checkHighlighted;
            } catch (...) {
                message = describeFailure(failure);
            }
            refreshTable();
            setError(message);
            finishSave(false, done);
        });
}

void CollectionCopiesDialog::requestSelectedCopyDeletion() {
    if (_selected.empty() || _deleting || _saving || !_options.canDeleteCopies) return;
    const CopyDeletionPlan plan = planCopyDeletion(_selected, _rows->rows(), _rows->baselineRows());
    if (plan.indexes.empty()) return;
    _deleting = true;
    _errorMessage.clear();
    _successMessage.clear();
    refreshFooter();
    if (plan.copyIds.empty()) {
        confirmDeletion(plan);
        return;
    }
    auto preview = _options.callbacks.previewCopyDeletion;
    const auto ids = plan.copyIds;
    runInBackground(
        this,
        [preview, ids] {
            if (!preview) throw std::runtime_error(std::string(copiesDialogTextsEnglish().cannotDelete));
            return preview(ids);
        },
        [this, plan](Json answer) {
            if (!copyDeletionPreviewAllows(answer, plan.copyIds.size())) {
                _deleting = false;
                setError(std::string(copiesTexts().cannotDelete));
                return;
            }
            confirmDeletion(plan);
        },
        [this](std::exception_ptr failure) {
            const std::string message = describeFailure(failure);
            SupportLogger::error(kCopiesDialogSource, "previewCopyDeletion", message);
            _deleting = false;
            // The failure's own text: "no network" is not "circulation history".
            setError(message);
        });
}

void CollectionCopiesDialog::confirmDeletion(const CopyDeletionPlan& plan) {
    std::string code;
    try {
        code = drawCopyDeletionCode();
    } catch (const std::exception& failure) {
        SupportLogger::error(kCopiesDialogSource, "previewCopyDeletion", failure.what());
        _deleting = false;
        setError(failure.what());
        return;
    }
    const std::string count = std::to_string(plan.indexes.size());
    // Unsaved edits of the copies that stay are saved together with the deletion.
    const bool pendingEdits = _rows->hasUnsavedChanges() && !_options.handoffMode;
    auto* confirm = new CopyDeletionConfirmDialog(plan.indexes.size(), code, pendingEdits, {}, this);
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<CopyDeletionConfirmDialog> dialog(confirm);
    auto onConfirm = [this, dialog, plan, code, count](const std::string& reason, const std::string& input) {
        SaveArguments arguments;
        arguments.deletion = CollectionCopyDeletionRequest{plan.copyIds, reason, code, input};
        arguments.rowsToSave = plan.rowsToKeep;
        arguments.successMessage = fillCopiesText(copiesTexts().copiesDeleted, count);
        arguments.done = [dialog](bool saved) {
            if (dialog) dialog->finish(saved);
        };
        saveRows(std::move(arguments));
    };
    confirm->setConfirmHandler(std::move(onConfirm));
    const std::size_t selectedCount = plan.indexes.size();
    const std::size_t persistedCount = plan.copyIds.size();
    connect(confirm, &QDialog::finished, this, [this, selectedCount, persistedCount](int result) {
        if (result == QDialog::Accepted) {
            SupportLogger::action(kCopiesDialogSource, "deleteSelectedCopies",
                                  "selected=" + std::to_string(selectedCount) +
                                      " persisted=" + std::to_string(persistedCount));
        }
        _deleting = false;
        refreshFooter();
    });
    confirm->open();
}

}  // namespace shelvora

#include "moc_collection_copies_dialog.cpp"
