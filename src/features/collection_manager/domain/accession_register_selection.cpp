#include "features/collection_manager/domain/accession_register_selection.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace shelvora {

std::string accessionRowId(const nlohmann::ordered_json& row) {
    if (!row.is_object()) return {};
    const auto id = row.find("id");
    if (id == row.end() || id->is_null()) return {};
    if (id->is_string()) return id->get<std::string>();
    return id->dump();
}

void AccessionRegisterSelection::tick(const std::string& id, bool ticked) {
    if (_allMatching) {
        if (ticked) _excludedIds.erase(id);
        else _excludedIds.insert(id);
        return;
    }
    if (ticked) _selectedIds.insert(id);
    else _selectedIds.erase(id);
}

void AccessionRegisterSelection::tickAll(bool ticked) {
    if (!ticked) {
        clear();
        return;
    }
    _allMatching = true;
    _excludedIds.clear();
}

void AccessionRegisterSelection::clear() {
    _selectedIds.clear();
    _excludedIds.clear();
    _allMatching = false;
}

std::int64_t AccessionRegisterSelection::count(std::int64_t total) const {
    if (!_allMatching) return static_cast<std::int64_t>(_selectedIds.size());
    const std::int64_t upper = std::max<std::int64_t>(total, 0);
    return std::clamp<std::int64_t>(total - static_cast<std::int64_t>(_excludedIds.size()), 0, upper);
}

bool AccessionRegisterSelection::contains(const std::string& id) const {
    return _allMatching ? !_excludedIds.contains(id) : _selectedIds.contains(id);
}

std::set<std::string> AccessionRegisterSelection::tickedOn(const nlohmann::ordered_json& rows) const {
    if (!_allMatching) return _selectedIds;
    std::set<std::string> ticked;
    if (!rows.is_array()) return ticked;
    for (const auto& row : rows) {
        std::string id = accessionRowId(row);
        if (!_excludedIds.contains(id)) ticked.insert(std::move(id));
    }
    return ticked;
}

nlohmann::ordered_json AccessionRegisterSelection::keep(const nlohmann::ordered_json& rows) const {
    auto kept = nlohmann::ordered_json::array();
    if (!rows.is_array()) return kept;
    for (const auto& row : rows) {
        if (contains(accessionRowId(row))) kept.push_back(row);
    }
    return kept;
}

}  // namespace shelvora
