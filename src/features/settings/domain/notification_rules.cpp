#include "features/settings/domain/notification_rules.h"

#include <map>

namespace shelvora::notification_management {

const Map& listAt(const Map& overview, std::string_view key) {
    static const Map empty = Map::array();
    if (!overview.is_object()) return empty;
    const auto found = overview.find(key);
    return found != overview.end() && found->is_array() ? *found : empty;
}

std::optional<std::string> textOf(const Map& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return std::nullopt;
}

bool isEnabled(const Map& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer()) return value.get<std::int64_t>() == 1;
    if (value.is_number_float()) return value.get<double>() == 1.0;
    return false;
}

bool channelAvailable(std::string_view channel, bool cloud) { return cloud || channel != "app"; }

const Map& fieldOf(const Map& record, std::string_view key) {
    static const Map none;
    if (!record.is_object()) return none;
    const auto found = record.find(key);
    return found != record.end() ? *found : none;
}

std::string textAt(const Map& record, std::string_view key) { return textOf(fieldOf(record, key)).value_or(""); }

std::vector<Map> mergeRules(const Map& storedRules, const std::optional<std::string>& libraryId) {
    std::vector<Map> merged;
    std::map<std::string, std::size_t> positions;
    const auto place = [&](const Map& rule) {
        const std::string key = textAt(rule, "event_key") + ":" + textAt(rule, "channel");
        Map entry = Map::object();
        entry["eventKey"] = textAt(rule, "event_key");
        entry["channel"] = textAt(rule, "channel");
        entry["enabled"] = isEnabled(fieldOf(rule, "enabled"));
        const Map& templateId = fieldOf(rule, "template_id");
        entry["templateId"] = templateId.is_null() ? Map() : templateId;
        const auto [at, added] = positions.try_emplace(key, merged.size());
        if (added) {
            merged.push_back(std::move(entry));
        } else {
            merged[at->second] = std::move(entry);
        }
    };
    if (!storedRules.is_array()) return merged;
    for (const Map& rule : storedRules) {
        if (fieldOf(rule, "library_id").is_null()) place(rule);
    }
    if (libraryId && !libraryId->empty()) {
        for (const Map& rule : storedRules) {
            if (textOf(fieldOf(rule, "library_id")) == *libraryId) place(rule);
        }
    }
    return merged;
}

std::string ruleFingerprint(const std::vector<Map>& rules) {
    std::string text;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const Map& rule = rules[i];
        if (i > 0) text += '|';
        text += textAt(rule, "eventKey");
        text += ':';
        text += textAt(rule, "channel");
        text += ':';
        text += isEnabled(fieldOf(rule, "enabled")) ? "true" : "false";
        text += ':';
        text += textOf(fieldOf(rule, "templateId")).value_or("null");
    }
    return text;
}

Map* findRule(std::vector<Map>& rules, std::string_view eventKey, std::string_view channel) {
    for (Map& rule : rules) {
        if (textAt(rule, "eventKey") == eventKey && textAt(rule, "channel") == channel) return &rule;
    }
    return nullptr;
}

const Map* findRule(const std::vector<Map>& rules, std::string_view eventKey, std::string_view channel) {
    return findRule(const_cast<std::vector<Map>&>(rules), eventKey, channel);
}

std::vector<TemplateChoice> ruleTemplateChoices(const Map& templates, std::string_view eventKey,
                                                std::string_view channel) {
    std::vector<TemplateChoice> choices;
    if (!templates.is_array()) return choices;
    for (const Map& entry : templates) {
        if (textAt(entry, "event_key") != eventKey || textAt(entry, "channel") != channel) continue;
        if (textAt(entry, "status") != "active") continue;
        choices.push_back({textAt(entry, "id"), textAt(entry, "name")});
    }
    return choices;
}

std::string eventLabel(const Map& event) {
    const auto label = textOf(fieldOf(event, "label"));
    return label ? *label : textAt(event, "key");
}

bool maySaveRules(const std::vector<Map>& rules, const std::string& savedFingerprint, bool canManage, bool saving) {
    return canManage && !saving && ruleFingerprint(rules) != savedFingerprint;
}

}  // namespace shelvora::notification_management
