#include "features/collection_manager/presentation/copies/collection_copies_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <chrono>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/collection_copies_dialog_rows.h"
#include "features/collection_manager/domain/copies_dialog_texts.h"
#include "features/collection_manager/domain/copy_viewer_fields.h"
#include "core/domain/collection/material_json_values.h"
#include "features/collection_manager/domain/periodical_issue_keys.h"
#include "features/collection_manager/presentation/copies/copy_information_table.h"
#include "features/collection_manager/presentation/copies/periodical_issue_location_dialog.h"
#include "features/collection_manager/presentation/copies/periodical_issue_views.h"
#include "features/collection_manager/presentation/copy_rows/copy_rows_table.h"

// The issue mode of the copies dialog for a periodical: issue groups by scope, the issue list or
// the copy rows of one issue, a copy added to an issue, and whole issues archived or restored.
namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using periodicals::PeriodicalIssueGroup;

const CopiesDialogTexts& issueModeTexts() { return copiesDialogTexts(LocalizationScope::current()); }
QString issueModeText(std::string_view text) { return LocalizationScope::text(text); }

periodicals::IssueGroupTexts issueModeGroupTexts() {
    const CopiesDialogTexts& texts = issueModeTexts();
    return {texts.notSet, texts.volumeShort, texts.numberShort};
}

std::string issueModeScopeLabel(const std::string& scope) {
    const CopiesDialogTexts& texts = issueModeTexts();
    return std::string(scope == "current"    ? texts.scopeCurrent
                       : scope == "past"     ? texts.scopePast
                       : scope == "archived" ? texts.scopeArchived
                                             : texts.scopeAll);
}

std::string issueModeNowUtc() { return formatUtcIsoTime(systemClockInstance().now()); }

std::string issueModeNewCopyId() {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            systemClockInstance().now().time_since_epoch())
                            .count();
    return "copy-" + std::to_string(micros);
}

}  // namespace

bool CollectionCopiesDialog::periodicalMode() const { return _rows->periodical() && !_options.handoffMode; }

void CollectionCopiesDialog::buildPeriodicalParts(QVBoxLayout* layout) {
    if (!_rows->periodical()) return;
    const CopiesDialogTexts& texts = issueModeTexts();
    if (!_options.handoffMode) {
        _issueControls = new PeriodicalIssueControls(this);
        _issueControls->onScope = [this](const std::string& scope) { choosePeriodicalScope(scope); };
        _issueControls->onView = [this](const std::string& view) { choosePeriodicalView(view); };
        _issueControls->onSort = [this](const std::string& sort) { choosePeriodicalSort(sort); };
        layout->addWidget(_issueControls);
    }
    _issueCaption = new QLabel(this);
    _issueCaption->setObjectName(QStringLiteral("periodical-copy-context"));
    _issueCaption->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; padding: 8px 12px; }")
                                     .arg(AppColors::withOpacity(AppColors::brandTeal, 0.10).name(QColor::HexArgb)));
    _issueTable = new PeriodicalIssueGroupsTable(this);
    _issueTable->onSelect = [this](const std::string& key) { selectIssueGroup(key); };
    _issueTable->onTick = [this](const std::string& key, bool ticked) { tickIssueGroup(key, ticked); };
    _issueEmpty = new PeriodicalScopeEmptyState(this);
    _recordArrival = new QPushButton(issueModeText(texts.recordArrival), this);
    _recordArrival->setObjectName(QStringLiteral("periodical-record-arrival"));
    connect(_recordArrival, &QPushButton::clicked, this, [this] {
        if (!busy() && _options.onRecordArrival) _options.onRecordArrival();
    });
    _archive = new QPushButton(this);
    _archive->setObjectName(QStringLiteral("periodical-archive"));
    connect(_archive, &QPushButton::clicked, this, &CollectionCopiesDialog::archiveSelectedPastIssues);
    _restore = new QPushButton(this);
    _restore->setObjectName(QStringLiteral("periodical-restore"));
    connect(_restore, &QPushButton::clicked, this, &CollectionCopiesDialog::restoreSelectedArchivedIssues);
}

void CollectionCopiesDialog::refreshPeriodical() {
    const std::vector<std::size_t> visible = visibleIndexes();
    std::vector<periodicals::IssueEntry> entries;
    entries.reserve(visible.size());
    for (const std::size_t index : visible) entries.emplace_back(index, _rows->rows()[index]);
    // Before the first load only the opener's knowledge of the record's copies counts.
    bool knownCopies = false;
    if (!_loading) {
        if (_rows->savedRow()) {
            knownCopies = _rows->savedRow()->copyRows.is_array() && !_rows->savedRow()->copyRows.empty();
        } else if (_copiesHydrated) {
            knownCopies = !_rows->baselineRows().empty();
        } else {
            knownCopies = (_options.row.copyRows.is_array() && !_options.row.copyRows.empty()) || _options.row.copies > 0;
        }
    }
    const bool markCurrent = !_options.periodicalDueToday;
    _issueGroups.clear();
    if (_editing || knownCopies) _issueGroups = periodicals::buildPeriodicalIssueGroups(entries, issueModeGroupTexts(), markCurrent);
    _shownGroups = periodicals::sortPeriodicalIssueGroups(
        periodicals::filterPeriodicalIssueGroups(_issueGroups, _periodicalScope), _periodicalSort);
    if (_periodicalScope != "past" && _periodicalScope != "archived") _selectedIssueKeys.clear();
    _periodicalCounts = {periodicals::periodicalGroupsCopyCount(periodicals::filterPeriodicalIssueGroups(_issueGroups, "current")),
                         periodicals::periodicalGroupsCopyCount(periodicals::filterPeriodicalIssueGroups(_issueGroups, "past")),
                         periodicals::periodicalGroupsCopyCount(periodicals::filterPeriodicalIssueGroups(_issueGroups, "archived")),
                         periodicals::periodicalGroupsCopyCount(_issueGroups)};
    // "Record Arrival" looks at every row, whatever the search hides.
    std::vector<periodicals::IssueEntry> all;
    for (std::size_t index = 0; index < _rows->rows().size(); ++index) all.emplace_back(index, _rows->rows()[index]);
    _currentIssueExists = false;
    if (_editing || knownCopies) {
        for (const auto& group : periodicals::buildPeriodicalIssueGroups(all, issueModeGroupTexts(), markCurrent)) {
            _currentIssueExists = _currentIssueExists || group.current;
        }
    }
    if (_issueControls) _issueControls->present(_periodicalScope, _periodicalView, _periodicalSort, _periodicalCounts);

    const bool emptyScope = periodicalMode() && !_loading && !_editing && _search->text().trimmed().isEmpty() &&
                            _statusFilter == QStringLiteral("all") && _periodicalScope != "all" && _shownGroups.empty();
    _toolbar->setVisible(!emptyScope);
    _issueCaption->setVisible(false);
    if (emptyScope) {
        _issueEmpty->setScope(_periodicalScope);
        _tables->setCurrentWidget(_issueEmpty);
        _shownIndexes.clear();
        return;
    }
    if (_periodicalView == "issues" && !_editing && periodicalMode()) {
        const PeriodicalIssueGroup* target = targetIssueGroup();
        _issueTable->setGroups(_shownGroups, _loading, _options.dateFormat, _periodicalScope,
                               target ? target->issueGroupKey : std::string(), _selectedIssueKeys);
        _tables->setCurrentWidget(_issueTable);
        _shownIndexes.clear();
        return;
    }
    _shownIndexes.clear();
    for (const auto& [index, row] : periodicals::periodicalRowsFromGroups(_shownGroups, _periodicalSort)) {
        if (_selectedIssueGroupKey && periodicals::periodicalIssueGroupKey(row, index) != *_selectedIssueGroupKey) continue;
        _shownIndexes.push_back(index);
    }
    if (!_editing && periodicalMode()) {
        const PeriodicalIssueGroup* selected = periodicals::findPeriodicalIssueGroup(_issueGroups, _selectedIssueGroupKey);
        const CopiesDialogTexts& texts = issueModeTexts();
        const std::string caption = selected ? std::string(texts.issue) + ": " + selected->title + " - " + std::string(texts.copyRows)
                                             : issueModeScopeLabel(_periodicalScope) + " - " + std::string(texts.copyRows);
        _issueCaption->setText(QString::fromStdString(caption));
        _issueCaption->setVisible(true);
    }
    const std::vector<Json> columns =
        periodicals::periodicalCopyViewerFields(viewerColumns(), _rows->fields(), _rows->accessionGenerated());
    if (!_editing) {
        _tables->setCurrentWidget(_viewTable);
        _viewTable->setEntries(columns, _rows->rows(), _shownIndexes, _options.canDeleteCopies, _selected,
                               _options.dateFormat);
        return;
    }
    showEditRows(columns);
}

const PeriodicalIssueGroup* CollectionCopiesDialog::targetIssueGroup() const {
    if (const auto* selected = periodicals::findPeriodicalIssueGroup(_issueGroups, _selectedIssueGroupKey)) return selected;
    return _shownGroups.empty() ? nullptr : &_shownGroups.front();
}

void CollectionCopiesDialog::refreshPeriodicalFooter() {
    const CopiesDialogTexts& texts = issueModeTexts();
    const bool isBusy = busy();
    const bool issueList = periodicalMode() && !_editing && _periodicalView == "issues";
    const std::size_t ticked = periodicals::periodicalTickedGroupCount(_shownGroups, _selectedIssueKeys);
    const QString count = ticked > 1 ? QStringLiteral(" %1").arg(ticked) : QString();
    _recordArrival->setVisible(periodicalMode() && !_editing && _options.onRecordArrival && !_currentIssueExists);
    _recordArrival->setEnabled(!isBusy);
    _archive->setVisible(issueList && _periodicalScope == "past" && ticked > 0);
    _archive->setText(issueModeText(texts.archive) + count);
    _archive->setEnabled(!isBusy);
    _restore->setVisible(issueList && _periodicalScope == "archived" && ticked > 0);
    _restore->setText(issueModeText(texts.restore) + count);
    _restore->setEnabled(!isBusy);
    if (!periodicalMode()) return;
    _addCopies->setText(issueModeText(_editing ? texts.addCopies : texts.addCopy));
    _editCopy->setText(issueModeText(texts.editCopies));
    const bool hasTarget = targetIssueGroup() != nullptr;
    const bool hasSelected = periodicals::findPeriodicalIssueGroup(_issueGroups, _selectedIssueGroupKey) != nullptr;
    _addCopies->setEnabled(!isBusy && (_editing ? hasSelected : hasTarget));
    _editCopy->setEnabled(!isBusy && hasTarget);
}

void CollectionCopiesDialog::choosePeriodicalScope(const std::string& scope) {
    _periodicalScope = scope;
    _selectedIssueGroupKey.reset();
    _selectedIssueKeys.clear();
    _selected.clear();
    refresh();
}

void CollectionCopiesDialog::choosePeriodicalView(const std::string& view) {
    _periodicalView = view;
    if (view == "issues") _selectedIssueGroupKey.reset();
    _selected.clear();
    refresh();
}

void CollectionCopiesDialog::choosePeriodicalSort(const std::string& sort) {
    _periodicalSort = sort;
    refresh();
}

void CollectionCopiesDialog::selectIssueGroup(const std::string& key) {
    _selectedIssueGroupKey = key;
    refreshFooter();
}

void CollectionCopiesDialog::tickIssueGroup(const std::string& key, bool ticked) {
    if (ticked) {
        _selectedIssueKeys.insert(key);
    } else {
        _selectedIssueKeys.erase(key);
    }
    refreshFooter();
}

void CollectionCopiesDialog::appendCopyForIssue(const PeriodicalIssueGroup& group) {
    const Json source = group.entries.empty() ? Json::object() : group.entries.front().second;
    const Json& shared = material_json::member(_rows->copyFields(), "standard");
    Json added = shared.is_object() ? shared : Json::object();
    added["copyId"] = issueModeNewCopyId();
    added["issueGroupKey"] = group.issueGroupKey;
    added["periodicalIssueKey"] = "";
    added["createdAt"] = issueModeNowUtc();
    const std::string status = material_json::trimmedText(source, "status");
    added["status"] = status.empty() ? "available" : status;
    const std::string arrival = material_json::trimmedText(source, "periodicalStatus");
    added["periodicalStatus"] = arrival.empty() ? "received" : arrival;
    for (const char* key : {"issueDate", "coverDate", "publicationDate", "volumeNumber", "issueNumber", "edition", "section",
                            "sectionSupplement", "shelfLocation", "lendingRestriction"}) {
        if (!material_json::trimmedText(source, key).empty()) added[key] = source[key];
    }
    Json groupRows = Json::array();
    for (const auto& entry : group.entries) groupRows.push_back(entry.second);
    added = withCopyLibraryDefault(std::move(added),
                                   selectCopyLibraryId(source, _rows->libraries(), _options.row.libraryIds, groupRows),
                                   _rows->libraries());
    std::set<std::size_t> indexes;
    for (const auto& entry : group.entries) indexes.insert(entry.first);
    Json rows = periodicals::stabilizePeriodicalIssueRows(_rows->rows(), indexes, group.issueGroupKey);
    rows.push_back(added);
    _selectedIssueGroupKey = group.issueGroupKey;
    _periodicalView = "copies";
    _editing = true;
    _errorMessage.clear();
    _successMessage.clear();
    _rows->replaceRows(std::move(rows));
    _rows->applyPendingAccessions();
    _rows->replaceRows(_rows->normalizeRows(_rows->rows()));
    refresh();
    refreshPendingAccessionPreview(added);
}

void CollectionCopiesDialog::editCopiesForIssue(const PeriodicalIssueGroup& group) {
    std::set<std::size_t> indexes;
    for (const auto& entry : group.entries) indexes.insert(entry.first);
    _selectedIssueGroupKey = group.issueGroupKey;
    _periodicalView = "copies";
    _editing = true;
    _errorMessage.clear();
    _successMessage.clear();
    _rows->pinIssueRows(indexes, group.issueGroupKey);
    refresh();
}

PeriodicalIssueLocationDialog* CollectionCopiesDialog::issueLocationDialog() const {
    return _issueDialog && _issueDialog->isVisible() ? _issueDialog.data() : nullptr;
}

void CollectionCopiesDialog::archiveSelectedPastIssues() { moveSelectedIssues(true); }

void CollectionCopiesDialog::restoreSelectedArchivedIssues() { moveSelectedIssues(false); }

void CollectionCopiesDialog::moveSelectedIssues(bool archive) {
    if (busy() || _selectedIssueKeys.empty() || issueLocationDialog()) return;
    // Exactly the ticked issues that are shown: the button counts these.
    const std::vector<std::size_t> indexes = periodicals::periodicalTickedRowIndexes(_shownGroups, _selectedIssueKeys);
    if (indexes.empty()) return;
    const std::size_t issueCount = periodicals::periodicalTickedGroupCount(_shownGroups, _selectedIssueKeys);
    QString library;
    if (archive) {
        Json concerned = Json::array();
        for (const std::size_t index : indexes) concerned.push_back(_rows->rows()[index]);
        const Json& shared = material_json::member(_rows->copyFields(), "standard");
        library = QString::fromStdString(selectCopyLibraryId(shared.is_object() ? shared : Json::object(), _rows->libraries(),
                                                             _options.row.libraryIds, concerned));
    }
    auto* dialog = new PeriodicalIssueLocationDialog(
        archive ? PeriodicalIssueLocationDialog::Action::Archive : PeriodicalIssueLocationDialog::Action::Restore,
        issueCount, library, &_options.context, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    _issueDialog = dialog;
    connect(dialog, &QDialog::accepted, this, [this, dialog, archive, indexes] {
        const auto answer = dialog->answer();
        if (!answer || answer->shelfLocation.trimmed().isEmpty() || busy()) return;
        const std::string location = answer->shelfLocation.trimmed().toStdString();
        const std::string remarks = answer->remarks.trimmed().toStdString();
        const std::string now = issueModeNowUtc();
        Json rows = _rows->rows();
        for (const std::size_t index : indexes) {
            if (index >= rows.size()) continue;
            rows[index] = archive ? periodicals::archivePeriodicalRow(rows[index], location, remarks, now)
                                  : periodicals::restorePeriodicalRow(rows[index], location, remarks, now);
        }
        _rows->replaceRows(std::move(rows));
        _selectedIssueKeys.clear();
        refresh();
        SaveArguments arguments;
        const CopiesDialogTexts& texts = issueModeTexts();
        arguments.successMessage = std::string(archive ? texts.issuesArchived : texts.issuesRestored);
        saveRows(std::move(arguments));
    });
    dialog->open();
}

}  // namespace shelvora
