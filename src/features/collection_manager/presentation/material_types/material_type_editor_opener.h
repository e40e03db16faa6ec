#pragma once

#include <optional>

#include "features/collection_manager/domain/material_type_editor_result.h"
#include "features/collection_manager/domain/material_type_editor_state.h"

class QWidget;

namespace shelvora {

// How the material types page opens the editor: a type to edit or configure, a type to copy, the
// show-in-cataloguing flag and configure-only. Answers the result of Save, or none after Cancel
// or Close. Tests give the page a fake.
class MaterialTypeEditorOpener {
public:
    virtual ~MaterialTypeEditorOpener() = default;
    virtual std::optional<MaterialTypeEditorResult> open(QWidget* parent, const MaterialTypeEditorRequest& request) = 0;
};

// Shows MaterialTypeEditorDialog modally over parent.
class DialogMaterialTypeEditorOpener final : public MaterialTypeEditorOpener {
public:
    std::optional<MaterialTypeEditorResult> open(QWidget* parent, const MaterialTypeEditorRequest& request) override;
};

}  // namespace shelvora
