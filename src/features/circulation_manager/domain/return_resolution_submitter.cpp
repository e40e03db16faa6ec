#include "features/circulation_manager/domain/return_resolution_submitter.h"

#include <utility>

#include "features/circulation_manager/domain/circulation_row_text.h"
#include "core/services/copy_resource_preparer.h"
#include "core/services/interfaces/circulation_service.h"
#include "core/utils/text.h"
#include "features/circulation_manager/domain/pending_return_submissions.h"
#include "features/circulation_manager/domain/return_resolution_rules.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

std::string submitterRowText(const Json& row, const char* key) { return circulationRowText(row, key); }

}  // namespace

ReturnResolutionSubmitter::ReturnResolutionSubmitter(ReturnRunServices services, std::vector<Json>& rows)
    : _services(std::move(services)), _rows(rows) {}

PendingReturnSubmissions& ReturnResolutionSubmitter::pending() const {
    return _services.pending ? *_services.pending : PendingReturnSubmissions::shared();
}

std::string ReturnResolutionSubmitter::pendingKey(const std::string& transactionId, const std::string& retryKey) const {
    return pendingReturnSubmissionKey(_services.tenantId, transactionId, retryKey);
}

Json* ReturnResolutionSubmitter::rowOf(const std::string& transactionId) {
    Json* found = nullptr;
    for (Json& row : _rows) {
        if (returnRowTransactionId(row) == transactionId) found = &row;  // a later row wins
    }
    return found;
}

std::optional<ReturnResolutionRequest> ReturnResolutionSubmitter::pendingRequestFor(const Json& row) const {
    const auto entry = pending().find(pendingKey(returnRowTransactionId(row), returnResolutionIdempotencyKey(row)));
    if (!entry) return std::nullopt;
    return entry->request;
}

std::optional<Json> ReturnResolutionSubmitter::refreshedLoan(const Json& row) const {
    const std::string copyId = submitterRowText(row, "copyId");
    if (copyId.empty()) return std::nullopt;
    std::string libraryId = submitterRowText(row, "libraryId");
    if (libraryId.empty()) libraryId = _services.activeLibraryId.value_or("");
    const std::string transactionId = returnRowTransactionId(row);
    for (const Json& entry : _services.circulation->lookupCopies(_services.tenantId, copyId, libraryId, "return")) {
        std::string loanId = submitterRowText(entry, "activeLoanTransactionId");
        if (loanId.empty()) loanId = submitterRowText(entry, "activeTransactionId");
        if (loanId == transactionId) return entry;
    }
    return std::nullopt;
}

void ReturnResolutionSubmitter::submitFromDialog(const Json& row, ReturnResolutionRequest& request) {
    const std::string transactionId = returnRowTransactionId(row);
    const std::string key = pendingKey(transactionId, request.idempotencyKey);
    const std::optional<PendingReturnSubmission> held = pending().find(key);

    ReturnResolutionRequest toSend = held ? held->request : request;
    std::shared_ptr<PreparedReplacementCopy> prepared = held ? held->preparedCopy : nullptr;
    bool sent = false;
    auto rotate = [&] {
        if (request.replacementCopy && _services.rotateReplacementSources) {
            _services.rotateReplacementSources(*request.replacementCopy);
        }
    };
    try {
        if (!held) {
            if (request.replacementCopy && _services.prepareReplacementCopy) {
                prepared = _services.prepareReplacementCopy(row, request);
                toSend = request.withReplacementCopy(prepared->replacementCopy());
            }
            _services.circulation->validateReturn(_services.tenantId, toSend);
            if (prepared) prepared->materialize();
        }
        sent = true;
        Json result = _services.circulation->resolveReturn(_services.tenantId, toSend);
        {
            std::lock_guard lock(_resultsMutex);
            _resultsByTransaction[transactionId] = std::move(result);
        }
        if (prepared) prepared->commit();
        pending().remove(key);
    } catch (const ReturnResolutionServiceException& error) {
        if (_services.cloudMode && sent && !error.status()) {
            if (prepared) prepared->rollback(false);
            pending().put(key, {toSend, prepared});
            throw error.requiringExactRetry();
        }
        pending().remove(key);
        if (prepared) prepared->rollback();
        if (sent) rotate();
        if (error.shouldRefresh() && !submitterRowText(row, "copyId").empty()) {
            throw error.withRefreshedContext(refreshedLoan(row).value_or(Json::object()));
        }
        throw;
    } catch (...) {
        pending().remove(key);
        if (prepared) prepared->rollback();
        rotate();
        throw;
    }
}

Json ReturnResolutionSubmitter::submit(const ReturnResolutionRequest& request) {
    const std::string transactionId = trim(request.transactionId);
    {
        std::lock_guard lock(_resultsMutex);
        const auto ready = _resultsByTransaction.find(transactionId);
        if (ready != _resultsByTransaction.end()) {
            Json result = std::move(ready->second);
            _resultsByTransaction.erase(ready);
            return result;
        }
    }
    Json* row = rowOf(transactionId);
    const std::string key = pendingKey(transactionId, request.idempotencyKey);
    const std::optional<PendingReturnSubmission> held = pending().find(key);
    const ReturnResolutionRequest& toSend = held ? held->request : request;
    try {
        if (!held) _services.circulation->validateReturn(_services.tenantId, toSend);
        Json result = _services.circulation->resolveReturn(_services.tenantId, toSend);
        if (held) {
            if (held->preparedCopy) held->preparedCopy->commit();
            pending().remove(key);
        }
        return result;
    } catch (const ReturnResolutionServiceException& error) {
        if (held) {
            if (!error.status()) {
                if (held->preparedCopy) held->preparedCopy->rollback(false);
            } else {
                pending().remove(key);
                if (held->preparedCopy) held->preparedCopy->rollback();
            }
        } else if (!error.status() && _services.cloudMode) {
            pending().put(key, {request, nullptr});
        }
        if (error.shouldRefresh() && row && !submitterRowText(*row, "copyId").empty()) {
            const Json loan = refreshedLoan(*row).value_or(Json::object());
            Json condition = row->contains("returnCondition") && !(*row)["returnCondition"].is_null()
                                 ? (*row)["returnCondition"]
                                 : Json("ok");
            const std::string retryKey = returnResolutionIdempotencyKey(*row);
            for (const auto& [field, value] : loan.items()) (*row)[field] = value;
            (*row)["returnCondition"] = condition;
            (*row)["returnResolutionIdempotencyKey"] = retryKey;
        }
        throw;
    }
}

}  // namespace shelvora
