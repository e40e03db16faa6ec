#include "core/database/sqlite/modules/collection_items/return_resolution_request.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/sha256_stream.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

constexpr std::array<std::string_view, 6> kResolutionPaymentMethods = {"cash", "card", "bank_transfer",
                                                                        "cheque", "upi",  "other"};

bool resolutionActionAllowed(const std::string& condition, const std::string& action) {
    static const std::map<std::string, std::vector<std::string>> allowed{
        {"ok", {"return", "collect_fine", "waive", "adjust_deposit", "settled_externally"}},
        {"lost", {"collect_item_cost", "waive", "adjust_deposit", "settled_externally", "accept_replacement"}},
        {"damaged",
         {"collect_item_cost", "collect_repair_cost", "waive", "adjust_deposit", "adjust_repair_cost_deposit",
          "settled_externally", "accept_replacement"}}};
    const auto found = allowed.find(condition);
    return found != allowed.end() && std::find(found->second.begin(), found->second.end(), action) != found->second.end();
}

bool resolutionIsKnownAction(const std::string& action) {
    for (const auto* condition : {"ok", "lost", "damaged"}) {
        if (resolutionActionAllowed(condition, action)) return true;
    }
    return false;
}

bool resolutionCollects(const std::string& action) {
    return action == "collect_fine" || action == "collect_item_cost" || action == "collect_repair_cost";
}

std::optional<double> resolutionAmount(const Json& request) {
    const Json& value = member(request, "amount");
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    const std::string text = trim(value.get<std::string>());
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return parsed;
}

std::string resolutionLowerText(const Json& request, const char* key) {
    return toLowerAscii(returnResolutionText(request, key).value_or(""));
}

Json fingerprintForm(const Json& value) {
    if (value.is_object()) {
        nlohmann::json sorted = nlohmann::json::object();
        for (const auto& [key, inner] : value.items()) {
            if (key == "idempotencyKey" || key == "metadata" || key == "returnedAt") continue;
            sorted[key] = fingerprintForm(inner);
        }
        return Json::parse(sorted.dump());
    }
    if (value.is_array()) {
        Json list = Json::array();
        for (const auto& inner : value) list.push_back(fingerprintForm(inner));
        return list;
    }
    if (value.is_number()) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.6f", value.get<double>());
        std::string text = buffer;
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
        return text;
    }
    return value;
}

}  // namespace

std::optional<std::string> returnResolutionText(const Json& request, const char* key) {
    const Json& value = member(request, key);
    if (value.is_null() || value.is_object() || value.is_array()) return std::nullopt;
    std::string text = trim(value.is_string() ? value.get<std::string>() : scalarText(value));
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<std::string> returnResolutionKey(const Json& request) {
    return returnResolutionText(request, "idempotencyKey");
}

std::string returnResolutionRequestFingerprint(const Json& request) {
    // nlohmann's plain json keeps object keys sorted; the fingerprint form is built in it.
    const nlohmann::json sorted = nlohmann::json::parse(fingerprintForm(request).dump());
    Sha256Stream digest;
    digest.update(sorted.dump());
    return digest.hexDigest();
}

std::string returnResolutionCategory(const std::string& action) {
    if (action == "collect_fine") return "Overdue fine";
    if (action == "collect_item_cost") return "Lost item replacement cost";
    if (action == "collect_repair_cost") return "Damaged item repair cost";
    if (action == "adjust_deposit") return "Security deposit adjustment";
    if (action == "adjust_repair_cost_deposit") return "Repair cost deposit adjustment";
    if (action == "waive") return "Return charge waiver";
    return "Return resolution";
}

void requireReturnResolutionPermissions(const SqliteDatabase& database, const std::string& action) {
    const auto permissions = database.currentActorPermissions();
    if (!permissions) return;
    const auto holds = [&](const char* key) {
        return std::find(permissions->begin(), permissions->end(), key) != permissions->end();
    };
    if (!holds("circulation.return")) {
        throw CirculationValidationException("You do not have permission to return items.");
    }
    if (resolutionCollects(action) && (!holds("accounts.invoice.create") || !holds("accounts.payment.record"))) {
        throw CirculationValidationException("You do not have permission to record this payment.");
    }
    if ((action == "waive" || action == "adjust_deposit" || action == "adjust_repair_cost_deposit" ||
         action == "settled_externally") &&
        !holds("circulation.override")) {
        throw CirculationValidationException("You do not have permission to override this return.");
    }
    if (action == "accept_replacement" && !holds("collections.update")) {
        throw CirculationValidationException("You do not have permission to add the replacement copy.");
    }
}

ReturnResolutionRequest readReturnResolutionRequest(const SqliteDatabase& database, sqlite::Connection& executor,
                                                    const std::string& tenantId, const Json& request) {
    ReturnResolutionRequest read;
    read.tenantId = trim(tenantId);
    read.transactionId = returnResolutionText(request, "transactionId").value_or("");
    read.condition = resolutionLowerText(request, "condition");
    read.action = resolutionLowerText(request, "action");
    read.amount = resolutionAmount(request);
    read.idempotencyKey = returnResolutionKey(request);
    read.fingerprint = returnResolutionRequestFingerprint(request);
    read.paymentMethod = returnResolutionText(request, "paymentMethod");
    read.reference = returnResolutionText(request, "reference");
    read.reason = returnResolutionText(request, "reason");
    if (auto outcome = returnResolutionText(request, "damageOutcome")) read.damageOutcome = toLowerAscii(*outcome);
    if (member(request, "replacementCopy").is_object()) read.replacementCopy = request["replacementCopy"];
    if (member(request, "metadata").is_object()) read.metadata = request["metadata"];

    if (read.tenantId.empty() || read.transactionId.empty()) throw refusalError(RefusalCode::organization_and_transaction_required);
    if (!read.idempotencyKey || read.idempotencyKey->size() > kReturnResolutionKeyLimit) {
        throw StateError("A valid retry key is required.");
    }
    if ((read.condition != "ok" && read.condition != "lost" && read.condition != "damaged") ||
        !resolutionIsKnownAction(read.action)) {
        throw refusalError(RefusalCode::return_condition_invalid);
    }
    const auto now = circulationClockNow(database);
    read.returnedAt = now;
    if (const auto given = returnResolutionText(request, "returnedAt")) {
        const auto parsed = parseCirculationTime(executor, *given);
        if (!parsed || *parsed > now) throw refusalError(RefusalCode::return_date_invalid);
        read.returnedAt = *parsed;
    }
    if (!resolutionActionAllowed(read.condition, read.action)) {
        throw refusalError(RefusalCode::resolution_not_for_condition);
    }
    requireReturnResolutionPermissions(database, read.action);
    if (read.action != "return" && read.action != "accept_replacement") {
        const bool valid = read.amount && std::isfinite(*read.amount) && *read.amount >= 0.01 &&
                           *read.amount <= 999999999.99 &&
                           std::fabs(*read.amount * 100 - std::round(*read.amount * 100)) <= 0.000001;
        if (!valid) throw refusalError(RefusalCode::amount_two_decimals);
        read.amountMinor = std::llround(*read.amount * 100);
    }
    if (resolutionCollects(read.action)) {
        const std::string method = toLowerAscii(read.paymentMethod.value_or(""));
        if (std::find(kResolutionPaymentMethods.begin(), kResolutionPaymentMethods.end(), method) ==
            kResolutionPaymentMethods.end()) {
            throw refusalError(RefusalCode::payment_method_invalid);
        }
    }
    if (read.action == "settled_externally" && (!read.reference || !read.reason)) {
        throw refusalError(RefusalCode::settlement_reference_and_note_required);
    }
    if (read.action == "waive" && !read.reason) throw refusalError(RefusalCode::waiver_reason_required);
    if (read.condition == "damaged" && read.damageOutcome != "under_repair" && read.damageOutcome != "available") {
        throw refusalError(RefusalCode::damaged_copy_state_required);
    }
    if (read.action == "accept_replacement" && !read.replacementCopy.is_object()) {
        throw refusalError(RefusalCode::replacement_copy_required);
    }
    return read;
}

}  // namespace shelvora::collection
