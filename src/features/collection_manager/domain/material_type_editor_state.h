#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/material_type_editor_result.h"

namespace shelvora {

// How the material type editor is opened: a type to edit or configure, or a type a copy starts
// from, or neither for a new type.
struct MaterialTypeEditorRequest {
    std::optional<CollectionMaterialTypePreset> type;
    std::optional<CollectionMaterialTypePreset> copyFrom;
    bool initialShowInCataloging = true;
    bool configureOnly = false;
};

// The working copy of one material type in the editor, without widgets: its texts, record flow
// and nature, icon, field groups, the five configurations and the show-in-cataloguing flag; the
// change test, the checks of Save and the coupling of record flow and nature. Tabs replace a
// configuration with a whole new value.
class MaterialTypeEditorState {
public:
    using Json = nlohmann::ordered_json;

    explicit MaterialTypeEditorState(MaterialTypeEditorRequest request);

    const MaterialTypeEditorRequest& request() const { return _request; }
    // The key whose default profiles apply: the edited type's, else the copy source's, else "".
    const std::string& fieldProfileKey() const { return _profileKey; }
    bool editsExistingType() const { return _request.type.has_value(); }

    // The six texts, as typed.
    std::string name;
    std::string description;
    std::string format;
    std::string identifiers;
    std::string workflow;
    std::string behavior;

    const std::string& nature() const { return _nature; }
    const std::string& recordFlow() const { return _recordFlow; }
    // A periodical record flow makes the nature "Serial" and the nature "Serial" the flow
    // periodical. While the field groups are at their defaults, a real change resets the field
    // groups, field, category and advanced configurations to the defaults of the new pair; a
    // choice equal to the current value changes nothing.
    void setRecordFlow(const std::string& value);
    void setNature(const std::string& value);

    std::string iconKey;
    std::vector<std::string> fieldGroups;
    Json dataFields;
    Json copyFields;
    Json categoryConfig;
    Json catalogingConfig;
    Json advancedConfig;
    bool showInCataloging = false;
    std::string activeTab = "general";

    // The normalised views the tabs show.
    Json normalizedDataFields() const;
    Json normalizedCopyFields() const;
    Json normalizedAdvancedConfig() const;
    bool classificationEnabled() const;
    bool countOnly() const;
    void setClassificationEnabled(bool enabled);
    void setCopyTrackingMode(const std::string& mode);
    int customImageFieldCount() const;

    // A copy's name from the source's display label and the localized word for a copy; once.
    void applyCopyName(const std::string& sourceLabel, const std::string& copyWord);

    bool isDirty() const;
    // Save is offered while something changed and the trimmed name is not empty.
    bool canSave() const;

    enum class SaveError { None, NameRequired, CategoryRowIncomplete };
    // The result, or nothing with error() telling why (nothing and no error: unchanged).
    std::optional<MaterialTypeEditorResult> save();
    SaveError error() const { return _error; }
    // Every text edit clears the message.
    void clearError() { _error = SaveError::None; }

private:
    void resetForFlowAndNature(bool groupsWereDefault);
    bool fieldGroupsAtDefaults() const;

    MaterialTypeEditorRequest _request;
    std::string _profileKey;
    std::string _nature;
    std::string _recordFlow;
    SaveError _error = SaveError::None;
    bool _copyNameApplied = false;
};

}  // namespace shelvora
