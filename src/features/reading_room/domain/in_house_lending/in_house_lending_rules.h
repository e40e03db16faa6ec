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

// The sections of the lookup settings dialogs, in the order their segments show.
enum class LookupSettingsSection { Search = 0, Display = 1, Validation = 2 };
// The switches of one section: the member lookup settings offer only the scanner switch and what
// the member lookup shows; the item lookup settings the rest.
std::vector<std::string_view> lookupSettingKeys(bool memberLookup, LookupSettingsSection section);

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

// The picture reference of an item, queue or loan row: the first usable one of the row's image
// fields (an `image` map's "src" first), "" when none. The texts "" and "null" are not usable.
std::string inHouseCoverSource(const Json& row);
// Barcode and RFID tag, the empty ones left out, joined by " / ".
std::string scanIdentifier(const Json& row);
// Whether a result row is lent in-house at the moment.
bool isAssigned(const Json& row);
// The holder of an assigned row: name and member id joined by " · ", "—" when there is none.
std::string issuedTo(const Json& row);
// Author and publisher, the empty ones left out, joined by " · ".
std::string authorLine(const Json& row);
// Whether the row may be lent now: its "eligible" is the boolean true.
bool isEligible(const Json& row);

}  // namespace shelvora::in_house_lending
