#include "features/acquisition_manager/domain/acquisition_item.h"

#include <stdexcept>

namespace shelvora {

namespace {

std::string acquisitionItemText(const nlohmann::ordered_json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

}  // namespace

AcquisitionItem::AcquisitionItem(Json values) : _values(std::move(values)) {
    if (!_values.is_object()) throw std::invalid_argument("An acquisition record must be a map.");
}

std::string AcquisitionItem::id() const { return _values.contains("id") ? acquisitionItemText(_values["id"]) : ""; }

std::string AcquisitionItem::title() const {
    for (const char* key : {"title", "name", "number", "party_name", "reference", "description"}) {
        const auto it = _values.find(key);
        if (it != _values.end() && !it->is_null()) return acquisitionItemText(*it);
    }
    return {};
}

long long AcquisitionItem::version() const {
    const auto it = _values.find("version");
    return it != _values.end() && it->is_number() ? it->get<long long>() : 0;
}

std::string AcquisitionItem::status() const {
    return _values.contains("status") ? acquisitionItemText(_values["status"]) : "";
}

std::vector<AcquisitionItem::Json> AcquisitionItem::lines() const {
    std::vector<Json> list;
    const auto it = _values.find("lines");
    if (it == _values.end() || !it->is_array()) return list;
    for (const auto& line : *it) {
        if (line.is_object()) list.push_back(line);
    }
    return list;
}

AcquisitionPage AcquisitionPage::fromMap(const nlohmann::ordered_json& map) {
    AcquisitionPage page;
    if (!map.is_object()) return page;
    if (const auto items = map.find("items"); items != map.end() && items->is_array()) {
        for (const auto& item : *items) page.items.emplace_back(item);
    }
    if (const auto total = map.find("total"); total != map.end() && total->is_number()) {
        page.total = total->get<long long>();
    }
    return page;
}

}  // namespace shelvora
