#pragma once

#include <optional>
#include <string>

#include "core/utils/iso_time.h"

namespace shelvora {

// One entry of the dashboard's notification inbox: one event, however many channels carried it.
struct DashboardNotificationItem {
    std::string id;
    std::string title;
    std::string body;
    std::string memberName;
    // In UTC; none when the delivery row named no readable time.
    std::optional<SystemTime> time;

    bool operator==(const DashboardNotificationItem&) const = default;
};

}  // namespace shelvora
