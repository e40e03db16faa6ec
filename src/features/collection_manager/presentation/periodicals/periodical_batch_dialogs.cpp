#include "features/collection_manager/presentation/periodicals/periodical_batch_dialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/collection_batch_delete_outcome.h"
#include "features/collection_manager/domain/collection_item_load_state.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/domain/periodical_receiving_texts.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

const PeriodicalReceivingTexts& batchTexts() { return periodicalReceivingTexts(LocalizationScope::current()); }
QString periodicalBatchText(std::string_view text) { return LocalizationScope::text(text); }

QComboBox* labelledSelect(QVBoxLayout* body, const QString& label, QWidget* parent) {
    auto* caption = new QLabel(label, parent);
    body->addWidget(caption);
    auto* select = new QComboBox(parent);
    select->setAccessibleName(label);
    body->addWidget(select);
    return select;
}

}  // namespace

PeriodicalBatchUpdateDialog::PeriodicalBatchUpdateDialog(QWidget* parent)
    : PeriodicalDialogFrame(periodicalBatchText(batchTexts().batchUpdate), {}, 460, parent) {
    setObjectName(QStringLiteral("PeriodicalBatchUpdateDialog"));
    const auto& t = batchTexts();
    _status = labelledSelect(body(), periodicalBatchText(t.status), this);
    _status->addItem(periodicalBatchText(t.doNotChange), QString());
    _status->addItem(periodicalBatchText(t.available), QStringLiteral("available"));
    _status->addItem(periodicalBatchText(t.lost), QStringLiteral("lost"));
    _status->addItem(periodicalBatchText(t.damaged), QStringLiteral("damaged"));
    _status->addItem(periodicalBatchText(t.archived), QStringLiteral("archived"));
    _restriction = labelledSelect(body(), periodicalBatchText(t.lendingRestriction), this);
    _restriction->addItem(periodicalBatchText(t.doNotChange), QString());
    _restriction->addItem(periodicalBatchText(t.noRestriction), QStringLiteral("No Restriction"));
    _restriction->addItem(periodicalBatchText(t.referenceOnly), QStringLiteral("Reference Only"));
    _restriction->addItem(periodicalBatchText(t.restricted), QStringLiteral("Restricted"));
    _restriction->addItem(periodicalBatchText(t.specialApproval), QStringLiteral("Special Approval"));
    auto* cancel = new QPushButton(periodicalBatchText(t.cancel), this);
    _update = new QPushButton(periodicalBatchText(t.update), this);
    actions()->addWidget(cancel);
    actions()->addWidget(_update);
    auto refresh = [this] { _update->setEnabled(!updates().empty()); };
    connect(_status, &QComboBox::currentIndexChanged, this, refresh);
    connect(_restriction, &QComboBox::currentIndexChanged, this, refresh);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_update, &QPushButton::clicked, this, [this] {
        if (!updates().empty()) accept();
    });
    refresh();
}

nlohmann::ordered_json PeriodicalBatchUpdateDialog::updates() const {
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    if (const QString status = _status->currentData().toString().trimmed(); !status.isEmpty()) map["status"] = status.toStdString();
    if (const QString value = _restriction->currentData().toString().trimmed(); !value.isEmpty()) {
        map["lendingRestriction"] = value.toStdString();
    }
    return map;
}

PeriodicalBatchTransferDialog::PeriodicalBatchTransferDialog(const std::vector<Library>& libraries, QWidget* parent)
    : PeriodicalDialogFrame(periodicalBatchText(batchTexts().transferCopies), {}, 460, parent) {
    setObjectName(QStringLiteral("PeriodicalBatchTransferDialog"));
    const auto& t = batchTexts();
    _library = labelledSelect(body(), periodicalBatchText(t.targetLibrary), this);
    for (const auto& library : libraries) _library->addItem(QString::fromStdString(library.name), QString::fromStdString(library.id));
    auto* cancel = new QPushButton(periodicalBatchText(t.cancel), this);
    _transfer = new QPushButton(periodicalBatchText(t.transfer), this);
    actions()->addWidget(cancel);
    actions()->addWidget(_transfer);
    auto refresh = [this] { _transfer->setEnabled(!libraryId().empty()); };
    connect(_library, &QComboBox::currentIndexChanged, this, refresh);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_transfer, &QPushButton::clicked, this, [this] {
        if (!libraryId().empty()) accept();
    });
    refresh();
}

std::string PeriodicalBatchTransferDialog::libraryId() const { return trim(_library->currentData().toString().toStdString()); }

PeriodicalBatchDeleteProgress PeriodicalBatchDeleteProgress::stoppedCopy() const {
    PeriodicalBatchDeleteProgress copy = *this;
    copy.stopped = true;
    return copy;
}

std::vector<std::string> periodicalBatchDeleteProgressLines(const PeriodicalBatchDeleteProgress& progress) {
    std::vector<std::string> lines;
    lines.push_back("Deleting " + std::to_string(progress.processed) + "/" + std::to_string(progress.total) + "    " +
                    formatCollectionLoadTime(progress.elapsedMs));
    if (progress.stopped) {
        lines.emplace_back("Delete stopped before all selected periodicals were removed.");
    } else {
        lines.push_back(std::to_string(progress.deleted) + " removed, " + std::to_string(progress.copiesDeleted) +
                        " copies deleted, " + std::to_string(progress.skipped) + " skipped.");
    }
    if (progress.notDeletableOrUnavailable > 0) {
        lines.push_back(std::to_string(progress.notDeletableOrUnavailable) +
                        " skipped because they are unavailable or outside your access.");
    }
    return lines;
}

PeriodicalBatchDeleteDialog::PeriodicalBatchDeleteDialog(std::size_t selectedCount, DeleteWork work, QWidget* parent)
    : PeriodicalDialogFrame(periodicalBatchText(batchTexts().deleteTitle), {}, 560, parent),
      _count(selectedCount),
      _confirmation(std::to_string(selectedCount)),
      _work(std::move(work)) {
    setObjectName(QStringLiteral("PeriodicalBatchDeleteDialog"));
    const auto& t = batchTexts();
    // The explanation, prompt and progress read the same in every language.
    auto* explanation = new QLabel(QStringLiteral(
        "This deletes this library's periodical copies and removes this library's access to the selected catalog "
        "entries. Other libraries under the same organization keep their own copies and access."), this);
    explanation->setWordWrap(true);
    body()->addWidget(explanation);
    auto* prompt = new QLabel(QStringLiteral("Type %1 to confirm").arg(QString::fromStdString(_confirmation)), this);
    prompt->setObjectName(QStringLiteral("PeriodicalDeletePrompt"));
    prompt->setStyleSheet(QStringLiteral("QLabel#PeriodicalDeletePrompt{color:#b3261e;font-weight:900;font-size:11px;}"));
    body()->addWidget(prompt);
    _field = new QLineEdit(this);
    field_limits::limitField(_field, "Confirmation", field_bounds::TextKind::Name);
    _field->setObjectName(QStringLiteral("PeriodicalDeleteConfirmation"));
    _field->setInputMethodHints(Qt::ImhDigitsOnly);
    _field->setStyleSheet(QStringLiteral("QLineEdit#PeriodicalDeleteConfirmation{background:#fdecea;color:#410e0b;}"));
    body()->addWidget(_field);
    _bar = new QProgressBar(this);
    _bar->setTextVisible(false);
    _bar->hide();
    body()->addWidget(_bar);
    _progressLabel = new QLabel(this);
    _progressLabel->setObjectName(QStringLiteral("PeriodicalDeleteProgress"));
    _progressLabel->setWordWrap(true);
    _progressLabel->hide();
    body()->addWidget(_progressLabel);
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("PeriodicalDeleteError"));
    _error->setStyleSheet(QStringLiteral("QLabel#PeriodicalDeleteError{color:#b3261e;}"));
    _error->setWordWrap(true);
    _error->hide();
    body()->addWidget(_error);
    _cancel = new QPushButton(periodicalBatchText(t.cancel), this);
    _delete = new QPushButton(periodicalBatchText(t.deleteAction), this);
    _delete->setProperty("destructive", true);
    _delete->setStyleSheet(QStringLiteral("QPushButton{background:#b3261e;color:white;border-radius:8px;padding:6px 16px;}"
                                          "QPushButton:disabled{background:#e8b4b0;}"));
    actions()->addWidget(_cancel);
    actions()->addWidget(_delete);
    connect(_field, &QLineEdit::textChanged, this, &PeriodicalBatchDeleteDialog::refreshButtons);
    connect(_field, &QLineEdit::returnPressed, this, &PeriodicalBatchDeleteDialog::startDelete);
    connect(_delete, &QPushButton::clicked, this, &PeriodicalBatchDeleteDialog::startDelete);
    connect(_cancel, &QPushButton::clicked, this, &PeriodicalBatchDeleteDialog::reject);
    _field->setFocus();
    refreshButtons();
}

bool PeriodicalBatchDeleteDialog::canDelete() const {
    return !_deleting && collectionDeleteConfirmationMatches(_field->text().toStdString(), _count);
}

void PeriodicalBatchDeleteDialog::refreshButtons() {
    const auto& t = batchTexts();
    _delete->setEnabled(canDelete());
    _delete->setText(periodicalBatchText(_deleting ? t.deleting : t.deleteAction));
    _cancel->setEnabled(!_deleting);
    _field->setEnabled(!_deleting);
    closeButton()->setEnabled(!_deleting);
}

void PeriodicalBatchDeleteDialog::reject() {
    if (_deleting) return;  // the outcome of a running delete must reach the page
    QDialog::reject();
}

void PeriodicalBatchDeleteDialog::showProgress(const PeriodicalBatchDeleteProgress& progress) {
    _progress = progress;
    QStringList lines;
    for (const auto& line : periodicalBatchDeleteProgressLines(progress)) lines << QString::fromStdString(line);
    _progressLabel->setText(lines.join(QLatin1Char('\n')));
    _progressLabel->show();
    _bar->show();
    if (progress.total < 1) {
        _bar->setRange(0, 0);
    } else {
        _bar->setRange(0, static_cast<int>(progress.total));
        _bar->setValue(static_cast<int>(std::clamp(progress.processed, 0LL, progress.total)));
    }
}

void PeriodicalBatchDeleteDialog::startDelete() {
    if (!canDelete()) return;
    _deleting = true;
    _error->hide();
    _started = std::chrono::steady_clock::now();
    PeriodicalBatchDeleteProgress first;
    first.total = static_cast<long long>(_count);
    showProgress(first);
    refreshButtons();
    QPointer<PeriodicalBatchDeleteDialog> self(this);
    const long long total = static_cast<long long>(_count);
    const auto started = _started;
    Progress report = [self, total, started](const CollectionBatchDeleteResult& totals) {
        PeriodicalBatchDeleteProgress progress;
        progress.total = total;
        progress.processed = totals.processed;
        progress.deleted = totals.deleted;
        progress.copiesDeleted = totals.copiesDeleted;
        progress.skipped = totals.skipped;
        progress.notDeletableOrUnavailable = totals.unavailableSkipped();
        progress.elapsedMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self, progress] {
                if (self && self->_deleting) self->showProgress(progress);
            },
            Qt::QueuedConnection);
    };
    auto work = _work;
    runInBackground(
        this, [work, report] { return work(report); },
        [this](CollectionBatchDeleteResult result) {
            _deleting = false;
            _result = std::move(result);
            accept();
        },
        [this](std::exception_ptr failure) {
            const std::string message = describeFailure(failure);
            SupportLogger::log("Periodicals batch delete dialog failed: " + message);
            _deleting = false;
            _error->setText(QString::fromStdString(fillCollectionsText(batchTexts().deleteFailed, {{"error", message}})));
            _error->show();
            showProgress((_progress ? *_progress : PeriodicalBatchDeleteProgress{}).stoppedCopy());
            refreshButtons();
        });
}

}  // namespace shelvora

#include "moc_periodical_batch_dialogs.cpp"
