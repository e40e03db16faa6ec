#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"
#include "features/collection_manager/domain/collection_import_attempt.h"
#include "features/collection_manager/domain/collection_import_progress.h"
#include "core/domain/collection/collection_material_type_preset.h"

class QWidget;

namespace shelvora {

class CollectionItemRepository;

// One run handed from the import dialog to its page's runner. `onProgress` and `done` are called
// on the UI thread; `done` gets the job summary, or the failure whose text the dialog shows.
struct CollectionImportRunRequest {
    std::string fileName;
    long long fileSize = 0;
    CollectionImportRunRows rows;
    std::function<void(const CollectionImportProgress&)> onProgress;
    std::function<void(std::optional<nlohmann::ordered_json> summary, std::exception_ptr failure)> done;
};

using CollectionImportRunner = std::function<void(CollectionImportRunRequest request)>;

// What a page gives the collection import dialog.
struct CollectionImportRequest {
    std::vector<CollectionMaterialTypePreset> materialTypes;
    std::vector<Library> libraries;
    std::string initialMaterialTypeKey;
    std::shared_ptr<CollectionItemRepository> repository;
    nlohmann::ordered_json entryPreferences = nlohmann::ordered_json::object();
    std::string globalAccessionMode;
    bool periodicalMode = false;
    std::string datePattern = "d/m/Y";
    CollectionImportRunner onImportRows;
};

// Shows the dialog modally over `parent` and answers whether it closed after a completed import.
using CollectionImportOpener = std::function<bool(QWidget* parent, CollectionImportRequest request)>;

}  // namespace shelvora
