#include "core/services/implementations/sqlite/circulation_permissions.h"

#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/utils/text.h"

namespace shelvora::circulation_permissions {

namespace {

constexpr const char* kCirculationPerformRefusal = "The current staff role cannot perform this action.";

void requireAll(const Holds& holds, std::initializer_list<std::string_view> keys, const char* sentence) {
    for (const auto key : keys) {
        if (!holds(key)) throw StateError(sentence);
    }
}

}  // namespace

void requireRenewal(const Holds& holds, const std::optional<nlohmann::ordered_json>& fineResolution) {
    requireAll(holds, {"circulation.renew"}, "The current staff role cannot renew items.");
    if (!fineResolution) return;
    const auto found = fineResolution->find("action");
    std::string action;
    if (found != fineResolution->end() && !found->is_null()) {
        action = found->is_string() ? found->get<std::string>() : found->dump();
    }
    if (action == "collect_fine") {
        requireAll(holds, {"accounts.invoice.create", "accounts.payment.record"},
                   "The current staff role cannot record this payment.");
    } else if (action == "collect_at_return") {
        requireAll(holds, {"accounts.invoice.create"}, "The current staff role cannot create this receivable.");
    } else if (action == "waive" || action == "adjust_deposit" || action == "settled_externally") {
        requireAll(holds, {"circulation.override"}, "The current staff role cannot override this fine.");
    }
}

void requireReturnResolution(const Holds& holds, ReturnResolutionAction action) {
    requireAll(holds, {"circulation.return"}, "The current staff role cannot return items.");
    switch (action) {
    case ReturnResolutionAction::collectFine:
    case ReturnResolutionAction::collectItemCost:
    case ReturnResolutionAction::collectRepairCost:
        requireAll(holds, {"accounts.invoice.create", "accounts.payment.record"},
                   "The current staff role cannot record this payment.");
        break;
    case ReturnResolutionAction::waive:
    case ReturnResolutionAction::adjustDeposit:
    case ReturnResolutionAction::adjustRepairCostDeposit:
    case ReturnResolutionAction::settledExternally:
        requireAll(holds, {"circulation.override"}, "The current staff role cannot override this return.");
        break;
    case ReturnResolutionAction::acceptReplacement:
        requireAll(holds, {"collections.update"}, "The current staff role cannot add a replacement copy.");
        break;
    case ReturnResolutionAction::returnItem:
        break;
    }
}

void requireLostItemResolution(const Holds& holds, const std::string& resolution) {
    requireAll(holds, {"circulation.return"}, kCirculationPerformRefusal);
    const std::string kind = toLowerAscii(trim(resolution));
    if (kind == "collected") {
        requireAll(holds, {"accounts.invoice.create", "accounts.payment.record"}, kCirculationPerformRefusal);
    } else if (kind == "waived" || kind == "settled_externally") {
        requireAll(holds, {"circulation.override"}, kCirculationPerformRefusal);
    }
}

void requireChargeDecision(const Holds& holds, const std::string& decision) {
    if (toLowerAscii(trim(decision)) == "collected") {
        requireAll(holds, {"accounts.invoice.create", "accounts.payment.record"}, kCirculationPerformRefusal);
    } else {
        requireAll(holds, {"circulation.override"}, kCirculationPerformRefusal);
    }
}

void requireRetryKey(const std::string& idempotencyKey) {
    const std::string key = trim(idempotencyKey);
    std::size_t characters = 0;
    for (const char c : key) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    }
    if (characters == 0 || characters > 120) throw refusalError(RefusalCode::retry_key_invalid);
}

}  // namespace shelvora::circulation_permissions
