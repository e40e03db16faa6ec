#include "features/dashboard/domain/navigation_preference_state.h"

#include <algorithm>

namespace shelvora {

QuickMenuSelection::QuickMenuSelection(std::vector<std::string> ids) {
    for (auto& id : ids) {
        if (!contains(id)) _ids.push_back(std::move(id));
    }
}

bool QuickMenuSelection::contains(const std::string& id) const {
    return std::find(_ids.begin(), _ids.end(), id) != _ids.end();
}

bool QuickMenuSelection::canClear(const std::string& id) const { return contains(id) && _ids.size() > 1; }

void QuickMenuSelection::set(const std::string& id, bool selected) {
    if (selected) {
        if (!contains(id)) _ids.push_back(id);
    } else if (canClear(id)) {
        _ids.erase(std::find(_ids.begin(), _ids.end(), id));
    }
}

bool NavigationPreferenceState::loaded(const NavigationPreference& stored) {
    if (_chosen) return false;
    _current = stored;
    return true;
}

std::optional<NavigationPreference> NavigationPreferenceState::choose(std::optional<std::string> view,
                                                                      std::optional<std::vector<std::string>> quickIds) {
    _chosen = true;
    if (view) _current.view = std::move(*view);
    if (quickIds) _current.quickIds = std::move(*quickIds);
    if (_saving) {
        _waiting = _current;
        return std::nullopt;
    }
    _saving = true;
    return _current;
}

std::optional<NavigationPreference> NavigationPreferenceState::saveEnded() {
    if (!_waiting) {
        _saving = false;
        return std::nullopt;
    }
    auto next = std::move(*_waiting);
    _waiting.reset();
    return next;
}

}  // namespace shelvora
