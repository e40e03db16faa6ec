#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/models/library.h"
#include "core/models/membership_plan.h"
#include "features/member_types/domain/membership_plan_rules.h"

namespace shelvora {

// Why the plan editor refuses to send a plan.
enum class MembershipPlanSubmitError { None, NameRequired, CodeRequired, LibraryRequired };

// What the plan editor holds while it is open. An edited plan keeps everything the editor does
// not show (tags, order, setup mode, template, rule flags and labels, "renewal_allowed", rules of
// other keys); a new plan gets the editor's own form of all 39 rules.
class MembershipPlanEditorState {
public:
    MembershipPlanEditorState(std::optional<MembershipPlan> edited, std::string tenantId,
                              std::vector<Library> libraries, const std::optional<std::string>& activeLibraryId);

    bool isNew() const { return !_edited; }
    const std::vector<Library>& libraries() const { return _libraries; }
    // The chips: the libraries given, then a chosen library that is not among them (so that the
    // active library a new plan starts with can still be unselected).
    std::vector<Library> libraryChips() const;

    std::string name, code, description;
    std::string status = "active";
    std::set<std::string> libraryIds;
    MembershipPlanRules::RuleValues rules;

    bool dirty() const { return normalizedDraft() != _original; }
    std::string normalizedDraft() const;

    MembershipPlanSubmitError check() const;
    MembershipPlan draft() const;

private:
    std::optional<MembershipPlan> _edited;
    std::string _tenantId;
    std::vector<Library> _libraries;
    std::string _original;
};

}  // namespace shelvora
