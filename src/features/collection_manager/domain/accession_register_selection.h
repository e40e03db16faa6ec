#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// The accession register's selection, which spans pages: either rows ticked one by one, or
// "every row that matches the request" less the rows unticked since.
namespace shelvora {

// A register row's id as text ("id" as a string or a number); empty when missing.
std::string accessionRowId(const nlohmann::ordered_json& row);

class AccessionRegisterSelection {
public:
    void tick(const std::string& id, bool ticked);
    // Ticked: every matching row, none excluded. Unticked: the selection is cleared.
    void tickAll(bool ticked);
    void clear();

    bool allMatching() const { return _allMatching; }
    const std::set<std::string>& selectedIds() const { return _selectedIds; }
    const std::set<std::string>& excludedIds() const { return _excludedIds; }
    // All matching: the total less the exclusions, never below 0 nor above the total; otherwise
    // the number of ticked rows.
    std::int64_t count(std::int64_t total) const;
    // Whether a row with this id counts as selected.
    bool contains(const std::string& id) const;
    // The ids of the given rows that show as ticked.
    std::set<std::string> tickedOn(const nlohmann::ordered_json& rows) const;
    // The selected entries of `rows`, in their order.
    nlohmann::ordered_json keep(const nlohmann::ordered_json& rows) const;

private:
    std::set<std::string> _selectedIds;
    std::set<std::string> _excludedIds;
    bool _allMatching = false;
};

}  // namespace shelvora
