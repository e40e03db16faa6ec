#include "features/settings/domain/notification_usage.h"

#include <algorithm>
#include <charconv>

#include "core/utils/text.h"

namespace shelvora::notification_management {
namespace {

bool isTrue(const Map& value) { return value.is_boolean() && value.get<bool>(); }
bool isFalse(const Map& value) { return value.is_boolean() && !value.get<bool>(); }

double numberOf(const Map& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        const std::string text = trim(value.get<std::string>());
        double parsed = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (error == std::errc() && end == text.data() + text.size()) return parsed;
    }
    return 0;
}

}  // namespace

std::string usageNumberText(const Map& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return value.dump();
    return "0";
}

UsageCardReading readUsageEntry(const Map& entry) {
    UsageCardReading card;
    card.channel = textAt(entry, "channel");
    card.title = toUpperAscii(card.channel);
    const bool providerManaged = isTrue(fieldOf(entry, "providerManaged"));
    const bool unlimited = isTrue(fieldOf(entry, "unlimited"));
    if (providerManaged) {
        card.status = UsageStatus::ProviderManaged;
    } else if (isFalse(fieldOf(entry, "available"))) {
        card.status = UsageStatus::CloudOnly;
    } else if (unlimited) {
        card.status = UsageStatus::Unlimited;
    } else {
        card.status = UsageStatus::Remaining;
    }
    card.remaining = usageNumberText(fieldOf(entry, "remaining"));
    card.metered = !unlimited && !providerManaged;
    if (!card.metered) return card;
    const double allowance = numberOf(fieldOf(entry, "free")) + numberOf(fieldOf(entry, "purchased"));
    card.fill = std::clamp(numberOf(fieldOf(entry, "used")) / std::max(1.0, allowance), 0.0, 1.0);
    card.free = usageNumberText(fieldOf(entry, "free"));
    card.purchased = usageNumberText(fieldOf(entry, "purchased"));
    card.used = usageNumberText(fieldOf(entry, "used"));
    const Map& warning = fieldOf(entry, "warning");
    if (!warning.is_null()) {
        card.warning = textOf(warning) == std::optional<std::string>("exhausted") ? UsageWarning::Exhausted
                                                                               : UsageWarning::RunningLow;
    }
    return card;
}

}  // namespace shelvora::notification_management
