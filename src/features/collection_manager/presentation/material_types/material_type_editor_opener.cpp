#include "features/collection_manager/presentation/material_types/material_type_editor_opener.h"

#include "features/collection_manager/presentation/material_types/material_type_editor_dialog.h"

namespace shelvora {

std::optional<MaterialTypeEditorResult> DialogMaterialTypeEditorOpener::open(QWidget* parent,
                                                                            const MaterialTypeEditorRequest& request) {
    MaterialTypeEditorDialog dialog(request, parent);
    dialog.exec();
    return dialog.result();
}

}  // namespace shelvora
