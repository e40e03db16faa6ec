#include "features/collection_manager/presentation/collections/collections_batch_dialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/collection_batch_delete_outcome.h"
#include "features/collection_manager/domain/collection_item_load_state.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

const CollectionsPageTexts& dialogTexts() { return collectionsPageTexts(LocalizationScope::current()); }
QString dialogText(std::string_view text) { return LocalizationScope::text(text); }

// The frame of the batch dialogs: title, body, and the actions at the end.
QHBoxLayout* batchDialogFrame(QDialog* dialog, std::string_view title, QVBoxLayout*& body) {
    dialog->setWindowTitle(dialogText(title));
    dialog->setModal(true);
    dialog->setMaximumWidth(560);
    body = new QVBoxLayout(dialog);
    auto* heading = new QLabel(dialogText(title));
    heading->setObjectName(QStringLiteral("collections-dialog-title"));
    body->addWidget(heading);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    return actions;
}

}  // namespace

CollectionBatchUpdateDialog::CollectionBatchUpdateDialog(QWidget* parent) : QDialog(parent) {
    const auto& texts = dialogTexts();
    QVBoxLayout* body = nullptr;
    QHBoxLayout* actions = batchDialogFrame(this, texts.batchUpdate, body);
    _status = new QComboBox;
    _status->addItem(dialogText(texts.doNotChange), QString());
    // The stored values are the English labels, whatever the language shown.
    const auto& english = collectionsPageTextsEnglish();
    const std::vector<std::pair<std::string_view, std::string_view>> statuses{
        {texts.statusAvailable, english.statusAvailable}, {texts.statusLost, english.statusLost},
        {texts.statusDamaged, english.statusDamaged},     {texts.statusUnderRepair, english.statusUnderRepair},
        {texts.statusWithdrawn, english.statusWithdrawn}, {texts.statusRetired, english.statusRetired}};
    for (const auto& [label, value] : statuses) _status->addItem(dialogText(label), dialogText(value));
    _restriction = new QComboBox;
    _restriction->addItem(dialogText(texts.doNotChange), QString());
    _restriction->addItem(dialogText(texts.noRestriction), QStringLiteral("No Restriction"));
    _restriction->addItem(dialogText(texts.referenceOnly), QStringLiteral("Reference Only"));
    _restriction->addItem(dialogText(texts.restricted), QStringLiteral("Restricted"));
    _restriction->addItem(dialogText(texts.specialApproval), QStringLiteral("Special Approval"));
    body->addWidget(new QLabel(dialogText(texts.status)));
    body->addWidget(_status);
    body->addWidget(new QLabel(dialogText(texts.lendingRestriction)));
    body->addWidget(_restriction);
    auto* cancel = new QPushButton(dialogText(texts.cancel));
    _update = new QPushButton(dialogText(texts.update));
    actions->addWidget(cancel);
    actions->addWidget(_update);
    body->addLayout(actions);
    auto refresh = [this] { _update->setEnabled(!updates().empty()); };
    connect(_status, &QComboBox::currentIndexChanged, this, refresh);
    connect(_restriction, &QComboBox::currentIndexChanged, this, refresh);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_update, &QPushButton::clicked, this, &QDialog::accept);
    refresh();
}

nlohmann::ordered_json CollectionBatchUpdateDialog::updates() const {
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    if (const QString status = _status->currentData().toString(); !status.isEmpty()) map["status"] = status.toStdString();
    if (const QString value = _restriction->currentData().toString(); !value.isEmpty()) {
        map["lendingRestriction"] = value.toStdString();
    }
    return map;
}

CollectionBatchTransferDialog::CollectionBatchTransferDialog(const std::vector<Library>& libraries, QWidget* parent)
    : QDialog(parent) {
    const auto& texts = dialogTexts();
    QVBoxLayout* body = nullptr;
    QHBoxLayout* actions = batchDialogFrame(this, texts.transferCopies, body);
    _library = new QComboBox;
    for (const auto& library : libraries) _library->addItem(QString::fromStdString(library.name), QString::fromStdString(library.id));
    body->addWidget(new QLabel(dialogText(texts.targetLibrary)));
    body->addWidget(_library);
    auto* cancel = new QPushButton(dialogText(texts.cancel));
    _transfer = new QPushButton(dialogText(texts.transfer));
    actions->addWidget(cancel);
    actions->addWidget(_transfer);
    body->addLayout(actions);
    auto refresh = [this] { _transfer->setEnabled(!libraryId().empty()); };
    connect(_library, &QComboBox::currentIndexChanged, this, refresh);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_transfer, &QPushButton::clicked, this, &QDialog::accept);
    refresh();
}

std::string CollectionBatchTransferDialog::libraryId() const { return trim(_library->currentData().toString().toStdString()); }

CollectionBatchDeleteDialog::CollectionBatchDeleteDialog(std::size_t count, DeleteWork work, QWidget* parent)
    : QDialog(parent), _count(count), _work(std::move(work)) {
    const auto& texts = dialogTexts();
    QVBoxLayout* body = nullptr;
    QHBoxLayout* actions = batchDialogFrame(this, texts.deleteTitle, body);
    auto* explanation = new QLabel(dialogText(texts.deleteExplanation));
    explanation->setWordWrap(true);
    body->addWidget(explanation);
    // The prompt reads the same in every language.
    _prompt = new QLabel(QStringLiteral("Type %1 to confirm").arg(count));
    body->addWidget(_prompt);
    _field = new QLineEdit;
    field_limits::limitField(_field, "Confirmation", field_bounds::TextKind::Name);
    _field->setObjectName(QStringLiteral("collections-delete-confirmation"));
    _field->setInputMethodHints(Qt::ImhDigitsOnly);
    body->addWidget(_field);
    _progress = new QLabel;
    _progress->setWordWrap(true);
    _progress->hide();
    _bar = new QProgressBar;
    _bar->setTextVisible(false);
    _bar->hide();
    body->addWidget(_bar);
    body->addWidget(_progress);
    _error = new QLabel;
    _error->setObjectName(QStringLiteral("collections-delete-error"));
    _error->setWordWrap(true);
    _error->hide();
    body->addWidget(_error);
    _cancel = new QPushButton(dialogText(texts.cancel));
    _delete = new QPushButton(dialogText(texts.deleteAction));
    _delete->setProperty("destructive", true);
    actions->addWidget(_cancel);
    actions->addWidget(_delete);
    body->addLayout(actions);
    connect(_field, &QLineEdit::textChanged, this, &CollectionBatchDeleteDialog::refreshButtons);
    connect(_field, &QLineEdit::returnPressed, this, &CollectionBatchDeleteDialog::startDelete);
    connect(_delete, &QPushButton::clicked, this, &CollectionBatchDeleteDialog::startDelete);
    connect(_cancel, &QPushButton::clicked, this, &CollectionBatchDeleteDialog::reject);
    _field->setFocus();
    refreshButtons();
}

bool CollectionBatchDeleteDialog::canDelete() const {
    return !_deleting && collectionDeleteConfirmationMatches(_field->text().toStdString(), _count);
}

void CollectionBatchDeleteDialog::refreshButtons() {
    const auto& texts = dialogTexts();
    _delete->setEnabled(canDelete());
    _delete->setText(dialogText(_deleting ? texts.deleting : texts.deleteAction));
    _cancel->setEnabled(!_deleting);
    _field->setEnabled(!_deleting);
}

void CollectionBatchDeleteDialog::reject() {
    if (_deleting) return;  // a running delete cannot be walked away from
    QDialog::reject();
}

void CollectionBatchDeleteDialog::showProgress(const CollectionBatchDeleteResult& totals, bool partialFailure) {
    _lastTotals = totals;
    const long long elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - _started).count();
    // The progress texts read the same in every language.
    QStringList lines;
    lines << QStringLiteral("Deleting %1/%2    %3")
                 .arg(totals.processed)
                 .arg(_count)
                 .arg(QString::fromStdString(formatCollectionLoadTime(elapsed)));
    if (partialFailure) {
        lines << QStringLiteral("Some selected items could not be removed; the remaining items are continuing.");
    } else {
        lines << QStringLiteral("%1 removed, %2 copies deleted, %3 skipped.")
                     .arg(totals.deleted)
                     .arg(totals.copiesDeleted)
                     .arg(totals.skipped);
    }
    if (totals.unavailableSkipped() > 0) {
        lines << QStringLiteral("%1 skipped because they are unavailable or outside your access.").arg(totals.unavailableSkipped());
    }
    _progress->setText(lines.join(QLatin1Char('\n')));
    _progress->show();
    _bar->show();
    _bar->setRange(0, _count < 1 ? 0 : static_cast<int>(_count));
    _bar->setValue(static_cast<int>(std::min<long long>(totals.processed, static_cast<long long>(_count))));
}

void CollectionBatchDeleteDialog::startDelete() {
    if (!canDelete()) return;
    _deleting = true;
    _error->hide();
    _started = std::chrono::steady_clock::now();
    showProgress({}, false);
    refreshButtons();
    QPointer<CollectionBatchDeleteDialog> self(this);
    auto work = _work;
    // Progress comes from the worker; it is shown on the UI thread while the dialog exists.
    Progress report = [self](const CollectionBatchDeleteResult& totals) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self, totals] {
                if (self && self->_deleting) self->showProgress(totals, !totals.failedIds.empty());
            },
            Qt::QueuedConnection);
    };
    runInBackground(
        this, [work, report] { return work(report); },
        [this](CollectionBatchDeleteResult result) {
            _deleting = false;
            _result = std::move(result);
            accept();
        },
        [this](std::exception_ptr failure) {
            const std::string message = describeFailure(failure);
            SupportLogger::log("Collection batch delete dialog failed: " + message);
            _deleting = false;
            _error->setText(QString::fromStdString(fillCollectionsText(dialogTexts().deleteFailed, {{"error", message}})));
            _error->show();
            showProgress(_lastTotals, true);
            refreshButtons();
        });
}

}  // namespace shelvora

#include "moc_collections_batch_dialogs.cpp"
