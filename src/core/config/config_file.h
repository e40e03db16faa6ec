#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "core/config/app_settings.h"

namespace shelvora {

// "config.json": one compact JSON object with the installation settings. It never holds a secret
// (session tokens live in the credential store, the administrator password only as a hash in
// the local database).
class ConfigFile {
public:
    enum class LoadStatus { Missing, Loaded, Damaged };
    struct LoadResult {
        LoadStatus status = LoadStatus::Missing;
        std::string error;  // why a damaged file was refused
    };

    // Reads the file over `settings`, which hold the values of a new installation. A damaged
    // file (unreadable, not JSON, not an object, a value of the wrong type) stops at the first
    // bad value: what was read before it stays, the rest keeps its start value.
    static LoadResult load(const std::filesystem::path& file, AppSettings& settings);

    // The decoding of an already parsed document, key by key in the file's order. Throws
    // FormatError at the first value of the wrong type, leaving the earlier keys applied.
    static void apply(const nlohmann::json& document, AppSettings& settings);

    // The keys in their written order; "api_endpoint" only for a custom endpoint, always last.
    static nlohmann::ordered_json toJson(const AppSettings& settings);

    // Writes through a temporary file and a rename. Throws std::runtime_error on failure, leaving
    // the previous file as it was.
    static void write(const std::filesystem::path& file, const AppSettings& settings);

    // Renames a damaged file to "<name>.damaged-<UTC time>" so that rewriting the settings cannot
    // destroy what the user had. Answers the new path; throws std::filesystem::filesystem_error.
    static std::filesystem::path keepDamagedAside(const std::filesystem::path& file,
                                                  std::chrono::system_clock::time_point now);
};

}  // namespace shelvora
