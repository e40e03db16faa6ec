#pragma once

#include <string>

#include "features/settings/domain/notification_rules.h"

namespace shelvora::notification_management {

// What one usage card says about its channel.
enum class UsageStatus { ProviderManaged, CloudOnly, Unlimited, Remaining };
enum class UsageWarning { None, Exhausted, RunningLow };

struct UsageCardReading {
    std::string channel;
    std::string title;  // the channel key in upper case
    UsageStatus status = UsageStatus::Remaining;
    // Only for metered channels (neither unlimited nor managed by the provider).
    bool metered = false;
    double fill = 0;  // used / max(1, free + purchased), held between 0 and 1
    std::string free;
    std::string purchased;
    std::string used;
    std::string remaining;
    UsageWarning warning = UsageWarning::None;
};

// A figure as the data gives it ("30", "2.5", a text as it is); "0" when absent.
std::string usageNumberText(const Map& value);
// One usage entry of the overview, as its card shows it.
UsageCardReading readUsageEntry(const Map& entry);

}  // namespace shelvora::notification_management
