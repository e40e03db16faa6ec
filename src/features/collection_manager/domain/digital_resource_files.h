#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/domain/collection/collection_material_type_preset.h"

// Names and readings of the digital files of copy rows: which keys hold files, where a stored file
// lies, what it is called and shown as.
namespace shelvora {

// "choosefile", "uploadfile", "uploadaudiofile" or "digitalfile" in any letter case.
bool isDigitalFileKey(std::string_view key);

// "eBooks", "AudioBooks", "Videos" or "Documents", by the type's key and name.
std::string digitalResourceFolderForMaterial(const CollectionMaterialTypePreset& type);

// The stored file's name: the accession number made safe for a file name (or "digital"), "-" and
// the resource key made safe, "." and the extension; "" when the base or extension is empty.
std::string digitalResourceFileName(std::string_view accessionNumber, std::string_view extension,
                                    std::string_view resourceKey);

// "collection-digital:" and the resource key (else the storage path) made safe, at most 120
// characters; "" when nothing is left.
std::string digitalUploadIdempotencyKey(std::string_view resourceKey, std::string_view storagePath);

// The lower-case extension (1 to 12 letters or digits) of a file value or a file name; "" when none.
std::string digitalResourceExtension(const nlohmann::ordered_json& value);
// The file name to show: the last piece of the value's name or path.
std::string displayDigitalFileValue(const nlohmann::ordered_json& value);
// The stored path of a file value; "" when the value is not a stored file.
std::string storedDigitalFilePath(const nlohmann::ordered_json& value);

// Where a stored file, rack image or cover reference may be read from: an "https://" address, or a
// local file inside the data folder ("Local/..." paths are relative to it). Anything else (plain
// http, paths outside the data folder, "..") gives none.
struct ResourceReference {
    bool remote = false;
    std::string url;                  // when remote
    std::filesystem::path localFile;  // when local
};
std::optional<ResourceReference> readableResourceReference(std::string_view reference,
                                                           const std::filesystem::path& dataDirectory);

}  // namespace shelvora
