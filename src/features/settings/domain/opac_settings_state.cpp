#include "features/settings/domain/opac_settings_state.h"

#include <algorithm>
#include <array>

namespace shelvora::opac_settings {
namespace {

constexpr std::array<Toggle, 17> kFeatures = {{
    {"public_catalog", true},   {"holds", true},           {"renewals", true},          {"digital_library", false},
    {"payments", false},        {"events", false},         {"room_booking", false},     {"ask_librarian", true},
    {"acquisition_suggestions", false}, {"family_accounts", false}, {"reading_history", true},
    {"saved_searches", true},   {"barcode_scanning", true}, {"shelf_sharing", false},   {"digital_card", true},
    {"recommendations", true},  {"public_reviews", false},
}};

constexpr std::array<Toggle, 6> kSections = {{
    {"new_arrivals", true},
    {"popular", true},
    {"staff_picks", false},
    {"digital_resources", false},
    {"recently_viewed", true},
    {"recommended", true},
}};

constexpr std::array<std::string_view, 2> kProviders = {"library_storage", "opds"};

constexpr std::array<std::string_view, 13> kBranding = {
    "app_name",     "logo_url",     "favicon_url",     "app_icon_url",  "splash_image_url",
    "background_image_url", "font_family", "primary_color", "accent_color", "welcome_message",
    "contact_email", "contact_phone", "contact_website",
};

const Map& nested(const Map& record, const char* name) {
    static const Map empty = Map::object();
    if (!record.is_object()) return empty;
    const auto found = record.find(name);
    return found != record.end() && found->is_object() ? *found : empty;
}

bool toggleOn(const Map& map, std::string_view key, std::span<const Toggle> table) {
    const auto found = map.find(std::string(key));
    if (found != map.end() && found->is_boolean()) return found->get<bool>();
    for (const Toggle& toggle : table) {
        if (toggle.key == key) return toggle.on;
    }
    return false;
}

Map withNested(const Map& record, const char* name, const std::string& key, Map value) {
    Map next = cloneRecord(record);
    next[name][key] = std::move(value);
    return next;
}

}  // namespace

std::span<const Toggle> features() { return kFeatures; }
std::span<const Toggle> homeSections() { return kSections; }
std::span<const std::string_view> digitalProviders() { return kProviders; }
std::span<const std::string_view> brandingKeys() { return kBranding; }

Map cloneRecord(const Map& record) {
    Map copy = record.is_object() ? record : Map::object();
    copy["custom_settings"] = nested(record, "custom_settings");
    copy["section_visibility"] = nested(record, "section_visibility");
    return copy;
}

bool featureOn(const Map& record, std::string_view key) {
    return toggleOn(nested(record, "custom_settings"), key, kFeatures);
}

bool sectionOn(const Map& record, std::string_view key) {
    return toggleOn(nested(record, "section_visibility"), key, kSections);
}

std::vector<std::string> providersOf(const Map& record) {
    const Map& settings = nested(record, "custom_settings");
    const auto found = settings.find("digital_providers");
    if (found == settings.end() || !found->is_array()) return {std::string(kProviders[0]), std::string(kProviders[1])};
    std::vector<std::string> providers;
    for (const Map& provider : *found) {
        if (provider.is_string()) providers.push_back(provider.get<std::string>());
    }
    return providers;
}

std::string brandingText(const Map& record, std::string_view key) {
    const Map& settings = nested(record, "custom_settings");
    const auto found = settings.find(std::string(key));
    if (found == settings.end() || found->is_null()) return {};
    return found->is_string() ? found->get<std::string>() : found->dump();
}

Map withFeature(const Map& record, std::string_view key, bool on) {
    return withNested(record, "custom_settings", std::string(key), on);
}

Map withSection(const Map& record, std::string_view key, bool on) {
    return withNested(record, "section_visibility", std::string(key), on);
}

Map withProvider(const Map& record, std::string_view provider, bool on) {
    std::vector<std::string> providers = providersOf(record);
    if (on) {
        providers.emplace_back(provider);
    } else {
        std::erase(providers, std::string(provider));
    }
    Map list = Map::array();
    std::vector<std::string> seen;
    for (const std::string& entry : providers) {
        if (std::find(seen.begin(), seen.end(), entry) != seen.end()) continue;
        seen.push_back(entry);
        list.push_back(entry);
    }
    return withNested(record, "custom_settings", "digital_providers", std::move(list));
}

Map withBranding(const Map& record, std::string_view key, const std::string& text) {
    return withNested(record, "custom_settings", std::string(key), text);
}

bool differs(const Map& saved, const Map& working) {
    // Plain JSON compares objects by key whatever their order, and arrays in order.
    return nlohmann::json(saved) != nlohmann::json(working);
}

Map savePayload(const Map& working) {
    return Map{{"custom_settings", nested(working, "custom_settings")},
               {"section_visibility", nested(working, "section_visibility")}};
}

}  // namespace shelvora::opac_settings
