#include "core/services/implementations/cloud/cloud_circulation_service.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "core/api/secure_api_client.h"
#include "core/services/implementations/cloud/cloud_map_answer.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using cloud::CloudPath;

constexpr const char* kCirculationSource = "CloudCirculationService";

// Each operation's sentence when the server gives none.
constexpr const char* kCirculationSave = "Unable to save circulation data.";
constexpr const char* kCirculationLoad = "Unable to load circulation data.";
constexpr const char* kCirculationDeleteRule = "Unable to delete borrowing rule.";
constexpr const char* kCirculationUpdateRule = "Unable to save borrowing rule.";

constexpr std::size_t kCirculationMaxIdempotencyKeyLength = 120;

// Query parameters in the order added; an absent or empty value is left out.
class CirculationQuery {
public:
    CirculationQuery& add(const char* name, const std::optional<std::string>& value) {
        if (value && !value->empty())
            _text += (_text.empty() ? "?" : "&") + cloud::formEncode(name) + "=" + cloud::formEncode(*value);
        return *this;
    }
    CirculationQuery& number(const char* name, long long value) { return add(name, std::to_string(value)); }
    std::string appendTo(const std::string& path) const { return path + _text; }

private:
    std::string _text;
};

Json idList(const std::vector<std::string>& ids) {
    Json list = Json::array();
    for (const auto& id : ids) list.push_back(id);
    return list;
}

// The answer object of a successful result, or CloudCirculationException.
Json requireCirculationAnswer(ServiceResult<Json> result, const char* fallback) {
    if (!result.success || !result.data || !result.data->is_object()) {
        cloud::throwFailure<CloudCirculationException>(result, fallback);
    }
    return std::move(*result.data);
}

// "tenant_id" first, then the request's wire map.
Json returnBody(const std::string& tenantId, const ReturnResolutionRequest& request) {
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    const Json wire = request.toJson();
    for (const auto& [key, value] : wire.items()) body[key] = value;
    return body;
}

std::string returnDetail(const ReturnResolutionRequest& request) {
    return std::string("condition=") + returnItemConditionName(request.condition) +
           " action=" + returnResolutionActionWireValue(request.action);
}

// The "items" of a lookup answer: absent gives none, anything but a list fails, non-maps are skipped.
std::vector<Json> circulationItemsOf(const Json& answer, const char* fallback) {
    std::vector<Json> items;
    const auto it = answer.find("items");
    if (it == answer.end()) return items;
    if (!it->is_array()) throw CloudCirculationException(fallback, std::nullopt, std::nullopt);
    for (const auto& entry : *it) {
        if (entry.is_object()) items.push_back(entry);
    }
    return items;
}

}  // namespace

CloudCirculationService::CloudCirculationService(std::shared_ptr<SecureApiClient> cloudApi)
    : _cloudApi(std::move(cloudApi)) {
    if (!_cloudApi) throw std::invalid_argument("CloudCirculationService needs the client");
}

Json CloudCirculationService::postMap(const std::string& path, Json body, const char* fallback) {
    return requireCirculationAnswer(_cloudApi->post<Json>(path, {.body = std::move(body)}, cloud::wholeAnswer),
                                    fallback);
}

Json CloudCirculationService::getMap(const std::string& target, const char* fallback) {
    return requireCirculationAnswer(_cloudApi->get<Json>(target, cloud::wholeAnswer), fallback);
}

Json CloudCirculationService::batchIssue(const std::string& tenantId, const std::vector<std::string>& copyIds,
                                         const std::optional<std::string>& libraryId, const std::string& memberId,
                                         const Json& metadata) {
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["memberId"] = memberId;
    body["copyIds"] = idList(copyIds);
    body["library_id"] = cloud::textOrNull(libraryId);
    body["dueAt"] = nullptr;
    body["metadata"] = metadata;
    return postMap("/circulation/batch-issue", std::move(body), kCirculationSave);
}

Json CloudCirculationService::batchRenew(const std::string& tenantId, const std::vector<std::string>& transactionIds,
                                         const std::vector<Json>& fineResolutions, const Json& metadata) {
    SupportLogger::action(kCirculationSource, "batchRenew",
                          "items=" + std::to_string(transactionIds.size()) +
                              " fineResolutions=" + std::to_string(fineResolutions.size()));
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["transactionIds"] = idList(transactionIds);
    body["dueAt"] = nullptr;
    body["fineResolutions"] = Json::array();
    for (const auto& resolution : fineResolutions) body["fineResolutions"].push_back(resolution);
    body["metadata"] = metadata;
    return postMap("/circulation/batch-renew", std::move(body), kCirculationSave);
}

Json CloudCirculationService::batchReserve(const std::string& tenantId, const std::vector<std::string>& copyIds,
                                           const std::optional<std::string>& libraryId, const std::string& memberId,
                                           const Json& metadata) {
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["memberId"] = memberId;
    body["copyIds"] = idList(copyIds);
    body["library_id"] = cloud::textOrNull(libraryId);
    body["expiresAt"] = nullptr;
    body["metadata"] = metadata;
    return postMap("/circulation/batch-reserve", std::move(body), kCirculationSave);
}

Json CloudCirculationService::cancelReservation(const std::string& tenantId, const std::string& transactionId) {
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["metadata"] = Json{{"cancellation_reason", nullptr}, {"cancellation_source", "circulation_manager"}};
    return postMap(CloudPath("/collection/circulation").segment(transactionId).literal("/cancel").str(),
                   std::move(body), kCirculationSave);
}

void CloudCirculationService::deleteBorrowingRule(const std::string& tenantId, const std::string& ruleId) {
    const auto target = CirculationQuery()
                            .add("tenant_id", tenantId)
                            .appendTo(CloudPath("/circulation/borrowing-rules").segment(ruleId).str());
    const auto result = _cloudApi->del(target);
    if (!result.success) cloud::throwFailure<CloudCirculationException>(result, kCirculationDeleteRule);
}

Json CloudCirculationService::getBorrowingRules(const std::string& tenantId, const std::string& libraryId) {
    return getMap(CirculationQuery()
                      .add("tenant_id", tenantId)
                      .add("library_id", libraryId)
                      .appendTo("/circulation/borrowing-rules"),
                  kCirculationLoad);
}

std::optional<Json> CloudCirculationService::getDeskPreferences(const std::string& tenantId, const std::string&) {
    // The server knows the user from the session.
    const auto answer =
        getMap("/auth/preferences?key=" + cloud::formEncode(deskPreferencesKey(tenantId)), kCirculationLoad);
    const auto it = answer.find("value");
    if (it == answer.end() || !it->is_object()) return std::nullopt;
    return *it;
}

Json CloudCirculationService::getEvents(const std::string& tenantId, const std::optional<std::string>& eventType,
                                        const std::string& libraryId, int limit, int offset,
                                        const std::string& search) {
    return getMap(CirculationQuery()
                      .add("tenant_id", tenantId)
                      .add("library_id", libraryId)
                      .add("event_type", eventType)
                      .add("search", search)
                      .number("limit", limit)
                      .number("offset", offset)
                      .appendTo("/circulation/events"),
                  kCirculationLoad);
}

Json CloudCirculationService::getSummary(const std::string& tenantId, const std::string& libraryId) {
    SupportLogger::action(kCirculationSource, "getSummary");
    return getMap(
        CirculationQuery().add("tenant_id", tenantId).add("library_id", libraryId).appendTo("/circulation/summary"),
        kCirculationLoad);
}

Json CloudCirculationService::getTransactions(const std::string& tenantId, const std::string& libraryId,
                                              const std::string& view, const std::string& search,
                                              const std::string& searchField, const std::string& searchMatch,
                                              const std::string& smartList, const std::optional<std::string>& status,
                                              const std::optional<std::string>& materialType, int limit,
                                              int offset) {
    return getMap(CirculationQuery()
                      .add("tenant_id", tenantId)
                      .add("library_id", libraryId)
                      .add("view", view)
                      .add("search", search)
                      .add("search_field", searchField)
                      .add("search_match", searchMatch)
                      .add("smart_list", smartList)
                      .add("status", status)
                      .add("material_type", materialType)
                      .number("limit", limit)
                      .number("offset", offset)
                      .appendTo("/circulation/transactions"),
                  kCirculationLoad);
}

std::vector<Json> CloudCirculationService::lookupCopies(const std::string& tenantId, const std::string& query,
                                                        const std::string& libraryId, const std::string& action) {
    return circulationItemsOf(getMap(CirculationQuery()
                                         .add("tenant_id", tenantId)
                                         .add("library_id", libraryId)
                                         .add("query", query)
                                         .number("limit", 10)
                                         .add("action", action)
                                         .appendTo("/circulation/copies/lookup"),
                                     kCirculationLoad),
                              kCirculationLoad);
}

std::vector<Json> CloudCirculationService::lookupMembers(const std::string& tenantId, const std::string& query,
                                                         const std::string& libraryId, int limit) {
    return circulationItemsOf(getMap(CirculationQuery()
                                         .add("tenant_id", tenantId)
                                         .add("library_id", libraryId)
                                         .add("query", query)
                                         .number("limit", limit)
                                         .appendTo("/circulation/members/lookup"),
                                     kCirculationLoad),
                              kCirculationLoad);
}

Json CloudCirculationService::previewPolicy(const std::string& tenantId, const std::vector<std::string>& copyIds,
                                            const std::string& libraryId, const std::string& memberId,
                                            const std::string& action) {
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["memberId"] = memberId;
    body["copyIds"] = idList(copyIds);
    body["library_id"] = libraryId;
    body["action"] = action;
    return postMap("/circulation/policy-preview", std::move(body), kCirculationSave);
}

Json CloudCirculationService::recoverLostItem(const std::string& tenantId, const std::string& transactionId) {
    SupportLogger::action(kCirculationSource, "recoverLostItem");
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["transactionId"] = transactionId;
    return postMap("/circulation/recover-lost", std::move(body), kCirculationSave);
}

Json CloudCirculationService::reportLibraryCondition(const std::string& tenantId, const std::string& condition,
                                                     const std::string& copyId) {
    SupportLogger::action(kCirculationSource, "reportLibraryCondition");
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["copyId"] = copyId;
    body["condition"] = condition;
    body["reason"] = nullptr;
    return postMap("/circulation/report-condition", std::move(body), kCirculationSave);
}

Json CloudCirculationService::resolveLostItem(const std::string& tenantId, const std::string& transactionId,
                                              const std::string& resolution, double replacementCost,
                                              double overdueFine, const std::string& currency,
                                              const std::optional<std::string>& paymentMethod,
                                              const std::optional<std::string>& reference,
                                              const std::optional<std::string>& reason, const std::string& resolvedAt,
                                              const std::string& idempotencyKey) {
    SupportLogger::action(kCirculationSource, "resolveLostItem");
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["transactionId"] = transactionId;
    body["resolution"] = resolution;
    body["replacementCost"] = replacementCost;
    body["overdueFine"] = overdueFine;
    const auto putTrimmed = [&body](const char* key, const std::optional<std::string>& value) {
        if (!value) return;
        auto text = cloud::trimmed(*value);
        if (!text.empty()) body[key] = std::move(text);
    };
    putTrimmed("currency", currency);
    putTrimmed("paymentMethod", paymentMethod);
    putTrimmed("reference", reference);
    putTrimmed("reason", reason);
    putTrimmed("resolvedAt", resolvedAt);
    putTrimmed("idempotencyKey", idempotencyKey);
    return postMap("/circulation/resolve-lost", std::move(body), kCirculationSave);
}

Json CloudCirculationService::resolveReturn(const std::string& tenantId, const ReturnResolutionRequest& request) {
    const auto key = cloud::trimmed(request.idempotencyKey);
    if (key.empty() || key.size() > kCirculationMaxIdempotencyKeyLength) {
        throw ReturnResolutionServiceException("INVALID_IDEMPOTENCY_KEY", std::nullopt,
                                               FieldErrors{{"idempotencyKey", {"invalid"}}}, std::nullopt);
    }
    const auto detail = returnDetail(request);
    SupportLogger::action(kCirculationSource, "resolveReturn", detail);
    try {
        // The body names payments and references: it stays out of the support log.
        auto result =
            _cloudApi->post<Json>("/circulation/resolve-return",
                                  {.body = returnBody(tenantId, request), .logBody = false}, cloud::wholeAnswer);
        if (!result.success || !result.data || !result.data->is_object()) {
            throw ReturnResolutionServiceException::fromResult(result);
        }
        return std::move(*result.data);
    } catch (const std::exception& error) {
        SupportLogger::error(kCirculationSource, "resolveReturn", error.what(), detail);
        throw;
    }
}

Json CloudCirculationService::saveBorrowingRule(const std::string& tenantId, const Json& rule) {
    Json body = rule.is_object() ? rule : Json::object();
    body["tenant_id"] = tenantId;
    std::string id;
    if (const auto it = rule.find("id"); rule.is_object() && it != rule.end() && !it->is_null()) {
        id = it->is_string() ? it->get<std::string>() : it->dump();
    }
    if (id.empty()) return postMap("/circulation/borrowing-rules", std::move(body), kCirculationSave);
    return requireCirculationAnswer(
        _cloudApi->put<Json>(CloudPath("/circulation/borrowing-rules").segment(id).str(), body, cloud::wholeAnswer),
        kCirculationUpdateRule);
}

void CloudCirculationService::saveDeskPreferences(const Json& preferences, const std::string& tenantId,
                                                  const std::string&) {
    Json body = Json::object();
    body["key"] = deskPreferencesKey(tenantId);
    body["value"] = preferences;
    const auto result = _cloudApi->post("/auth/preferences", {.body = std::move(body)});
    if (!result.success) cloud::throwFailure<CloudCirculationException>(result, kCirculationSave);
}

Json CloudCirculationService::sendOverdueReminders(const std::string& tenantId,
                                                   const std::vector<std::string>& channels,
                                                   const std::vector<std::string>& transactionIds, bool) {
    SupportLogger::action(kCirculationSource, "sendOverdueReminders");
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["transactionIds"] = idList(transactionIds);
    body["channels"] = idList(channels);
    return postMap("/circulation/overdue-reminders", std::move(body), kCirculationSave);
}

Json CloudCirculationService::updateChargeDecision(const std::string& tenantId, const std::string& transactionId,
                                                   double amount, const std::string& chargeType,
                                                   const std::string& decision,
                                                   const std::optional<std::string>& reason) {
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["chargeType"] = chargeType;
    body["decision"] = decision;
    body["amount"] = amount;
    body["reason"] = cloud::textOrNull(reason);
    return postMap(CloudPath("/circulation/transactions").segment(transactionId).literal("/charge-decision").str(),
                   std::move(body), kCirculationSave);
}

void CloudCirculationService::validateReturn(const std::string& tenantId, const ReturnResolutionRequest& request) {
    const auto result = _cloudApi->post("/circulation/resolve-return/validate",
                                        {.body = returnBody(tenantId, request), .logBody = false});
    if (!result.success) throw ReturnResolutionServiceException::fromResult(result);
}

}  // namespace shelvora
