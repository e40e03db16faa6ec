#include "features/collection_manager/domain/material_type_configuration_migrations.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/domain/collection/collection_material_type_preset.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora::material_config {
namespace {

using Json = nlohmann::ordered_json;
using material_json::member;

constexpr std::array<std::string_view, 7> kClassificationKeys{
    "classification", "ddcNumber", "lccNumber", "udcNumber", "cutterNumber", "callNumber", "subjectHeading"};
constexpr std::array<std::string_view, 4> kImageKeys{"coverImage", "itemImage", "artworkImage", "primaryImage"};
constexpr std::array<std::string_view, 5> kHeadKeys{"isbn", "title", "subtitle", "edition", "volume"};

template <std::size_t N>
bool isAmong(const std::array<std::string_view, N>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string migrationKey(const Json& entry) {
    return entry.is_object() ? material_json::textForm(member(entry, "key")).value_or("") : std::string();
}

// The configuration's group when it is a list, else the defaults' group, else an empty list.
Json groupOrDefault(const Json& config, const Json& defaults, const char* group) {
    const Json& own = member(config, group);
    if (own.is_array()) return own;
    const Json& fallback = member(defaults, group);
    return fallback.is_array() ? fallback : Json::array();
}

Json startFrom(const Json& config) { return config.is_object() ? config : Json::object(); }

// Entries kept by key in first-seen order; a later write of a key replaces its entry.
class OrderedIndex {
public:
    Json* find(const std::string& key) {
        const auto it = _positions.find(key);
        return it == _positions.end() ? nullptr : &_entries[it->second];
    }
    void put(const std::string& key, Json entry) {
        if (Json* existing = find(key)) {
            *existing = std::move(entry);
            return;
        }
        _positions[key] = _entries.size();
        _entries.push_back(std::move(entry));
    }
    const std::vector<Json>& entries() const { return _entries; }

private:
    std::map<std::string, std::size_t> _positions;
    std::vector<Json> _entries;
};

}  // namespace

Json migrateClassificationFields(const Json& config, const Json& defaults) {
    const Json basic = groupOrDefault(config, defaults, "basic");
    OrderedIndex index;
    const Json& defaultClassification = member(defaults, "classification");
    if (defaultClassification.is_array()) {
        for (const auto& entry : defaultClassification) {
            const std::string key = migrationKey(entry);
            if (!key.empty()) index.put(key, entry);
        }
    }
    std::vector<const Json*> candidates;
    const Json& stored = member(config, "classification");
    if (stored.is_array()) {
        for (const auto& entry : stored) candidates.push_back(&entry);
    }
    for (const auto& entry : basic) {
        if (isAmong(kClassificationKeys, migrationKey(entry))) candidates.push_back(&entry);
    }
    for (const Json* candidate : candidates) {
        const std::string key = migrationKey(*candidate);
        if (key.empty()) continue;
        Json merged = Json::object();
        if (const Json* existing = index.find(key)) merged = *existing;
        for (auto it = candidate->begin(); it != candidate->end(); ++it) merged[it.key()] = it.value();
        index.put(key, std::move(merged));
    }
    Json result = startFrom(config);
    Json keptBasic = Json::array();
    for (const auto& entry : basic) {
        if (entry.is_object() && isAmong(kClassificationKeys, migrationKey(entry))) continue;
        keptBasic.push_back(entry);
    }
    Json classification = Json::array();
    for (const auto& entry : index.entries()) classification.push_back(entry);
    result["basic"] = std::move(keptBasic);
    result["classification"] = std::move(classification);
    return result;
}

Json migrateEntryBasicLayout(const Json& config, const Json& defaults) {
    const Json basic = groupOrDefault(config, defaults, "basic");
    const Json publication = groupOrDefault(config, defaults, "publication");
    OrderedIndex pool;
    for (const auto& entry : basic) {
        const std::string key = migrationKey(entry);
        if (!key.empty()) pool.put(key, entry);
    }
    for (const auto& entry : publication) {
        const std::string key = migrationKey(entry);
        if (key == "edition" || key == "volume") pool.put(key, entry);
    }

    Json newBasic = Json::array();
    for (const auto image : kImageKeys) {
        if (const Json* found = pool.find(std::string(image))) {
            newBasic.push_back(*found);
            break;
        }
    }
    for (const auto head : kHeadKeys) {
        if (const Json* found = pool.find(std::string(head))) newBasic.push_back(*found);
    }
    for (const auto& entry : basic) {
        if (!entry.is_object()) continue;
        const std::string key = migrationKey(entry);
        if (isAmong(kImageKeys, key) || isAmong(kHeadKeys, key)) continue;
        newBasic.push_back(entry);
    }
    int order = 1;
    for (auto& entry : newBasic) entry["order"] = order++;

    Json newPublication = Json::array();
    int position = 0;
    for (const auto& entry : publication) {
        ++position;
        if (!entry.is_object()) continue;
        const std::string key = migrationKey(entry);
        if (key == "edition" || key == "volume") continue;
        newPublication.push_back(material_json::withOrder(entry, position));
    }
    Json result = startFrom(config);
    result["basic"] = std::move(newBasic);
    result["publication"] = std::move(newPublication);
    return result;
}

Json migrateMaterialSpecificFields(const Json& config, const Json& defaults, const std::string& recordFlow,
                                  const std::string& materialKey) {
    const bool dropCategory = materialKey == "equipment" || materialKey == "toy" || materialKey == "learning_kit";
    Json result = startFrom(config);
    bool hasLanguage = false;
    for (const char* group : {"basic", "classification", "publication", "custom"}) {
        Json kept = Json::array();
        for (const auto& entry : groupOrDefault(config, defaults, group)) {
            const std::string key = migrationKey(entry);
            if (dropCategory && key == "category") continue;
            if (key == "language") hasLanguage = true;
            kept.push_back(entry);
        }
        result[group] = std::move(kept);
    }
    if (recordFlow != kPeriodicalRecordFlow || hasLanguage) return result;
    const Json& defaultBasic = member(defaults, "basic");
    if (!defaultBasic.is_array()) return result;
    const auto language = std::find_if(defaultBasic.begin(), defaultBasic.end(),
                                       [](const Json& entry) { return migrationKey(entry) == "language"; });
    if (language == defaultBasic.end()) return result;
    Json& basic = result["basic"];
    auto title = std::find_if(basic.begin(), basic.end(), [](const Json& entry) { return migrationKey(entry) == "title"; });
    basic.insert(title == basic.end() ? basic.begin() : title + 1, *language);
    return result;
}

}  // namespace shelvora::material_config
