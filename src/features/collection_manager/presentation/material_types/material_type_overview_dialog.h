#pragma once

#include <QFrame>

#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "core/domain/collection/collection_material_type_preset.h"

class QToolButton;

namespace shelvora {

// The read-only summary of one material type ("Material Type 360"): its standing on the page,
// eight identity tiles, its behaviour tags and its field groups.
class MaterialTypeOverviewCard : public QFrame {
    Q_OBJECT
public:
    MaterialTypeOverviewCard(const CollectionMaterialTypePreset& type, const CollectionMaterialTypeSettings& settings,
                             QWidget* parent = nullptr);
    QToolButton* closeButton() const { return _close; }

private:
    QToolButton* _close = nullptr;
};

// Shows the card over the window of `context` until it is closed (also by a click outside it).
void showMaterialTypeOverview(QWidget* context, const CollectionMaterialTypePreset& type,
                              const CollectionMaterialTypeSettings& settings);

}  // namespace shelvora
