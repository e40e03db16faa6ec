#include "features/interlibrary_loans/data/ill_item.h"

#include <cmath>

namespace shelvora {
namespace {

std::string textOf(const nlohmann::ordered_json& value) {
    if (value.is_null()) return "";
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

long long wholeNumber(const nlohmann::ordered_json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_unsigned()) return static_cast<long long>(value.get<unsigned long long>());
    if (value.is_number_float() && std::isfinite(value.get<double>())) return static_cast<long long>(value.get<double>());
    return 0;
}

}  // namespace

IllItem::IllItem(Json data) : _data(data.is_object() ? std::move(data) : Json::object()) {}

std::string IllItem::id() const { return _data.contains("id") ? textOf(_data["id"]) : ""; }

std::string IllItem::status() const { return _data.contains("status") ? textOf(_data["status"]) : ""; }

std::string IllItem::title() const {
    for (const char* key : {"request_number", "name", "item_title", "tracking_number", "action"}) {
        if (_data.contains(key) && !_data[key].is_null()) return textOf(_data[key]);
    }
    return "";
}

long long IllItem::version() const { return _data.contains("version") ? wholeNumber(_data["version"]) : 0; }

IllPage IllPage::fromMap(const nlohmann::ordered_json& map) {
    IllPage page;
    if (!map.is_object()) return page;
    if (map.contains("items") && map["items"].is_array()) {
        for (const auto& item : map["items"]) page.items.emplace_back(item);
    }
    if (map.contains("total")) page.total = wholeNumber(map["total"]);
    return page;
}

}  // namespace shelvora
