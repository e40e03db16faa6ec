#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora::notification_management {

using Map = nlohmann::ordered_json;

// The four delivery channels, always in this order.
inline constexpr std::array<std::string_view, 4> kChannels = {"app", "email", "sms", "whatsapp"};

// The list under `key` of the overview; an empty list when it is missing or not a list.
const Map& listAt(const Map& overview, std::string_view key);
// A value as text: strings as they are, numbers and booleans written out; none for null or absent.
std::optional<std::string> textOf(const Map& value);
// The value under `key` of a record; null when absent or when the record is not a map.
const Map& fieldOf(const Map& record, std::string_view key);
// textOf the value under `key`, "" for none.
std::string textAt(const Map& record, std::string_view key);
// A stored "enabled": true exactly for true or 1.
bool isEnabled(const Map& value);
// In-app notifications need the cloud service; the other channels work in both modes.
bool channelAvailable(std::string_view channel, bool cloud);

// The rules in effect for a scope, one rule map ("eventKey", "channel", "enabled", "templateId")
// per event and channel: the organization's rules (no "library_id"), overlaid by the rules of
// `libraryId` when one is given. Rules of other libraries are ignored; a later rule of the same
// event and channel replaces an earlier one; the order is that of first appearance.
std::vector<Map> mergeRules(const Map& storedRules, const std::optional<std::string>& libraryId);

// "eventKey:channel:enabled:templateId" per rule joined with "|"; "" for no rules.
std::string ruleFingerprint(const std::vector<Map>& rules);

// The first rule of the event and channel, or null.
Map* findRule(std::vector<Map>& rules, std::string_view eventKey, std::string_view channel);
const Map* findRule(const std::vector<Map>& rules, std::string_view eventKey, std::string_view channel);

// A template a rule may use: its id and name as text.
struct TemplateChoice {
    std::string id;
    std::string name;
    bool operator==(const TemplateChoice&) const = default;
};
// The active templates of the event and channel, in the overview's order.
std::vector<TemplateChoice> ruleTemplateChoices(const Map& templates, std::string_view eventKey,
                                                std::string_view channel);

// The events' display name: "label", else "key".
std::string eventLabel(const Map& event);

// Whether "Save rules" may be pressed.
bool maySaveRules(const std::vector<Map>& rules, const std::string& savedFingerprint, bool canManage, bool saving);

}  // namespace shelvora::notification_management
