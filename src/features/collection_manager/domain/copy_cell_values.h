#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// The value rules of the copy cell editor: which select item a stored value selects, which file
// names a file field accepts and what a chosen file is recorded as.
namespace shelvora {

// Trimmed, lower case, each run of "_"/"-" and each run of white space turned into one blank
// ("Under_Repair" and "under repair" are one token).
std::string copySelectToken(std::string_view value);

// The item value a stored select value stands for: the first item equal to it trimmed, else the
// first whose token (lower case, runs of "_" or "-" and of white space each one blank) matches;
// none for an empty value or no match. So "under_repair" selects "Under Repair".
std::optional<std::string> canonicalCopyDropdownValue(std::string_view value, const std::vector<std::string>& items);

// The entries of the definition's list under `key` ("acceptedExtensions" or "blockedExtensions"),
// lower case with a leading point; empty when the value is no list.
std::vector<std::string> copyFileExtensions(const nlohmann::ordered_json& field, const char* key);
// The accepted extensions without their point, for the file chooser's filter.
std::vector<std::string> filePickerAllowedExtensions(const nlohmann::ordered_json& field);
// Whether the file field takes the name: the part from the last point, lower case, not blocked and
// accepted (anything when nothing is listed); a name without an extension is refused.
bool isAllowedCopyFile(const nlohmann::ordered_json& field, std::string_view fileName);

// What a file cell reports for a chosen file: {"name", "extension", "resourceKey", "sourcePath"
// (only when not blank)}; `resourceKey` is a fresh random id.
nlohmann::ordered_json chosenCopyFileValue(const std::string& fileName, const std::string& sourcePath,
                                           const std::string& resourceKey);

}  // namespace shelvora
