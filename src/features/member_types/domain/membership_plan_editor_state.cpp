#include "features/member_types/domain/membership_plan_editor_state.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "core/utils/text.h"

namespace shelvora {

namespace {

}  // namespace

MembershipPlanEditorState::MembershipPlanEditorState(std::optional<MembershipPlan> edited, std::string tenantId,
                                                     std::vector<Library> libraries,
                                                     const std::optional<std::string>& activeLibraryId)
    : _edited(std::move(edited)), _tenantId(std::move(tenantId)), _libraries(std::move(libraries)) {
    if (_edited) {
        name = _edited->name;
        code = _edited->code;
        description = _edited->description.value_or("");
        status = _edited->status;
        libraryIds.insert(_edited->libraryIds.begin(), _edited->libraryIds.end());
    }
    if (libraryIds.empty()) {
        const std::string active = trim(activeLibraryId.value_or(""));
        if (!active.empty()) {
            libraryIds.insert(active);
        } else if (!_libraries.empty()) {
            libraryIds.insert(_libraries.front().id);
        }
    }
    rules = MembershipPlanRules::startingValues(_edited);
    _original = normalizedDraft();
}

std::vector<Library> MembershipPlanEditorState::libraryChips() const {
    std::vector<Library> chips = _libraries;
    for (const auto& id : libraryIds) {
        const bool listed = std::any_of(chips.begin(), chips.end(), [&](const Library& l) { return l.id == id; });
        if (listed) continue;
        // A plan's own library description names it when the list does not.
        Library chip;
        chip.id = id;
        chip.name = id;
        if (_edited) {
            for (const auto& known : _edited->libraries) {
                if (known.id == id) chip = known;
            }
        }
        chips.push_back(chip);
    }
    return chips;
}

MembershipPlanSubmitError MembershipPlanEditorState::check() const {
    if (trim(name).empty()) return MembershipPlanSubmitError::NameRequired;
    if (trim(code).empty()) return MembershipPlanSubmitError::CodeRequired;
    if (libraryIds.empty()) return MembershipPlanSubmitError::LibraryRequired;
    return MembershipPlanSubmitError::None;
}

MembershipPlan MembershipPlanEditorState::draft() const {
    MembershipPlan plan;
    if (_edited) {
        // Start from the stored plan so that what the editor does not show travels unchanged.
        plan = *_edited;
        plan.ruleGroups = MembershipPlanRules::mergedRuleGroups(_edited->ruleGroups, rules);
    } else {
        plan.membershipType = "free";
        plan.setupMode = "quick";
        plan.displayOrder = 0;
        plan.ruleGroups = MembershipPlanRules::ruleGroups(rules);
    }
    plan.tenantId = _tenantId;
    plan.name = trim(name);
    plan.code = toUpperAscii(trim(code));
    const std::string trimmedDescription = trim(description);
    plan.description = trimmedDescription.empty() ? std::nullopt : std::optional<std::string>(trimmedDescription);
    plan.status = status;
    plan.libraryIds.assign(libraryIds.begin(), libraryIds.end());
    plan.libraries.clear();
    for (const auto& library : libraryChips()) {
        if (libraryIds.count(library.id)) plan.libraries.push_back(library);
    }
    return plan;
}

std::string MembershipPlanEditorState::normalizedDraft() const { return draft().toJson().dump(); }

}  // namespace shelvora
