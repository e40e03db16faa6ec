#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/models/navigation_preference.h"

namespace shelvora {

// The quick menu editor's choice: ids in the order they were chosen, never empty once started
// with at least one id (the last chosen id cannot be cleared).
class QuickMenuSelection {
public:
    explicit QuickMenuSelection(std::vector<std::string> ids);

    void set(const std::string& id, bool selected);
    bool contains(const std::string& id) const;
    // Whether the id's box may be unticked: not while it is the only one chosen.
    bool canClear(const std::string& id) const;
    const std::vector<std::string>& ids() const { return _ids; }

private:
    std::vector<std::string> _ids;
};

// The shell's navigation preference between the store and the user: a choice made before the
// stored value arrived wins over it, and saves run one at a time with the newest waiting choice
// saved next, so the store always ends with the last choice.
class NavigationPreferenceState {
public:
    const NavigationPreference& current() const { return _current; }

    // The stored value arrived; false when the user already chose (the choice stays).
    bool loaded(const NavigationPreference& stored);
    // The user chose; the answer is the preference to save now, or nothing while a save runs
    // (the choice then waits and replaces any choice that waited before it).
    std::optional<NavigationPreference> choose(std::optional<std::string> view,
                                               std::optional<std::vector<std::string>> quickIds);
    // The running save ended (stored or not); the answer is the waiting choice to save next.
    std::optional<NavigationPreference> saveEnded();

private:
    NavigationPreference _current;
    bool _chosen = false;
    bool _saving = false;
    std::optional<NavigationPreference> _waiting;
};

}  // namespace shelvora
