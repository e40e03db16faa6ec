#pragma once

#include <string>

#include <nlohmann/json.hpp>

// A donation from the accounts desk catalogued in the add-item dialog: {"item_type", "quantity",
// "party_name", "description", "notes", "item_title"}.
namespace shelvora {

// One save stores at most this many copies, so a donation opens with at most this many rows.
inline constexpr long long kDonationMaximumCopies = 999;

// The donation's item type, trimmed and lower-cased ("" when absent).
std::string donationItemType(const nlohmann::ordered_json& donation);
// The number of copies: the quantity read as an integer (1 when absent or unreadable), kept
// within 1..kDonationMaximumCopies.
long long donationCopyCount(const nlohmann::ordered_json& donation);
// The values of a new item with the donation laid over them: source "Donation", the giver as
// vendor, the description and notes as remarks, the title, and one copy row per copy.
nlohmann::ordered_json applyDonationToValues(nlohmann::ordered_json values, const nlohmann::ordered_json& donation);

}  // namespace shelvora
