#include "features/setup_wizard/domain/timezone_choices.h"

#include <algorithm>

#include "core/utils/timezone_utils.h"

namespace shelvora {

std::vector<TimezoneChoice> buildTimezoneChoices(const Clock& clock) {
    std::vector<TimezoneChoice> choices;
    for (std::string& id : TimezoneUtils::getAllTimezones(clock)) {
        std::string label = id;
        std::replace(label.begin(), label.end(), '_', ' ');
        label += " (" + TimezoneUtils::getGmtOffset(id, clock) + ")";
        std::string search = TimezoneUtils::getTimezoneSelectionLabel(id, clock);
        choices.push_back({std::move(id), std::move(label), std::move(search)});
    }
    return choices;
}

TimezoneChoiceCache::TimezoneChoiceCache(std::shared_ptr<const Clock> clock)
    : _clock(clock ? std::move(clock) : std::make_shared<SystemClock>()) {}

std::shared_ptr<const std::vector<TimezoneChoice>> TimezoneChoiceCache::choices() {
    const auto minute = std::chrono::floor<std::chrono::minutes>(_clock->now());
    std::lock_guard lock(_mutex);
    if (!_choices || minute != _builtFor) {
        _choices = std::make_shared<const std::vector<TimezoneChoice>>(buildTimezoneChoices(*_clock));
        _builtFor = minute;
    }
    return _choices;
}

}  // namespace shelvora
