#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "features/collection_manager/domain/collection_accession_mode_state.h"

namespace shelvora {

// Saves an item's accession settings together with a changed organization-wide mode: the mode is
// saved first (based on `currentRevision`), then the dependent save runs with the mode in effect.
// When the dependent save fails after the mode changed, the previous mode is saved back with the
// revision the first save returned; a failed undo goes to `onUndoFailure` and the dependent
// save's failure still reaches the caller. Equal modes save no mode and undo nothing.
template <typename T>
T saveAccessionSettingsWithCompensation(
    std::string_view currentMode, std::string_view requestedMode, std::int64_t currentRevision,
    const std::function<CollectionAccessionModeState(const std::string& mode, std::int64_t revision)>& saveMode,
    const std::function<T(const std::string& modeInEffect)>& dependentSave,
    const std::function<void(std::exception_ptr)>& onUndoFailure) {
    const std::string current = normalizeAccessionMode(currentMode);
    const std::string requested = normalizeAccessionMode(requestedMode);
    if (current == requested) return dependentSave(current);
    // A failed mode save leaves nothing to undo and reaches the caller as it is.
    const CollectionAccessionModeState saved = saveMode(requested, currentRevision);
    const std::string inEffect = normalizeAccessionMode(saved.mode);
    const bool undoDue = inEffect != current;
    try {
        return dependentSave(inEffect);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (undoDue) {
            try {
                saveMode(current, saved.revision);
            } catch (...) {
                if (onUndoFailure) onUndoFailure(std::current_exception());
            }
        }
        std::rethrow_exception(failure);
    }
}

}  // namespace shelvora
