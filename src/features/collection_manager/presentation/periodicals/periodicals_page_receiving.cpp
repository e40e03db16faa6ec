// The periodicals page's receiving: arrivals and no-arrivals, archiving issue copies, the issue
// history, the row actions that start them and the ticks of the batch selection.
#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/errors/errors.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/bidi_text.h"
#include "core/widgets/column_fit.h"
#include "core/widgets/contextual_bulk_action_overlay.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/snack_bar.h"
#include "core/database/sqlite/modules/collection_items/periodical_summary.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/domain/collection_accession_mode_state.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "core/domain/collection/material_json_values.h"
#include "features/collection_manager/domain/periodical_issue_archive.h"
#include "features/collection_manager/domain/periodical_receiving.h"
#include "features/collection_manager/domain/periodical_receiving_texts.h"
#include "features/collection_manager/domain/periodical_schedule.h"
#include "features/collection_manager/domain/periodical_titles.h"
#include "features/collection_manager/domain/periodicals_page_rules.h"
#include "features/collection_manager/domain/periodicals_page_texts.h"
#include "features/collection_manager/presentation/collections/collections_copy_callbacks.h"
#include "features/collection_manager/presentation/periodicals/periodical_archive_dialog.h"
#include "features/collection_manager/presentation/periodicals/periodical_receive_dialog.h"
#include "features/collection_manager/presentation/periodicals/periodicals_batch_bar.h"
#include "features/collection_manager/presentation/periodicals/periodicals_page.h"
#include "features/collection_manager/presentation/periodicals/periodicals_page_copies.h"
#include "features/collection_manager/presentation/periodicals/periodicals_table_model.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

const PeriodicalReceivingTexts& receivingTexts() { return periodicalReceivingTexts(LocalizationScope::current()); }
QString receivingText(std::string_view text) { return LocalizationScope::text(text); }

// Arrivals are stamped in UTC by the store's clock, so a machine's own zone never moves the day.
std::string localIsoNow() { return formatUtcIsoTimeMillis(currentStoreClock().now()); }

}  // namespace

bool PeriodicalsPage::can(std::string_view permission) const {
    return !_services.hasPermission || _services.hasPermission(permission);
}

std::string PeriodicalsPage::todayText() const { return collection::periodicalFormatDate(today()); }

std::vector<Library> PeriodicalsPage::effectiveLibraries() const {
    if (!_libraries.empty()) return _libraries;
    Library fallback;
    fallback.id = periodicals::periodicalFallbackLibraryId(_services.activeLibraryId ? _services.activeLibraryId() : std::string());
    const std::string name = _services.establishmentName ? _services.establishmentName() : std::string();
    fallback.name = name.empty() ? "Main Library" : name;
    return {fallback};
}

void PeriodicalsPage::withLibraries(std::function<void()> next) {
    if (!_libraries.empty()) {
        next();
        return;
    }
    QPointer<PeriodicalsPage> self(this);
    loadLibraries([self, next] {
        if (self) next();
    });
}

void PeriodicalsPage::replaceRow(const SessionCollectionRow& row) {
    if (_items.replaceRow(row)) rebuild();
}

void PeriodicalsPage::afterCopySave(const SessionCollectionRow& saved, const QString& message, bool info, bool deletion) {
    replaceRow(saved);
    if (deletion) {
        _bannerTimer->stop();
        _banner->hide();
    } else {
        showStatus(message, false, info);
    }
    loadRows(true, true);
}

void PeriodicalsPage::showReceiveFailure(const std::string& prefix, const char* action, std::exception_ptr failure) {
    const std::string message = describeFailure(failure);
    SupportLogger::error("PeriodicalsPage", action, message);
    const QString text = QString::fromStdString(prefix + message);
    showStatus(text, true);
    showAppNotification(this, text, AppNotificationType::error);
}

// ---- Arrival and no-arrival ----

void PeriodicalsPage::openReceive(const SessionCollectionRow& row) {
    withLibraries([this, row] { receiveWithLibraries(row); });
}

void PeriodicalsPage::receiveWithLibraries(const SessionCollectionRow& row) {
    const auto libraries = effectiveLibraries();
    const std::string active = _services.activeLibraryId ? _services.activeLibraryId() : std::string();
    const std::string initial = periodicals::defaultIssueLibraryId(libraries, row.libraryIds, active);
    PeriodicalReceiveDialog dialog(row, libraries, initial, todayText(), _services.loadShelfLocations, this);
    dialog.setManualNumbering(normalizeAccessionMode(_accessionMode) == "manual");
    QPointer<PeriodicalsPage> self(this);
    if (dialog.exec() != QDialog::Accepted || !self || !dialog.request()) return;
    Json request = *dialog.request();
    request["title"] = row.title;
    auto repository = _services.items;
    const CalendarDate day = today();
    const std::string prefix(receivingTexts().openReceivingFailed);
    const std::string tooMany(receivingTexts().tooManyCopies);
    runInBackground(
        this,
        [repository, row, request, day, tooMany] {
            Json rows = loadPeriodicalCopyRows(repository, row, tooMany);
            const Json added = periodicals::periodicalArrivalCopyRows(request, request.value("copyCount", Json(1)),
                                                                      {localIsoNow(), periodicalNowMicros()});
            for (const auto& copy : added) rows.push_back(copy);
            return savePeriodicalCopyRows(repository, row, rows, row.copyFields, day, nullptr);
        },
        [this](SessionCollectionRow saved) { afterCopySave(saved, receivingText(receivingTexts().itemAdded), false, false); },
        [this, prefix](std::exception_ptr failure) { showReceiveFailure(prefix, "receiveIssue", failure); });
}

void PeriodicalsPage::recordNoArrival(const SessionCollectionRow& row) {
    withLibraries([this, row] { noArrivalWithLibraries(row); });
}

void PeriodicalsPage::noArrivalWithLibraries(const SessionCollectionRow& row) {
    const auto libraries = effectiveLibraries();
    const std::string active = _services.activeLibraryId ? _services.activeLibraryId() : std::string();
    const std::string libraryId = periodicals::defaultIssueLibraryId(libraries, row.libraryIds, active);
    const Json record = periodicals::periodicalNoArrivalRow(libraryId, periodicals::periodicalLibraryName(_libraries, libraryId),
                                                            todayText(), localIsoNow());
    auto repository = _services.items;
    const CalendarDate day = today();
    const std::string prefix(receivingTexts().noArrivalFailed);
    const std::string tooMany(receivingTexts().tooManyCopies);
    runInBackground(
        this,
        [repository, row, record, day, tooMany] {
            Json rows = loadPeriodicalCopyRows(repository, row, tooMany);
            rows.push_back(record);
            return savePeriodicalCopyRows(repository, row, rows, row.copyFields, day, nullptr);
        },
        [this](SessionCollectionRow saved) {
            afterCopySave(saved, receivingText(receivingTexts().noArrivalRecorded), true, false);
        },
        [this, prefix](std::exception_ptr failure) { showReceiveFailure(prefix, "recordNoArrival", failure); });
}

// ---- Archive ----

void PeriodicalsPage::archiveSelection() {
    const auto rows = selectedLoadedRows();
    if (rows.size() != 1) {
        // English in every language.
        showStatus(QStringLiteral("Select one periodical title at a time to archive issue copies."), true);
        return;
    }
    openArchive(rows.front());
}

void PeriodicalsPage::openArchive(const SessionCollectionRow& row) {
    auto repository = _services.items;
    const std::string prefix(receivingTexts().archiveFailed);
    const std::string tooMany(receivingTexts().tooManyCopies);
    runInBackground(
        this, [repository, row, tooMany] { return loadPeriodicalCopyRows(repository, row, tooMany); },
        [this, row, repository, prefix](Json rows) {
            PeriodicalArchiveDialog dialog(row, rows, this);
            QPointer<PeriodicalsPage> self(this);
            if (dialog.exec() != QDialog::Accepted || !self || !dialog.request()) return;
            std::set<std::string> keys;
            for (const auto& key : dialog.request()->value("copyIds", Json::array())) keys.insert(key.get<std::string>());
            const Json archived = periodicals::archivePeriodicalCopies(
                rows, keys, dialog.request()->value("archiveLocation", std::string()),
                dialog.request()->value("remarks", std::string()));
            const CalendarDate day = today();
            const long long count = static_cast<long long>(keys.size());
            runInBackground(
                this,
                [repository, row, archived, day] {
                    return savePeriodicalCopyRows(repository, row, archived, row.copyFields, day, nullptr);
                },
                [this, count](SessionCollectionRow saved) {
                    afterCopySave(saved,
                                  QString::fromStdString(fillCollectionsText(receivingTexts().archivedCopies,
                                                                             {{"count", std::to_string(count)}})),
                                  false, false);
                },
                [this, prefix](std::exception_ptr failure) { showReceiveFailure(prefix, "archiveIssues", failure); });
        },
        [this, prefix](std::exception_ptr failure) { showReceiveFailure(prefix, "archiveIssues", failure); });
}

// ---- Issue history ----

void PeriodicalsPage::openIssueHistory(const SessionCollectionRow& row) {
    if (!_services.openCopies) return;
    withLibraries([this, row] { issueHistoryWithLibraries(row); });
}

void PeriodicalsPage::issueHistoryWithLibraries(const SessionCollectionRow& row) {
    auto repository = _services.items;
    const CalendarDate day = today();
    CollectionCopiesRequest request;
    request.row = row;
    request.libraries = effectiveLibraries();
    request.materialTypes = _periodicalTypes;
    request.accessionMode = _accessionMode;
    request.accessionRevision = _accessionRevision;
    request.accessionModes = _services.accession;
    request.canManageAccessionSettings = can("organization.update");
    if (_services.datePattern) request.dateFormat = _services.datePattern();
    request.canDeleteCopies = can("collections.update") && can("collections.delete");
    request.periodicalDueToday = periodicals::isPeriodicalDueToday(row, day);
    request.callbacks = collectionCopiesCallbacks(repository, _periodicalTypes,
                                                  _services.activeLibraryId ? _services.activeLibraryId() : std::string());
    const std::string tooMany(receivingTexts().tooManyCopies);
    request.callbacks.loadCopyRows = [repository, tooMany](const SessionCollectionRow& record) {
        return loadPeriodicalCopyRows(repository, record, tooMany);
    };
    request.callbacks.saveCopyRows = [repository, day](const SessionCollectionRow& record, const Json& rows,
                                                       const Json& copyFields) {
        return savePeriodicalCopyRows(repository, record, rows, copyFields, day, nullptr);
    };
    request.callbacks.saveCopyRowsWithDeletion = [repository, day](const SessionCollectionRow& record, const Json& rows,
                                                                   const Json& copyFields,
                                                                   const CollectionCopyDeletionRequest& deletion) {
        return savePeriodicalCopyRows(repository, record, rows, copyFields, day, &deletion);
    };
    auto arrival = std::make_shared<bool>(false);
    request.onRecordArrival = [arrival] { *arrival = true; };
    QPointer<PeriodicalsPage> self(this);
    const auto saved = _services.openCopies(this, request);
    if (!self) return;
    if (saved) {
        replaceRow(*saved);
        loadRows(true, true);
    }
    if (*arrival) openReceive(saved ? *saved : row);
}

// ---- Row actions and selection ----

TableActionItems PeriodicalsPage::rowActions(const SessionCollectionRow& row, const std::string& view) {
    const auto& t = receivingTexts();
    const bool arrivals = periodicals::shouldShowPeriodicalArrivalActions(row, today()) && can("collections.update");
    const bool grid = view == "grid";
    QPointer<PeriodicalsPage> self(this);
    auto item = [self, row](std::string_view label, void (PeriodicalsPage::*action)(const SessionCollectionRow&)) {
        TableActionItem entry;
        entry.label = receivingText(label);
        entry.onSelected = [self, row, action] {
            if (self) (self->*action)(row);
        };
        return std::optional<TableActionItem>(entry);
    };
    TableActionItems items;
    if (_services.openCatalog) items.push_back(item(t.view360, &PeriodicalsPage::openView360));
    if (arrivals) {
        items.push_back(item(grid ? t.receiveIssue : t.recordArrival, &PeriodicalsPage::openReceive));
        items.push_back(item(t.noArrival, &PeriodicalsPage::recordNoArrival));
    }
    if (_services.openCopies) {
        items.push_back(item(grid ? t.viewIssueHistory : t.copyInformation, &PeriodicalsPage::openIssueHistory));
    }
    if (_services.openCatalog && can("collections.update")) items.push_back(item(t.editCatalog, &PeriodicalsPage::openEditTitle));
    return items;
}

void PeriodicalsPage::buildRowWidgets() {
    // A reset of the model took the cell widgets of the former rows with it.
    _builtRowWidgets.clear();
    buildVisibleRowWidgets();
}

void PeriodicalsPage::buildVisibleRowWidgets() {
    const int count = std::min(static_cast<int>(_model->rows().size()), _model->rowCount());
    if (count == 0) return;
    // The rows in view and the next one; scrolling builds the rest as they come. Each row's cells
    // are whole widgets, so building a screen ahead cost as much as the page's first paint.
    const int rowHeight = std::max(1, _table->verticalHeader()->defaultSectionSize());
    const int inView = std::max(1, _table->viewport()->height() / rowHeight + 1);
    const int first = std::max(0, _table->rowAt(0));
    const int last = std::min(count - 1, first + inView);
    bool built = false;
    for (int r = first; r <= last; ++r) {
        if (_builtRowWidgets.insert(r).second) {
            buildRowWidgetsOf(r);
            built = true;
        }
    }
    if (!built) return;
    // The arrival buttons take their whole text in every language: the column widens to them.
    const auto& columns = _model->columns();
    for (int section = 0; section < static_cast<int>(columns.size()); ++section) {
        const std::string& key = columns[static_cast<std::size_t>(section)];
        if (key == "recordArrival" || key == "actions") column_fit::fitColumnToCellWidgets(_table, section, key == "recordArrival" ? 230 : 170);
    }
}

QWidget* PeriodicalsPage::periodicalArrivalCell(const SessionCollectionRow& row, const CalendarDate& day, bool mayRecord) {
    const auto& t = receivingTexts();
    const bool dark = AppTheme::isDarkActive();
    const QColor muted = QColor::fromRgba(AppColors::forTheme(dark).mutedText);
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(6, 8, 6, 8);
    column->setSpacing(4);
    const QString latest = QString::fromStdString(periodicals::periodicalLatestIssueDateText(row));
    const auto dateLine = [&](const QString& text, bool small) {
        auto* label = new QLabel(text, cell);
        label->setObjectName(QStringLiteral("periodical-last-arrival"));
        label->setToolTip(LocalizationScope::text(periodicalsPageTexts(LocalizationScope::current()).columnLatestIssueDate));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(small ? QStringLiteral("QLabel { color: %1; font-size: 11px; }").arg(muted.name())
                                   : QStringLiteral("QLabel { color: %1; }").arg(muted.name()));
        column->addWidget(label);
    };
    if (periodicals::shouldShowPeriodicalArrivalActions(row, day) && mayRecord) {
        // A filled "Record Arrival" beside an outlined "No Arrival", then the latest issue's date.
        const QString teal = QColor::fromRgba(AppColors::brandTeal).name();
        const QString shape = QStringLiteral("min-height: 34px; padding: 0 12px; border-radius: 8px; font-size: 12px; "
                                             "font-weight: 900;");
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addStretch(1);
        auto* receive = new QPushButton(receivingText(t.recordArrival), cell);
        receive->setObjectName(QStringLiteral("PeriodicalRecordArrival"));
        receive->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; %2 }")
                                   .arg(teal, shape));
        auto* none = new QPushButton(receivingText(t.noArrival), cell);
        none->setObjectName(QStringLiteral("PeriodicalNoArrival"));
        none->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; %2 }")
                                .arg(teal, shape));
        QPointer<PeriodicalsPage> self(this);
        connect(receive, &QPushButton::clicked, this, [self, row] {
            if (self) self->openReceive(row);
        });
        connect(none, &QPushButton::clicked, this, [self, row] {
            if (self) self->recordNoArrival(row);
        });
        buttons->addWidget(receive);
        buttons->addWidget(none);
        buttons->addStretch(1);
        column->addLayout(buttons);
        if (latest != QStringLiteral("-")) dateLine(latest, true);
        return cell;
    }
    const QString noArrival = QString::fromStdString(periodicals::periodicalLatestNoArrivalDateText(row));
    if (noArrival == QStringLiteral("-")) {
        dateLine(latest, false);
        return cell;
    }
    // The latest scheduled issue was recorded as not arrived: a blue pill with its date.
    // The date keeps its own order inside Arabic text.
    auto* pill = new QLabel(
        receivingText(t.noArrival) + QStringLiteral(" (") + leftToRightRun(noArrival) + QStringLiteral(")"), cell);
    pill->setObjectName(QStringLiteral("periodical-no-arrival-pill"));
    pill->setAlignment(Qt::AlignCenter);
    pill->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 3px 10px; "
                                       "font-weight: 700; }")
                            .arg(AppColors::withOpacity(0xFF2563EB, 0.14).name(QColor::HexArgb),
                                 QColor::fromRgba(dark ? 0xFF93C5FD : 0xFF1D4ED8).name()));
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    column->addWidget(pill, 0, Qt::AlignCenter);
    return cell;
}

void PeriodicalsPage::buildRowWidgetsOf(int r) {
    const auto& columns = _model->columns();
    const auto& row = _model->rows()[static_cast<std::size_t>(r)];
    const auto& t = receivingTexts();
    const CalendarDate day = today();
    for (int section = 0; section < static_cast<int>(columns.size()); ++section) {
        const std::string& key = columns[static_cast<std::size_t>(section)];
        if (key != "actions" && key != "recordArrival") continue;
        QWidget* cell = nullptr;
        if (key == "actions") {
            cell = new TableActionMenu(rowActions(row, "table"), {receivingText(t.actions), {}, false});
        } else {
            cell = periodicalArrivalCell(row, day, can("collections.update"));
        }
        _table->setIndexWidget(_model->index(r, section), cell);
    }
}

std::vector<SessionCollectionRow> PeriodicalsPage::selectedLoadedRows() const {
    std::vector<SessionCollectionRow> rows;
    for (const auto& row : _items.rows()) {
        if (_selectedIds.count(row.id)) rows.push_back(row);
    }
    return rows;
}

void PeriodicalsPage::setRowSelected(const std::string& id, bool selected) {
    if (_selectingAll || id.empty()) return;
    const bool had = _selectedIds.count(id) > 0;
    if (had == selected) return;
    if (selected) {
        _selectedIds.insert(id);
    } else {
        _selectedIds.erase(id);
    }
    refreshBatchBar();
    refreshPageSelect();
    if (_viewMode == "grid") rebuildGrid();
    _model->setSelection(_selectedIds, _selectingAll, [this](const std::string& row, bool on) { setRowSelected(row, on); });
    emit stateChanged();
}

void PeriodicalsPage::setPageSelected(bool selected) {
    if (_selectingAll) return;
    if (selected) {
        for (const auto& row : _items.rows()) _selectedIds.insert(row.id);
    } else {
        _selectedIds.clear();
    }
    rebuild();
}

void PeriodicalsPage::clearSelection() {
    _selectedIds.clear();
    rebuild();
}

void PeriodicalsPage::refreshPageSelect() {
    const auto& rows = _items.rows();
    const bool all = !rows.empty() && std::all_of(rows.begin(), rows.end(),
                                                  [this](const SessionCollectionRow& row) { return _selectedIds.count(row.id) > 0; });
    _pageSelect->setChecked(all);
    _pageSelect->setEnabled(!rows.empty() && !_selectingAll);
}

void PeriodicalsPage::refreshBatchBar() {
    const long long total = _items.totalCount() > 0 ? _items.totalCount() : static_cast<long long>(_items.rows().size());
    _batchBar->setState(static_cast<long long>(_selectedIds.size()), total, _batchBusy, _selectingAll);
    _overlay->setVisibleBar(!_selectedIds.empty());
}

}  // namespace shelvora
