#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/utils/clock.h"

namespace shelvora {

// One choice of the time-zone field: the zone id, "Asia/Dhaka (GMT+06:00)" as its label and
// "(UTC+06:00) Bangladesh, Dhaka" as the words its search also matches.
struct TimezoneChoice {
    std::string id;
    std::string label;
    std::string searchText;

    bool operator==(const TimezoneChoice&) const = default;
};

// Every zone of the zone database as a choice, ordered by the offset now, then id.
std::vector<TimezoneChoice> buildTimezoneChoices(const Clock& clock);

// The choices, built once per minute of the clock: offsets change at most at a minute's turn
// (a daylight-saving change), while the settings page asks on every redraw. Safe from any thread.
class TimezoneChoiceCache {
public:
    explicit TimezoneChoiceCache(std::shared_ptr<const Clock> clock = nullptr);

    std::shared_ptr<const std::vector<TimezoneChoice>> choices();

private:
    std::shared_ptr<const Clock> _clock;
    std::mutex _mutex;
    std::chrono::sys_time<std::chrono::minutes> _builtFor{};
    std::shared_ptr<const std::vector<TimezoneChoice>> _choices;
};

}  // namespace shelvora
