#pragma once

#include <functional>
#include <vector>

#include "core/models/library.h"
#include "core/domain/collection/collection_material_type_preset.h"

class QWidget;

namespace shelvora {

class AppConfig;
struct MarcImportDialogServices;

// Opens the MARC import dialog modally over `parent` for the material types and libraries and
// answers whether any record was imported.
using MarcImportOpener = std::function<bool(QWidget* parent, const std::vector<CollectionMaterialTypePreset>& types,
                                            const std::vector<Library>& libraries)>;

bool openMarcImportDialog(QWidget* parent, MarcImportDialogServices services,
                          const std::vector<CollectionMaterialTypePreset>& types, const std::vector<Library>& libraries);

// The application's opener: a MARC import repository over the application state and the
// system's file pickers.
MarcImportOpener marcImportOpenerForAppConfig(AppConfig& config);

}  // namespace shelvora
