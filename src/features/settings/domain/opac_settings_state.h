#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora::opac_settings {

using Map = nlohmann::ordered_json;

// A switch of the member catalogue stored under its key, shown at its default while absent.
struct Toggle {
    std::string_view key;
    bool on;  // the default
};
// The 17 features ("custom_settings") and 6 home sections ("section_visibility"), in screen order.
std::span<const Toggle> features();
std::span<const Toggle> homeSections();
// "library_storage" and "opds"; an absent list means both.
std::span<const std::string_view> digitalProviders();
// The 13 branding texts of "custom_settings", in screen order.
std::span<const std::string_view> brandingKeys();

// The record with "custom_settings" and "section_visibility" replaced by copies of their maps, or
// by empty maps when absent or not maps. Other entries are kept as they are.
Map cloneRecord(const Map& record);

bool featureOn(const Map& record, std::string_view key);
bool sectionOn(const Map& record, std::string_view key);
std::vector<std::string> providersOf(const Map& record);
std::string brandingText(const Map& record, std::string_view key);

// Each edit answers a new record in which only the edited nested map changed.
Map withFeature(const Map& record, std::string_view key, bool on);
Map withSection(const Map& record, std::string_view key, bool on);
// Appends or removes the provider, first occurrences kept.
Map withProvider(const Map& record, std::string_view provider, bool on);
Map withBranding(const Map& record, std::string_view key, const std::string& text);

// Whether the working copy differs from the saved one in any key or value: maps compared key by
// key whatever their order, lists in order; a key now stored that was absent counts.
bool differs(const Map& saved, const Map& working);
// What a save sends: exactly "custom_settings" and "section_visibility" of the working copy.
Map savePayload(const Map& working);

}  // namespace shelvora::opac_settings
