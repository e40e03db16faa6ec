#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/models/library.h"

namespace shelvora {

// The library profile questionnaire's five questions and their answer keys.
enum class LibraryProfileQuestion { LibraryType, Lending, Materials, ReadingRoom, VisitorTracking };

// The wizard's working state: the question shown (0 to 4), the answers being edited and the one
// save that may run. Qt-free so that its rules are tested apart from the dialog.
class LibraryProfileWizardState {
public:
    static constexpr int kStepCount = 5;

    // The stored step clamped to 0..4; the answers copied with "materials" as a list of texts.
    explicit LibraryProfileWizardState(const LibraryDnaProfile& profile);

    int step() const { return _step; }
    LibraryProfileQuestion question() const { return static_cast<LibraryProfileQuestion>(_step); }
    const nlohmann::ordered_json& answers() const { return _answers; }
    bool isSaving() const { return _saving; }

    // The choice keys of a question, in display order.
    static const std::vector<std::string>& choiceKeys(LibraryProfileQuestion question);
    bool isSelected(const std::string& key) const;
    // One-of-many and yes/no questions store the key (yes/no as a boolean); materials toggles it,
    // keeping the order of ticking.
    void choose(const std::string& key);

    // Whether the current question has an answer the main button may save.
    bool isValid() const;
    bool canGoBack() const { return !_saving && _step > 0; }
    bool canContinue() const { return !_saving && isValid(); }
    bool canSkip() const { return !_saving; }
    void goBack();

    // A save the dialog runs: status and the step stored with it.
    struct Save {
        std::string status;
        int nextStep = 0;
        // "complete" for a finish, the status otherwise.
        std::string logOperation() const { return status == "completed" ? "complete" : status; }
    };
    // The main button: "in_progress" with the next question on 1..4, "completed" with 5 on the
    // last. None when it is disabled.
    std::optional<Save> beginContinue();
    // Either skip control: "skipped" with 5. None while saving.
    std::optional<Save> beginSkip();
    // After the save: an "in_progress" save moves on; answers whether the dialog closes.
    bool saveSucceeded(const Save& save);
    // The wizard stays where it was with its answers.
    void saveFailed();

private:
    std::optional<Save> begin(Save save);

    int _step = 0;
    nlohmann::ordered_json _answers;
    bool _saving = false;
};

}  // namespace shelvora
