#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/interfaces/circulation_service.h"

namespace shelvora::testing {

// A circulation service that records the return calls and answers them as the test scripts.
// Operations the return flows do not use throw.
class FakeCirculationService final : public CirculationService {
public:
    struct Call {
        std::string operation;  // "validate", "resolve", "lookupCopies", "lookupMembers", "resolveLost", ...
        Json body;
    };

    // Scripted answers: called with the wire map; may throw. Unset: validation passes and a
    // resolution answers {"item": {"id": transactionId}}.
    std::function<void(const Json&)> onValidate;
    std::function<Json(const Json&)> onResolve;
    std::function<std::vector<Json>(const std::string& query)> onLookupCopies;
    std::function<std::vector<Json>(const std::string& query, const std::string& libraryId)> onLookupMembers;
    std::function<Json(const Json&)> onResolveLost;
    std::function<Json(const std::string&)> onRecoverLost;
    // The desk's summary and stored preferences (unset: an empty summary, nothing stored).
    std::function<Json()> onSummary;
    std::optional<Json> storedDeskPreferences;
    // Unset: the preview fails.
    std::function<Json(const Json&)> onPreviewPolicy;
    std::function<void(const Json&)> onSaveDeskPreferences;
    // Unset: a batch issue throws.
    std::function<Json(const Json&)> onBatchIssue;
    std::function<Json(const Json&)> onBatchReserve;
    std::function<Json(const std::vector<std::string>&)> onBatchRenew;
    // The records views (unset: the call throws).
    std::function<Json(const Json&)> onGetTransactions;
    std::function<Json(const Json&)> onGetEvents;
    std::function<Json()> onGetBorrowingRules;
    std::function<Json(const Json&)> onSaveBorrowingRule;
    std::function<void(const std::string&)> onDeleteBorrowingRule;
    std::function<Json(const Json&)> onSendReminders;
    std::function<Json(const Json&)> onChargeDecision;
    std::function<Json(const std::string&)> onCancelReservation;
    std::chrono::milliseconds lookupDelay{0};
    std::chrono::milliseconds previewDelay{0};

    std::vector<Call> calls() const {
        std::lock_guard lock(_mutex);
        return _calls;
    }
    std::vector<Json> bodiesOf(const std::string& operation) const {
        std::vector<Json> bodies;
        for (const Call& call : calls()) {
            if (call.operation == operation) bodies.push_back(call.body);
        }
        return bodies;
    }
    int maxConcurrentLookups() const { return _maxConcurrent.load(); }

    void validateReturn(const std::string& tenantId, const ReturnResolutionRequest& request) override {
        Json body = request.toJson();
        record("validate", body, tenantId);
        if (onValidate) onValidate(body);
    }
    Json resolveReturn(const std::string& tenantId, const ReturnResolutionRequest& request) override {
        Json body = request.toJson();
        record("resolve", body, tenantId);
        if (onResolve) return onResolve(body);
        return Json{{"item", {{"id", request.transactionId}}}};
    }
    std::vector<Json> lookupCopies(const std::string& tenantId, const std::string& query, const std::string& libraryId,
                                   const std::string& action) override {
        record("lookupCopies", Json{{"query", query}, {"libraryId", libraryId}, {"action", action}}, tenantId);
        return onLookupCopies ? onLookupCopies(query) : std::vector<Json>{};
    }
    std::vector<Json> lookupMembers(const std::string& tenantId, const std::string& query, const std::string& libraryId,
                                    int limit) override {
        const int now = ++_concurrent;
        int seen = _maxConcurrent.load();
        while (now > seen && !_maxConcurrent.compare_exchange_weak(seen, now)) {
        }
        record("lookupMembers", Json{{"query", query}, {"libraryId", libraryId}, {"limit", limit}}, tenantId);
        if (lookupDelay.count() > 0) std::this_thread::sleep_for(lookupDelay);
        --_concurrent;
        return onLookupMembers ? onLookupMembers(query, libraryId) : std::vector<Json>{};
    }
    Json resolveLostItem(const std::string& tenantId, const std::string& transactionId, const std::string& resolution,
                         double replacementCost, double overdueFine, const std::string& currency,
                         const std::optional<std::string>& paymentMethod, const std::optional<std::string>& reference,
                         const std::optional<std::string>& reason, const std::string& resolvedAt,
                         const std::string& idempotencyKey) override {
        Json body{{"transactionId", transactionId}, {"resolution", resolution}, {"replacementCost", replacementCost},
                  {"overdueFine", overdueFine}, {"currency", currency}, {"resolvedAt", resolvedAt},
                  {"idempotencyKey", idempotencyKey}};
        if (paymentMethod) body["paymentMethod"] = *paymentMethod;
        if (reference) body["reference"] = *reference;
        if (reason) body["reason"] = *reason;
        record("resolveLost", body, tenantId);
        return onResolveLost ? onResolveLost(body) : Json::object();
    }
    Json recoverLostItem(const std::string& tenantId, const std::string& transactionId) override {
        record("recoverLost", Json{{"transactionId", transactionId}}, tenantId);
        return onRecoverLost ? onRecoverLost(transactionId) : Json::object();
    }

    Json batchIssue(const std::string& tenantId, const std::vector<std::string>& copyIds,
                    const std::optional<std::string>& libraryId, const std::string& memberId,
                    const Json& metadata) override {
        Json body{{"copyIds", copyIds}, {"libraryId", libraryId.value_or("")}, {"memberId", memberId},
                  {"metadata", metadata}};
        record("batchIssue", body, tenantId);
        if (!onBatchIssue) unused();
        return onBatchIssue(body);
    }
    Json batchRenew(const std::string& tenantId, const std::vector<std::string>& transactionIds,
                    const std::vector<Json>& fineResolutions, const Json& metadata) override {
        record("batchRenew",
               Json{{"transactionIds", transactionIds}, {"fineResolutions", fineResolutions}, {"metadata", metadata}},
               tenantId);
        if (!onBatchRenew) unused();
        return onBatchRenew(transactionIds);
    }
    Json batchReserve(const std::string& tenantId, const std::vector<std::string>& copyIds,
                      const std::optional<std::string>& libraryId, const std::string& memberId,
                      const Json& metadata) override {
        Json body{{"copyIds", copyIds}, {"libraryId", libraryId.value_or("")}, {"memberId", memberId},
                  {"metadata", metadata}};
        record("batchReserve", body, tenantId);
        if (!onBatchReserve) unused();
        return onBatchReserve(body);
    }
    Json cancelReservation(const std::string& tenantId, const std::string& transactionId) override {
        record("cancelReservation", Json{{"transactionId", transactionId}}, tenantId);
        if (!onCancelReservation) unused();
        return onCancelReservation(transactionId);
    }
    void deleteBorrowingRule(const std::string& tenantId, const std::string& ruleId) override {
        record("deleteBorrowingRule", Json{{"ruleId", ruleId}}, tenantId);
        if (!onDeleteBorrowingRule) unused();
        onDeleteBorrowingRule(ruleId);
    }
    Json getBorrowingRules(const std::string& tenantId, const std::string& libraryId) override {
        record("getBorrowingRules", Json{{"libraryId", libraryId}}, tenantId);
        if (!onGetBorrowingRules) unused();
        return onGetBorrowingRules();
    }
    std::optional<Json> getDeskPreferences(const std::string& tenantId, const std::string& userKey) override {
        record("getDeskPreferences", Json{{"userKey", userKey}}, tenantId);
        return storedDeskPreferences;
    }
    Json getEvents(const std::string& tenantId, const std::optional<std::string>& eventType,
                   const std::string& libraryId, int limit, int offset, const std::string& search) override {
        Json body{{"eventType", eventType ? Json(*eventType) : Json()}, {"libraryId", libraryId}, {"limit", limit},
                  {"offset", offset}, {"search", search}};
        record("getEvents", body, tenantId);
        if (!onGetEvents) unused();
        return onGetEvents(body);
    }
    Json getSummary(const std::string& tenantId, const std::string& libraryId) override {
        record("getSummary", Json{{"libraryId", libraryId}}, tenantId);
        return onSummary ? onSummary() : Json::object();
    }
    Json getTransactions(const std::string& tenantId, const std::string& libraryId, const std::string& view,
                         const std::string& search, const std::string& searchField, const std::string& searchMatch,
                         const std::string& smartList, const std::optional<std::string>& status,
                         const std::optional<std::string>& materialType, int limit, int offset) override {
        Json body{{"libraryId", libraryId}, {"view", view}, {"search", search}, {"searchField", searchField},
                  {"searchMatch", searchMatch}, {"smartList", smartList}, {"limit", limit}, {"offset", offset}};
        if (status) body["status"] = *status;
        if (materialType) body["materialType"] = *materialType;
        record("getTransactions", body, tenantId);
        if (!onGetTransactions) unused();
        return onGetTransactions(body);
    }
    Json previewPolicy(const std::string& tenantId, const std::vector<std::string>& copyIds,
                       const std::string& libraryId, const std::string& memberId, const std::string& action) override {
        Json body{{"copyIds", copyIds}, {"libraryId", libraryId}, {"memberId", memberId}, {"action", action}};
        record("previewPolicy", body, tenantId);
        if (previewDelay.count() > 0) std::this_thread::sleep_for(previewDelay);
        if (!onPreviewPolicy) throw std::runtime_error("preview unavailable");
        return onPreviewPolicy(body);
    }
    Json reportLibraryCondition(const std::string&, const std::string&, const std::string&) override { unused(); }
    Json saveBorrowingRule(const std::string& tenantId, const Json& rule) override {
        record("saveBorrowingRule", rule, tenantId);
        if (!onSaveBorrowingRule) unused();
        return onSaveBorrowingRule(rule);
    }
    void saveDeskPreferences(const Json& preferences, const std::string& tenantId, const std::string& userKey) override {
        record("saveDeskPreferences", Json{{"record", preferences}, {"userKey", userKey}}, tenantId);
        if (onSaveDeskPreferences) onSaveDeskPreferences(preferences);
    }
    Json sendOverdueReminders(const std::string& tenantId, const std::vector<std::string>& channels,
                              const std::vector<std::string>& transactionIds, bool whatsappConsentConfirmed) override {
        Json body{{"channels", channels}, {"transactionIds", transactionIds}, {"consent", whatsappConsentConfirmed}};
        record("sendOverdueReminders", body, tenantId);
        if (!onSendReminders) unused();
        return onSendReminders(body);
    }
    Json updateChargeDecision(const std::string& tenantId, const std::string& transactionId, double amount,
                              const std::string& chargeType, const std::string& decision,
                              const std::optional<std::string>& reason) override {
        Json body{{"transactionId", transactionId}, {"amount", amount}, {"chargeType", chargeType},
                  {"decision", decision}, {"reason", reason ? Json(*reason) : Json()}};
        record("updateChargeDecision", body, tenantId);
        if (!onChargeDecision) unused();
        return onChargeDecision(body);
    }

private:
    [[noreturn]] static void unused() { throw std::logic_error("not used by the return flows"); }
    void record(const std::string& operation, Json body, const std::string& tenantId) {
        body["tenant"] = tenantId;
        std::lock_guard lock(_mutex);
        _calls.push_back({operation, std::move(body)});
    }

    mutable std::mutex _mutex;
    std::vector<Call> _calls;
    std::atomic<int> _concurrent{0};
    std::atomic<int> _maxConcurrent{0};
};

}  // namespace shelvora::testing
