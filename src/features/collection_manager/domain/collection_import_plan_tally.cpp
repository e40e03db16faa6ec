#include "features/collection_manager/domain/collection_import_plan_tally.h"

#include <algorithm>

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kTallyMaxMappings = 100;

// A (column, field) pair of texts is keyed by the column's length and both texts, anything else
// by its JSON form; the two kinds start with different bytes.
void tallyMappingKey(std::string& key, const Json& mapping) {
    static const Json kAbsent;
    const auto column = mapping.find("column");
    const auto field = mapping.find("field");
    const Json& columnValue = column == mapping.end() ? kAbsent : *column;
    const Json& fieldValue = field == mapping.end() ? kAbsent : *field;
    key.clear();
    if (columnValue.is_string() && fieldValue.is_string()) {
        const auto& columnText = columnValue.get_ref<const std::string&>();
        key += 't';
        key += std::to_string(columnText.size());
        key += ':';
        key += columnText;
        key += fieldValue.get_ref<const std::string&>();
        return;
    }
    key += 'j';
    key += Json::array({columnValue, fieldValue}).dump();
}

}  // namespace

CollectionImportPlanTally::CollectionImportPlanTally(const std::vector<CollectionImportPlannedRow>& rows) {
    _rows.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows of one sheet mostly map alike: a list equal to the previous row's is not keyed again.
        const int previous = i > 0 ? _rows.back().mappings : -1;
        const Entry entry = entryOf(rows[i], previous);
        _rows.push_back(entry);
        add(i, entry);
    }
}

int CollectionImportPlanTally::intern(std::vector<Group>& groups, std::unordered_map<std::string, int>& ids,
                                      const std::string& key, const Json& value) {
    auto [found, added] = ids.try_emplace(key, static_cast<int>(groups.size()));
    if (added) groups.push_back({value, {}});
    return found->second;
}

CollectionImportPlanTally::Entry CollectionImportPlanTally::entryOf(const CollectionImportPlannedRow& row,
                                                                    int previousMappings) {
    Entry entry;
    entry.valid = row.valid;
    if (!row.plan) return entry;
    const Json& plan = *row.plan;
    if (row.valid) {
        const auto copies = plan.find("copies");
        if (copies != plan.end() && copies->is_number()) entry.copies = copies->get<long long>();
    }
    const auto mode = plan.find("mode");
    if (mode != plan.end() && mode->is_string()) entry.mode = intern(_modes, _modeIds, mode->get_ref<const std::string&>(), *mode);
    const auto mappings = plan.find("mappings");
    if (mappings != plan.end() && mappings->is_array()) {
        const bool same = previousMappings >= 0 &&
                          _mappings[static_cast<std::size_t>(previousMappings)].value == *mappings;
        entry.mappings = same ? previousMappings : intern(_mappings, _mappingIds, mappings->dump(), *mappings);
    }
    return entry;
}

void CollectionImportPlanTally::add(std::size_t position, const Entry& entry) {
    if (entry.valid) {
        ++_catalogueRows;
        _requestedCopies += entry.copies;
    }
    if (entry.mode >= 0) _modes[static_cast<std::size_t>(entry.mode)].positions.insert(position);
    if (entry.mappings >= 0) _mappings[static_cast<std::size_t>(entry.mappings)].positions.insert(position);
}

void CollectionImportPlanTally::remove(std::size_t position, const Entry& entry) {
    if (entry.valid) {
        --_catalogueRows;
        _requestedCopies -= entry.copies;
    }
    if (entry.mode >= 0) _modes[static_cast<std::size_t>(entry.mode)].positions.erase(position);
    if (entry.mappings >= 0) _mappings[static_cast<std::size_t>(entry.mappings)].positions.erase(position);
}

void CollectionImportPlanTally::set(std::size_t position, const CollectionImportPlannedRow& row) {
    if (position >= _rows.size()) return;
    const Entry entry = entryOf(row, _rows[position].mappings);
    // A column fix sets every row, most of them as they were.
    if (entry == _rows[position]) return;
    remove(position, _rows[position]);
    _rows[position] = entry;
    add(position, entry);
}

Json CollectionImportPlanTally::summary() const {
    // Modes in the order first met.
    std::vector<const Group*> modes;
    for (const auto& group : _modes) {
        if (!group.positions.empty()) modes.push_back(&group);
    }
    std::sort(modes.begin(), modes.end(),
              [](const Group* a, const Group* b) { return *a->positions.begin() < *b->positions.begin(); });
    Json modeList = Json::array();
    for (const Group* group : modes) modeList.push_back(group->value);

    // Mapping pairs in the order first met, at most 100: the lists by their first row, each read
    // in its own order. Each pair then takes the last mapping naming it: that of the list whose
    // last row is the latest among the lists holding the pair.
    std::vector<const Group*> lists;
    for (const auto& group : _mappings) {
        if (!group.positions.empty()) lists.push_back(&group);
    }
    std::sort(lists.begin(), lists.end(),
              [](const Group* a, const Group* b) { return *a->positions.begin() < *b->positions.begin(); });
    std::vector<std::string> keys;
    std::unordered_map<std::string, const Json*> lastByKey;
    std::string key;
    for (const Group* list : lists) {
        for (const Json& mapping : list->value) {
            if (!mapping.is_object()) continue;
            tallyMappingKey(key, mapping);
            if (keys.size() < kTallyMaxMappings && lastByKey.emplace(key, &mapping).second) keys.push_back(key);
        }
    }
    std::sort(lists.begin(), lists.end(),
              [](const Group* a, const Group* b) { return *a->positions.rbegin() < *b->positions.rbegin(); });
    for (const Group* list : lists) {
        for (const Json& mapping : list->value) {
            if (!mapping.is_object()) continue;
            tallyMappingKey(key, mapping);
            if (const auto found = lastByKey.find(key); found != lastByKey.end()) found->second = &mapping;
        }
    }
    Json mappingList = Json::array();
    for (const auto& pair : keys) mappingList.push_back(*lastByKey.at(pair));
    return {{"catalogueRows", _catalogueRows},
            {"requestedCopies", _requestedCopies},
            {"modes", std::move(modeList)},
            {"mappings", std::move(mappingList)}};
}

}  // namespace shelvora
