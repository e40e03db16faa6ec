#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Which copies may be lent for use inside the library.
namespace shelvora::reading_room {

// The in-house refusal the screens translate themselves: the code is the whole message.
inline constexpr const char* kAllocationRequired = "READING_ROOM_ALLOCATION_REQUIRED";

// Trimmed, lower-cased, every run of hyphens and white space as one "_" ("Reference - Only" →
// "reference_only").
std::string restrictionWord(std::string_view text);

// A restriction of "reference", "reference_only", "reading_room_only" or "not_for_loan", or a
// status of one of those or "non_circulating" (both in any spelling restrictionWord reads).
bool lendableInHouse(std::string_view restriction, std::string_view status);

// The same for a copies row: its restriction is the first of "lendingRestriction",
// "lending_restriction", "accessRestriction" and "access_restriction" present in its
// copy_metadata_json (anything but a JSON object has none).
bool copyLendableInHouse(const nlohmann::ordered_json& copy);

}  // namespace shelvora::reading_room
