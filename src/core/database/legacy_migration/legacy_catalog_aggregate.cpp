#include "core/database/legacy_migration/legacy_catalog_aggregate.h"

#include <algorithm>

#include "core/database/legacy_migration/legacy_source_readers.h"

namespace shelvora::legacy_migration {

namespace {

std::string trimmed(const std::string& value) { return legacyText(Json(value)); }

}  // namespace

std::vector<std::pair<std::string, const std::string*>> LegacyCollectionMetadata::fields() const {
    return {{"title", &title},           {"author", &author},
            {"publisher", &publisher},   {"publishedYear", &publishedYear},
            {"edition", &edition},       {"placeOfPublication", &placeOfPublication},
            {"language", &language},     {"material", &material},
            {"primaryCategory", &primaryCategory}, {"subject", &subject},
            {"numberOfPages", &numberOfPages},     {"isbn10", &isbn10},
            {"isbn13", &isbn13}};
}

void LegacyPreferredValue::add(const std::string& value) {
    const std::string key = legacyLookupKey(Json(value));
    for (auto& entry : _entries) {
        if (entry.key == key) {
            ++entry.count;
            return;
        }
    }
    _entries.push_back({key, value, 1});
}

void LegacyPreferredValue::finalize() {
    if (_entries.empty()) return;
    const auto best = std::min_element(_entries.begin(), _entries.end(), [](const Entry& a, const Entry& b) {
        if (a.count != b.count) return a.count > b.count;
        if (a.spelling.size() != b.spelling.size()) return a.spelling.size() > b.spelling.size();
        return a.spelling < b.spelling;
    });
    _chosen = best->spelling;
}

LegacyPreferredValue& LegacyCatalogAggregate::votes(const std::string& field) {
    for (auto& [name, value] : _votes) {
        if (name == field) return value;
    }
    _votes.emplace_back(field, LegacyPreferredValue{});
    return _votes.back().second;
}

void LegacyCatalogAggregate::add(const LegacyCollectionMetadata& metadata) {
    ++_copyCount;
    for (const auto& [name, value] : metadata.fields()) {
        const std::string text = trimmed(*value);
        if (!text.empty()) votes(name).add(text);
    }
    for (const auto& [key, value] : metadata.customFields) {
        const std::string text = trimmed(value);
        if (!text.empty()) votes("custom:" + key).add(text);
        const auto label = metadata.customLabels.find(key);
        const std::string shown = label == metadata.customLabels.end() ? key : label->second;
        const auto known = std::find_if(_customLabels.begin(), _customLabels.end(),
                                        [&](const auto& entry) { return entry.first == key; });
        if (known == _customLabels.end()) {
            _customLabels.emplace_back(key, shown);
        } else {
            known->second = shown;
        }
    }
}

void LegacyCatalogAggregate::finalize() {
    if (_finalized) return;
    _finalized = true;
    for (auto& [name, value] : _votes) value.finalize();
}

const std::string& LegacyCatalogAggregate::chosen(const std::string& field) {
    static const std::string none;
    finalize();
    for (const auto& [name, value] : _votes) {
        if (name == field) return value.chosen();
    }
    return none;
}

std::vector<std::string> LegacyCatalogAggregate::conflictingFields() {
    std::vector<std::string> fields;
    for (const auto& [name, value] : _votes) {
        if (value.distinctCount() > 1) fields.push_back(name);
    }
    return fields;
}

Json LegacyCatalogAggregate::toDataFields() {
    finalize();
    const auto put = [this](Json& target, const char* key, const std::string& field) {
        const std::string& value = chosen(field);
        if (!value.empty()) target[key] = value;
    };
    Json basic = Json::object();
    for (const char* field : {"title", "author", "publisher", "subject", "numberOfPages", "isbn10", "isbn13"})
        put(basic, field, field);
    Json publication = Json::object();
    put(publication, "edition", "edition");
    put(publication, "publicationYear", "publishedYear");
    put(publication, "placeOfPublication", "placeOfPublication");
    Json fields = Json::object();
    fields["basic"] = basic;
    fields["publication"] = publication;
    if (!chosen("primaryCategory").empty()) fields["category"] = Json{{"category", chosen("primaryCategory")}};
    Json custom = Json::object();
    for (const auto& [key, label] : _customLabels) put(custom, key.c_str(), "custom:" + key);
    if (!custom.empty()) fields["custom"] = custom;
    return fields;
}

}  // namespace shelvora::legacy_migration
