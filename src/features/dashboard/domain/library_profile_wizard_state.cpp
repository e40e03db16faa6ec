#include "features/dashboard/domain/library_profile_wizard_state.h"

#include <algorithm>

namespace shelvora {

namespace {

const char* profileAnswerKey(LibraryProfileQuestion question) {
    switch (question) {
        case LibraryProfileQuestion::LibraryType: return "library_type";
        case LibraryProfileQuestion::Lending: return "lending_enabled";
        case LibraryProfileQuestion::Materials: return "materials";
        case LibraryProfileQuestion::ReadingRoom: return "reading_room_enabled";
        case LibraryProfileQuestion::VisitorTracking: return "visitor_tracking_enabled";
    }
    return "library_type";
}

bool isYesNoQuestion(LibraryProfileQuestion question) {
    return question == LibraryProfileQuestion::Lending || question == LibraryProfileQuestion::ReadingRoom ||
           question == LibraryProfileQuestion::VisitorTracking;
}

// A stored answer written as text, the way a tile compares it with its key.
std::string profileAnswerText(const nlohmann::ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    if (value.is_null()) return {};
    return value.dump();
}

}  // namespace

LibraryProfileWizardState::LibraryProfileWizardState(const LibraryDnaProfile& profile)
    : _step(static_cast<int>(std::clamp<long long>(profile.currentStep, 0, kStepCount - 1))),
      _answers(profile.answers.is_object() ? profile.answers : nlohmann::ordered_json::object()) {
    nlohmann::ordered_json materials = nlohmann::ordered_json::array();
    if (const auto it = _answers.find("materials"); it != _answers.end() && it->is_array()) {
        for (const auto& item : *it) materials.push_back(profileAnswerText(item));
    }
    _answers["materials"] = std::move(materials);
}

const std::vector<std::string>& LibraryProfileWizardState::choiceKeys(LibraryProfileQuestion question) {
    static const std::vector<std::string> kTypes{"public",          "school",           "college_university",
                                                 "corporate_institutional", "private_community",
                                                 "research_special", "other"};
    static const std::vector<std::string> kYesNo{"true", "false"};
    static const std::vector<std::string> kMaterials{"books", "ebooks", "journals_magazines", "newspapers",
                                                     "audio", "video",  "other_digital"};
    if (question == LibraryProfileQuestion::LibraryType) return kTypes;
    if (question == LibraryProfileQuestion::Materials) return kMaterials;
    return kYesNo;
}

bool LibraryProfileWizardState::isSelected(const std::string& key) const {
    const auto q = question();
    const auto it = _answers.find(profileAnswerKey(q));
    if (it == _answers.end()) return false;
    if (q == LibraryProfileQuestion::Materials) {
        return std::any_of(it->begin(), it->end(), [&](const auto& item) { return item == key; });
    }
    return profileAnswerText(*it) == key;
}

void LibraryProfileWizardState::choose(const std::string& key) {
    if (_saving) return;
    const auto q = question();
    auto& answer = _answers[profileAnswerKey(q)];
    if (q == LibraryProfileQuestion::Materials) {
        auto& list = answer;
        const auto found = std::find(list.begin(), list.end(), key);
        if (found != list.end()) {
            list.erase(found);
        } else {
            list.push_back(key);
        }
    } else if (isYesNoQuestion(q)) {
        answer = key == "true";
    } else {
        answer = key;
    }
}

bool LibraryProfileWizardState::isValid() const {
    const auto q = question();
    const auto it = _answers.find(profileAnswerKey(q));
    if (it == _answers.end() || it->is_null()) return false;
    if (q == LibraryProfileQuestion::LibraryType) return true;
    if (q == LibraryProfileQuestion::Materials) return it->is_array() && !it->empty();
    return it->is_boolean();
}

void LibraryProfileWizardState::goBack() {
    if (canGoBack()) --_step;
}

std::optional<LibraryProfileWizardState::Save> LibraryProfileWizardState::begin(Save save) {
    _saving = true;
    return save;
}

std::optional<LibraryProfileWizardState::Save> LibraryProfileWizardState::beginContinue() {
    if (!canContinue()) return std::nullopt;
    if (_step == kStepCount - 1) return begin({"completed", kStepCount});
    return begin({"in_progress", _step + 1});
}

std::optional<LibraryProfileWizardState::Save> LibraryProfileWizardState::beginSkip() {
    if (!canSkip()) return std::nullopt;
    return begin({"skipped", kStepCount});
}

bool LibraryProfileWizardState::saveSucceeded(const Save& save) {
    _saving = false;
    if (save.status == "in_progress") {
        _step = std::clamp(save.nextStep, 0, kStepCount - 1);
        return false;
    }
    return true;
}

void LibraryProfileWizardState::saveFailed() { _saving = false; }

}  // namespace shelvora
