#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "core/domain/collection/collection_material_type_preset.h"

class QPushButton;

namespace shelvora {

// The list of material types on the left of the wide add-item dialog: one full-width button per
// type; the selected one is highlighted and checked.
class MaterialTypePicker : public QWidget {
    Q_OBJECT
public:
    MaterialTypePicker(const std::vector<CollectionMaterialTypePreset>& types, std::function<void(const QString&)> onPick,
                       QWidget* parent = nullptr);

    void setSelectedKey(const QString& key);
    QPushButton* button(const QString& key) const;

private:
    std::vector<QPushButton*> _buttons;
};

}  // namespace shelvora
