#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora::in_house_lending {

using Json = nlohmann::ordered_json;

// The staff user's ten lookup switches, all on by default, in the order the settings show them.
Json defaultLookupPreferences();
// The defaults with every boolean entry of `stored` laid over; any other value is ignored, so a
// stored text "false" does not turn a switch off.
Json mergeLookupPreferences(const Json& stored);
// A switch counts as on only when it holds exactly true.
bool preferenceOn(const Json& preferences, std::string_view key);

// Whether an item row answers `query` through the enabled fields: accession number, barcode and
// RFID tag must equal it under an exact scanner match (else contain it); call number and title
// contain it. QR codes and copy ids are never matched here.
bool matchesInHouseItem(const Json& row, std::string_view query, const Json& preferences);

// The outcome of putting a chosen row into the queue: the queue to keep, or the refusal text key.
enum class QueueRefusal { None, AlreadyAssigned, NotEligible, Duplicate };
QueueRefusal addToQueue(std::vector<Json>& queue, const Json& row, const Json& preferences);
// Removes every entry of the queue that holds the same copy as `copyId`.
void removeFromQueue(std::vector<Json>& queue, const std::string& copyId);

// What a queued row is assigned by: its accession number, else barcode, QR code, RFID tag or copy id.
std::string assignmentIdentifier(const Json& row);

// Whether the chosen member sits at a reading-room place (not only inside as a visitor).
bool hasReadingAllocation(const std::optional<Json>& member);

// A member row's name and card number as shown.
std::string memberName(const Json& member);
std::string memberCard(const Json& member);

// A value as shown: "—" for a missing, empty or "-" value.
std::string displayValue(const Json& value);

}  // namespace shelvora::in_house_lending
