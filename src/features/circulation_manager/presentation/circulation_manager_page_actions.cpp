// The desk's transactions: the action bar's button for the desk mode, the confirmation, the batch
// issue and reservation, the returns one by one, the outcome message and what is left queued.
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "core/config/app_config.h"
#include "core/config/app_settings.h"
#include "core/config/paths.h"
#include "core/services/backend/backend_manager.h"
#include "core/localization/circulation_desk_texts.h"
#include "core/services/interfaces/circulation_service.h"
#include "core/utils/support_logger.h"
#include "core/widgets/localization_scope.h"
#include "features/circulation_manager/domain/circulation_item_state.h"
#include "features/circulation_manager/domain/circulation_row_text.h"
#include "features/circulation_manager/domain/desk_lookup_status.h"
#include "features/circulation_manager/domain/return_queue_helpers.h"
#include "features/circulation_manager/presentation/circulation_manager_page.h"
#include "features/circulation_manager/presentation/circulation_records_view.h"
#include "features/circulation_manager/presentation/desk_lookup_box.h"
#include "features/circulation_manager/presentation/desk_policy_preview_panel.h"
#include "features/circulation_manager/presentation/desk_queue_cards.h"
#include "features/circulation_manager/presentation/desk_queue_table.h"
#include "features/circulation_manager/presentation/desk_row_look.h"
#include "features/circulation_manager/presentation/renewal_fine_resolution_dialog.h"
#include "features/circulation_manager/presentation/return_resolution_run.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

QString deskActionText(std::string_view text) { return LocalizationScope::text(text); }
const CirculationDeskTexts& deskActionTexts() { return circulationDeskTexts(LocalizationScope::current()); }

bool actionRowFlag(const Json& row, const char* key) {
    const auto found = row.find(key);
    return found != row.end() && found->is_boolean() && found->get<bool>();
}

bool deskHasReservationRow(const std::vector<Json>& queue) {
    return std::any_of(queue.begin(), queue.end(), [](const Json& row) { return actionRowFlag(row, "reservationOnly"); });
}

// "All selected items have been issued successfully." or "<n> completed · <m> failed".
QString deskBatchSummaryText(const std::string& operation, int success, int failed) {
    const auto& texts = deskActionTexts();
    if (failed == 0 && success >= 2) {
        if (operation == "issue") return deskActionText(texts.issuedAll);
        if (operation == "return") return deskActionText(texts.returnedAll);
        if (operation == "renew") return deskActionText(texts.renewedAll);
        if (operation == "reserve") return deskActionText(texts.reservedAll);
    }
    return deskActionText(texts.batchCounts).arg(success).arg(failed);
}

}  // namespace

bool CirculationManagerPage::isMounted() const { return isVisible(); }

Json CirculationManagerPage::deskMetadata() const {
    Json approvals = Json::array();
    for (const Json& row : _deskQueue) {
        const std::string reason = circulationRowText(row, "specialApprovalReason");
        if (reason.empty()) continue;
        approvals.push_back(Json{{"copy_id", row.value("copyId", Json())}, {"approved", true}, {"reason", reason}});
    }
    return Json{{"deskMode", _preferences.mode()},
                {"lending_restriction_approvals", std::move(approvals)},
                {"scanSettings",
                 {{"exactMatchOnly", _preferences.isOn("exactScan")},
                  {"keepFocus", _preferences.isOn("keepFocus")},
                  {"autoReturn", _preferences.isOn("autoReturn")},
                  {"showMemberPhoto", _preferences.isOn("showMemberPhoto")},
                  {"showItemCover", _preferences.isOn("showItemCover")},
                  {"showMemberMetrics", _preferences.isOn("showMemberMetrics")},
                  {"showPreviousLoans", _preferences.isOn("showPreviousLoans")},
                  {"showCharges", _preferences.isOn("showCharges")}}}};
}

std::string CirculationManagerPage::datePattern() const { return _config.dateTimeFormat(); }
std::string CirculationManagerPage::currencyCode() const { return _config.currencyCode(); }
bool CirculationManagerPage::hasPermission(std::string_view key) const { return _config.hasPermission(key); }
bool CirculationManagerPage::isCloudMode() const { return _config.mode() == AppMode::Cloud; }
std::optional<std::string> CirculationManagerPage::activeLibraryId() const { return _config.activeLibraryId(); }

ReplacementResourceContext CirculationManagerPage::replacementResourceContext() const {
    ReplacementResourceContext context;
    context.cloudMode = isCloudMode();
    if (context.cloudMode) {
        if (auto* services = dynamic_cast<ServiceBackendManager*>(&_config.backendManager())) {
            context.cloudApi = services->cloudApi();
        }
    } else {
        try {
            context.localDataDirectory =
                _options.localDataDirectory ? _options.localDataDirectory() : PathHelper::getLocalDataDirectory();
        } catch (const std::exception& failure) {
            // Left empty, the preparation refuses any file instead of writing it elsewhere.
            SupportLogger::error(kLogSource, "replacement resource folder", failure.what());
        }
    }
    return context;
}

void CirculationManagerPage::setBusy(bool busy) {
    _busy = busy;
    if (_recordsView) _recordsView->setActionBusy(busy);
    refreshQueue();
}

// The queue table and the action bar drawn from the state.
void CirculationManagerPage::refreshQueue() {
    const std::string& mode = _preferences.mode();
    const auto& texts = deskActionTexts();
    const bool showCover = _preferences.isOn("showItemCover");
    if (_queueAsCards) {
        _queueTable->hide();
        _queueCards->showQueue(_deskQueue, mode, rowLook(), _busy, showCover);
    } else {
        _queueCards->hide();
        _queueTable->showQueue(_deskQueue, mode, rowLook(), _busy, showCover);
    }
    _policyPanel->showItems(policyAttentionItems(_renewEligibility));
    const bool loansMode = mode == "return" || mode == "renew";
    _clearButton->setText(deskActionText(loansMode ? texts.clearSelection : texts.clearQueue));
    _clearButton->setEnabled(!_busy && (loansMode ? std::any_of(_deskQueue.begin(), _deskQueue.end(),
                                                                [](const Json& r) { return actionRowFlag(r, "returnSelected"); })
                                                  : !_deskQueue.empty()));
    const bool reserveFallback = mode == "issue" && deskHasReservationRow(_deskQueue);
    std::string_view label = texts.issueAll;
    if (mode == "return") label = texts.returnSelectedAction;
    if (mode == "renew") label = texts.renewSelectedAction;
    if (mode == "reserve" || reserveFallback) label = texts.reserveTitle;
    _actionButton->setText(deskActionText(label));
    _actionButton->setEnabled(reserveFallback ? (_selectedMember && !_busy) : canRunDeskAction());
    emit deskChanged();
}

// A table needs 720 across; a narrower desk shows the queue as cards.
void CirculationManagerPage::fitQueueToWidth(int available) {
    const bool cards = available < 720;
    if (cards == _queueAsCards) return;
    _queueAsCards = cards;
    refreshQueue();
}

bool CirculationManagerPage::canRunDeskAction() const {
    if (_busy) return false;
    const std::string& mode = _preferences.mode();
    if (mode == "return" && !_config.hasPermission("circulation.return")) return false;
    const desk_queue::Stats stats = desk_queue::queueStats(_deskQueue, mode);
    if (stats.total <= 0 || stats.ready <= 0 || stats.blocked != 0) return false;
    return !((mode == "issue" || mode == "reserve") && !_selectedMember);
}

void CirculationManagerPage::clearDeskQueue() {
    const std::string& mode = _preferences.mode();
    if (mode == "return" || mode == "renew") {
        for (Json& row : _deskQueue) row["returnSelected"] = false;
    } else {
        _deskQueue.clear();
    }
    refreshQueue();
}

void CirculationManagerPage::removeQueueEntry(std::size_t index) {
    if (index >= _deskQueue.size()) return;
    const Json entry = _deskQueue[index];
    const std::string copyId = circulationRowText(entry, "copyId");
    std::string label = desk_status::firstText(entry, {"title", "accessionNumber", "barcode"});
    if (label.empty()) label = copyId;
    _deskQueue = removeCirculationQueueItem(_deskQueue, copyId);
    _renewEligibility.reset();
    refreshQueue();
    showFeedback(deskActionText(deskActionTexts().removedFromQueue).arg(QString::fromStdString(label)));
    SupportLogger::action(kLogSource, "remove queue item", "mode=" + _preferences.mode() + " copyId=" + copyId);
    if (_preferences.isOn("keepFocus")) focusItemBox();
}

// Enter in the empty item box and the action button.
void CirculationManagerPage::runDeskAction() {
    if (_busy) return;
    const std::string mode = _preferences.mode();
    const bool reserveFallback = mode == "issue" && _selectedMember && deskHasReservationRow(_deskQueue);
    if (!canRunDeskAction() && !reserveFallback) return;
    if (mode == "issue") {
        if (deskHasReservationRow(_deskQueue)) {
            reserveAll();
        } else {
            issueAll();
        }
    } else if (mode == "return") {
        returnQueued();
    } else if (mode == "renew") {
        renewQueued();
    } else if (mode == "reserve") {
        reserveAll();
    }
}

bool CirculationManagerPage::confirmDeskAction(const std::string& key, const QString& title) {
    if (!_preferences.isOn(key) || !isMounted()) return true;
    QMessageBox box(QMessageBox::Question, title, title, QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("desk-confirm-action"));
    box.addButton(deskActionText(deskActionTexts().cancel), QMessageBox::RejectRole);
    QPushButton* proceed = box.addButton(deskActionText(deskActionTexts().continueAction), QMessageBox::AcceptRole);
    box.exec();
    const bool confirmed = box.clickedButton() == proceed;
    SupportLogger::action(kLogSource, "confirmDeskAction",
                          "setting=" + key + " confirmed=" + (confirmed ? "true" : "false"));
    return confirmed;
}

void CirculationManagerPage::issueAll() {
    if (!_selectedMember || _deskQueue.empty()) return;
    if (!confirmDeskAction("confirmBeforeIssue", deskActionText(deskActionTexts().confirmIssue))) return;
    std::vector<std::string> copyIds;
    for (const Json& row : _deskQueue) copyIds.push_back(circulationRowText(row, "copyId"));
    sendCopyBatch("issue", std::move(copyIds));
}

void CirculationManagerPage::reserveAll() {
    if (!_selectedMember || _deskQueue.empty()) return;
    std::vector<std::string> copyIds;
    for (const Json& row : _deskQueue) {
        if (actionRowFlag(row, "reservationOnly")) copyIds.push_back(circulationRowText(row, "copyId"));
    }
    if (copyIds.empty()) return;
    if (!confirmDeskAction("confirmBeforeReserve", deskActionText(deskActionTexts().confirmReserve))) return;
    sendCopyBatch("reserve", std::move(copyIds));
}

// One batch of copies for the chosen member: "issue" or "reserve".
void CirculationManagerPage::sendCopyBatch(const std::string& operation, std::vector<std::string> copyIds) {
    auto service = circulation();
    const std::string tenant = tenantId();
    const std::optional<std::string> library = _config.activeLibraryId();
    const std::string memberId = desk_status::firstText(*_selectedMember, {"memberId"});
    const Json metadata = deskMetadata();
    const std::size_t sent = copyIds.size();
    setBusy(true);
    runInBackground(
        this,
        [service, tenant, copyIds = std::move(copyIds), library, memberId, metadata, operation] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            return operation == "issue" ? service->batchIssue(tenant, copyIds, library, memberId, metadata)
                                        : service->batchReserve(tenant, copyIds, library, memberId, metadata);
        },
        [this, operation, sent](Json answer) {
            // An issue counts what is queued when the answer comes.
            showBatchOutcome(operation, answer, operation == "issue" ? _deskQueue.size() : sent);
            std::vector<Json> rows;
            for (const Json& row : _deskQueue) {
                if (operation == "issue" || actionRowFlag(row, "reservationOnly")) rows.push_back(row);
            }
            printDeskReceipt(operation, answer, rows);
            finishBatch(answer);
            setBusy(false);
        },
        [this, operation](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, operation + " queued items", failureLogText(failure));
            const auto& texts = deskActionTexts();
            showFeedback(deskActionText(operation == "issue" ? texts.unableToIssue : texts.unableToReserve), true);
            setBusy(false);
        });
}

void CirculationManagerPage::showBatchOutcome(const std::string& operation, const Json& answer, std::size_t sent) {
    const auto& texts = deskActionTexts();
    const desk_queue::Outcome outcome =
        desk_queue::batchOutcome(answer, sent, LocalizationScope::current().language());
    if (!outcome.failureMessage.empty()) {
        showFeedback(QString::fromStdString(outcome.failureMessage), true);
        return;
    }
    if (outcome.singleSuccess) {
        std::string_view one = texts.issuedOne;
        if (operation == "renew") one = texts.renewedOne;
        if (operation == "reserve") one = texts.reservedOne;
        showFeedback(deskActionText(one));
        return;
    }
    // A failure without a message is still an error.
    showFeedback(deskBatchSummaryText(operation, outcome.success, outcome.failed), outcome.error);
}

// Done entries leave the queue; failed ones stay with their message. A desk left empty after a
// success forgets the member when the desk clears itself after a transaction.
void CirculationManagerPage::finishBatch(const Json& answer, const std::string& idKey) {
    const desk_queue::Outcome outcome = desk_queue::batchOutcome(answer, _deskQueue.size());
    _deskQueue = idKey == "copyId" ? desk_queue::keepUnfinished(_deskQueue, answer, idKey)
                                   : desk_queue::keepUnfinished(_deskQueue, answer, idKey, {"activeTransactionId", "id"});
    _renewEligibility.reset();
    if (outcome.success > 0 && _deskQueue.empty() && _preferences.isOn("autoClearAfterTransaction")) {
        _selectedMember.reset();
        _shownItem.reset();
        _memberBox->field()->clear();
        _memberBox->setMessage({});
        _resetMemberTab = true;
        ++_deskGeneration;
        refreshDesk();
    } else {
        refreshQueue();
        if (outcome.success > 0) refreshSelectedDeskMember();
    }
    loadSummary();
    QTimer::singleShot(0, this, [this] {
        // Returns are scanned item by item: the item box stays the scan box there.
        if (_selectedMember || _preferences.mode() == "return") {
            _itemBox->field()->setFocus();
        } else {
            _memberBox->field()->setFocus();
        }
    });
}

void CirculationManagerPage::returnQueued() {
    const auto& texts = deskActionTexts();
    if (!_config.hasPermission("circulation.return")) {
        showFeedback(deskActionText(texts.noPermission), true);
        return;
    }
    std::vector<Json> rows;
    for (const Json& row : _deskQueue) {
        if (actionRowFlag(row, "returnSelected")) rows.push_back(row);
    }
    if (rows.empty()) {
        showFeedback(deskActionText(texts.noActiveLoanInQueue), true);
        return;
    }
    if (!confirmDeskAction("confirmBeforeReturn", deskActionText(texts.confirmReturn))) return;
    setBusy(true);
    QPointer<CirculationManagerPage> self(this);
    try {
        const Json result = resolveReturnsSequentially(rows, *this);
        if (!self) return;
        const int success = result.value("success", 0);
        const int failed = result.value("failed", 0);
        const int sent = static_cast<int>(rows.size());
        if (success >= sent) {
            showFeedback(sent == 1 && success == 1 && failed == 0 ? deskActionText(deskActionTexts().returnedOne)
                                                                  : deskBatchSummaryText("return", success, failed),
                         failed > 0);
        } else {
            showFeedback(deskActionText(deskActionTexts().returnCounts).arg(success).arg(sent - success), failed > 0);
        }
        printDeskReceipt("return", successfulReturnReceiptResult(result), rows);
        std::set<std::string> completed;
        for (const Json& id : result.value("completedTransactionIds", Json::array())) {
            completed.insert(id.is_string() ? id.get<std::string>() : id.dump());
        }
        if (!completed.empty()) {
            _deskQueue = retainUnresolvedReturnRows(_deskQueue, completed);
            _renewEligibility.reset();
            if (_deskQueue.empty() && _preferences.isOn("autoClearAfterTransaction")) {
                _selectedMember.reset();
                _memberBox->field()->clear();
                _resetMemberTab = true;
                ++_deskGeneration;
                refreshDesk();
            }
            loadSummary();
            if (_selectedMember) refreshSelectedDeskMember(completed);
        }
    } catch (const std::exception& failure) {
        if (!self) return;
        SupportLogger::error(kLogSource, "return queued items", failure.what());
        showFeedback(deskActionText(deskActionTexts().unableToReturn), true);
    }
    setBusy(false);
    // The next item is scanned straight away.
    focusItemBox();
}

// Renews the ticked loans the policy allows in one batch; each loan that owes a fine first has it
// settled in the renewal-fine dialog, and cancelling one dialog sends nothing.
void CirculationManagerPage::renewQueued() {
    const auto& texts = deskActionTexts();
    std::vector<Json> rows;
    std::vector<std::string> ids;
    for (const Json& row : _deskQueue) {
        if (!actionRowFlag(row, "returnSelected") || !actionRowFlag(row, "renewAllowed")) continue;
        rows.push_back(row);
        std::string id = desk_status::firstText(row, {"activeTransactionId", "id"});
        if (!id.empty()) ids.push_back(std::move(id));
    }
    if (ids.empty()) {
        showFeedback(deskActionText(texts.noActiveLoanInQueue), true);
        return;
    }
    if (!confirmDeskAction("confirmBeforeRenew", deskActionText(texts.confirmRenew))) return;
    std::vector<Json> fineResolutions;
    QPointer<CirculationManagerPage> self(this);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (desk_queue::amountDue(rows[index].value("fineAmountDue", Json())) <= 0) continue;
        RenewalFineResolutionDialog dialog(rows[index], static_cast<int>(index + 1), static_cast<int>(rows.size()), this);
        dialog.exec();
        if (!self) return;
        if (!dialog.answer()) return;
        Json resolution{{"transactionId", desk_status::firstText(rows[index], {"activeTransactionId", "id"})}};
        for (const auto& [key, value] : dialog.answer()->items()) resolution[key] = value;
        fineResolutions.push_back(std::move(resolution));
    }
    auto service = circulation();
    const std::string tenant = tenantId();
    const Json metadata = deskMetadata();
    setBusy(true);
    runInBackground(
        this,
        [service, tenant, ids, fineResolutions, metadata] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            return service->batchRenew(tenant, ids, fineResolutions, metadata);
        },
        [this, rows, sent = ids.size()](Json answer) {
            showBatchOutcome("renew", answer, sent);
            printDeskReceipt("renew", answer, rows);
            finishBatch(answer, "transactionId");
            setBusy(false);
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "renew queued items", failureLogText(failure));
            showFeedback(deskActionText(deskActionTexts().unableToRenew), true);
            setBusy(false);
        });
}

// Reloads the chosen member (only an exact id match counts); in return mode the loans are rebuilt
// keeping what the user chose, without the excluded transactions.
void CirculationManagerPage::refreshSelectedDeskMember(std::set<std::string> excludedReturnTransactionIds) {
    if (!_selectedMember) return;
    const std::string memberId = desk_status::firstText(*_selectedMember, {"memberId"});
    const std::string query = desk_status::firstText(*_selectedMember, {"visibleMemberId", "memberId", "email"});
    if (query.empty() || memberId.empty()) return;
    auto service = circulation();
    const std::string tenant = tenantId();
    const std::string library = _config.activeLibraryId().value_or("");
    runInBackground(
        this,
        [service, tenant, query, library] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            return service->lookupMembers(tenant, query, library, 10);
        },
        [this, memberId, excluded = std::move(excludedReturnTransactionIds)](std::vector<Json> rows) {
            if (!_selectedMember || desk_status::firstText(*_selectedMember, {"memberId"}) != memberId) return;
            for (const Json& row : rows) {
                if (desk_status::firstText(row, {"memberId"}) != memberId) continue;
                _selectedMember = row;
                if (_preferences.mode() == "return") {
                    _deskQueue = preserveReturnQueueState(activeReturnLoans(row), _deskQueue, excluded);
                }
                refreshDesk();
                return;
            }
        },
        [](std::exception_ptr) {});
}

}  // namespace shelvora
