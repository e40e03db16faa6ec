#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

class CirculationOverduePolicy;

// What the desk shows of a loose lookup row (member or copy) whose keys differ between the local
// store and the cloud service: status words, status group, overdue and fine, colours, dates and
// image sources. Pure functions; every place of the desk shows the same words and colours.
namespace desk_status {

using Json = nlohmann::ordered_json;

// The first of the values under `keys` whose text form, trimmed, is neither empty nor "null".
std::string firstText(const Json& row, std::initializer_list<const char*> keys);

// Trimmed, lower-cased, every run of blanks and hyphens as one "_": " Under-Repair " -> "under_repair".
std::string normalizeStatus(const std::string& status);
// The row's "activeStatus", else "status", normalised.
std::string normalizedStatus(const Json& row);

// "issued", "available", "reference" or "other".
std::string itemStatusGroup(const Json& row);

// By the due status, the overdue days, or a due time before now.
bool isOverdue(const Json& row, const CirculationOverduePolicy& policy, std::chrono::system_clock::time_point now);

// "fineAmountDue" in minor units, never below 0.
long long fineMinor(const Json& row);
// The row's "currencySymbol" when not blank, else the organization's.
std::string fineCurrency(const Json& row, const std::string& organizationCurrency);
// An overdue loan's fine as shown after its caption: the row's currency sign and the amount.
std::string fineAmountText(const Json& row, const std::string& organizationCurrency);

// An issued item: "OK", or "Fine : " with currency and amount when overdue. Any other row: its
// stored status, else "active" for a member and "available" for an item.
std::string statusLabel(const Json& row, bool isMember, bool overdue, const std::string& organizationCurrency,
                        const std::string& fineCaption = "Fine : ", const std::string& okLabel = "OK");

enum class Tone { IssuedOverdue, Danger, Issued, Damage, Restricted, Held, Pending, Normal };
Tone tone(const Json& row, bool isMember, bool overdue);

// Opaque RGB chip colour and the row tint (RGB with its opacity in percent; 0 for none).
struct ToneColours {
    std::uint32_t chip;
    std::uint32_t tint;
    int tintPercent;
};
ToneColours toneColours(Tone tone);

// The material type names a digital item (e-book, online...).
bool isDigitalItem(const Json& item);
// {"name", "profileImageUrl"} of the item's borrower.
Json borrowerMember(const Json& item);

// A date-time value as local "YYYY-MM-DD HH:MM"; "-" when blank; other text unchanged.
std::string dateTimeText(const Json& value);

std::string itemCoverSource(const Json& item);
std::string memberImageSource(const Json& member);

}  // namespace desk_status
}  // namespace shelvora
