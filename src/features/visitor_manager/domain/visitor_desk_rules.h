#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// The visitor desk's rules that need no screen: reading the service's figures and pages, picking
// the member a scanned code names, and where a visitor's picture may come from.
namespace shelvora::visitor_desk {

using Json = nlohmann::ordered_json;

// How long the desk waits after the last change of the scan field before it looks the code up.
inline constexpr int kScanPreviewDelayMs = 250;
// How long after the last change of the search text the register reloads.
inline constexpr int kSearchDelayMs = 350;
// Data images larger than this (in Base64 characters) are not decoded.
inline constexpr std::size_t kMaxDataImageBase64 = 1024 * 1024;

// The value's text form: a text as it is, a number as written, true/false, "" for null.
std::string textForm(const Json& value);
// `key`'s value in the map, or null when the map lacks it.
const Json& valueAt(const Json& map, std::string_view key);

// The text form read as a whole number, else 0 (null, "", "12.5" and "3.0" all give 0).
long long asInt(const Json& value);
// Whole hours and minutes of a number of seconds: "1h 5m" for 3,900 with the pattern "%1h %2m".
struct DurationParts {
    long long hours = 0;
    long long minutes = 0;
};
DurationParts durationParts(const Json& seconds);

// A page of visits: its map elements of "items", and "total" or else the pagination's "total".
std::vector<Json> pageItems(const Json& page);
long long pageTotal(const Json& page);

// A candidate names the code exactly when its visible id equals it in any letter case, or its id
// equals it letter for letter.
bool isExactScanMatch(const std::string& code, const Json& member);
std::optional<Json> exactScanMember(const std::string& code, const std::vector<Json>& members);
// The exact match, else the only candidate, else none.
std::optional<Json> resolveVisitorScanMember(const std::string& code, const std::vector<Json>& members);
// A member with an open visit is inside: the next scan records the exit.
bool isInside(const Json& member);
// The permission a scan of this member needs.
std::string scanPermission(const Json& member);

// The member's picture text: the first of its picture keys that is not null, trimmed.
std::string memberImageText(const Json& member);

// Where a picture of a visitor is read from. Visit rows and members may hold any text, so only
// three kinds are read: a data image of at most kMaxDataImageBase64 Base64 characters, an https
// address, and an existing file inside one of `pictureFolders`.
struct ImageSource {
    enum class Kind { None, Data, Web, File };
    Kind kind = Kind::None;
    std::string bytes;     // the decoded data image
    std::string location;  // the https address or the canonical file path
};
ImageSource imageSource(const std::string& text, const std::vector<std::filesystem::path>& pictureFolders);

// The ten visit purposes, in the order the desk offers them.
const std::vector<std::string>& purposeKeys();
// A stored purpose as the details show it: its key with blanks for "_", "—" when missing.
std::string purposeShown(const Json& purpose);
// The visitor's name: the member's, else the guest's ("" counts as a name), else "—".
std::string visitName(const Json& visit);

}  // namespace shelvora::visitor_desk
