#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/domain/collection/collection_material_type_preset.h"

// The step before an item or its copies are saved that turns every newly chosen digital file of
// the copy rows into a stored file (copied into the data folder locally, uploaded in the cloud)
// and writes where it lies into the row, so the store only ever receives stored paths.
namespace shelvora {

// A file that could not be stored; the text is the sentence shown.
class DigitalResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DigitalUploadRequest {
    std::vector<std::pair<std::string, std::string>> fields;  // tenant_id, storage_path, ...
    std::string sourcePath;
};

struct DigitalResourceContext {
    bool cloudMode = false;
    std::string organizationId;               // trimmed; required in cloud mode
    std::filesystem::path localDataDirectory;  // local mode
    std::string defaultLibraryId;
    bool storeFiles = true;
    std::string failureMessage;  // shown when a file cannot be stored; a default when empty
    // Sends one upload; throws with the server's message when it is refused.
    std::function<void(const DigitalUploadRequest&)> upload;
    // A fresh resource key for a chosen file that has none.
    std::function<std::string()> newResourceKey;
};

// The payload with the shared copy values and every copy row normalised; unchanged for a type
// whose nature is not "Digital". Throws DigitalResourceError; files stored before a failure stay.
nlohmann::ordered_json normalizeDigitalResourceStorage(const DigitalResourceContext& context,
                                                       const CollectionMaterialTypePreset& materialType,
                                                       const nlohmann::ordered_json& payload);

}  // namespace shelvora
