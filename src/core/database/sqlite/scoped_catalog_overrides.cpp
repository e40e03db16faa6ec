#include "core/database/sqlite/scoped_catalog_overrides.h"

namespace shelvora::ScopedCatalogSql {

RowOverrides::RowOverrides(const sqlite::Row& stored) {
    if (!stored.is_string()) return;
    const std::string& text = stored.get_ref<const std::string&>();
    if (text.empty()) return;
    // Every override path lies under dataFields.basic or dataFields.classification: the rest of an
    // imported record's document (its type, publication, custom fields) is skipped, not built.
    const nlohmann::ordered_json::parser_callback_t keep = [](int depth, nlohmann::ordered_json::parse_event_t event,
                                                               nlohmann::ordered_json& parsed) {
        if (event != nlohmann::ordered_json::parse_event_t::key || !parsed.is_string()) return true;
        const std::string& key = parsed.get_ref<const std::string&>();
        if (depth == 1) return key == "dataFields";
        if (depth == 2) return key == "basic" || key == "classification";
        return true;
    };
    _document = nlohmann::ordered_json::parse(text, keep, false);
    if (_document.is_discarded()) _document = nullptr;
}

sqlite::Row RowOverrides::valueOr(std::string_view path, sqlite::Row shared) const {
    if (!_document.is_object() || !path.starts_with("$.")) return shared;
    const nlohmann::ordered_json* at = &_document;
    std::string_view rest = path.substr(2);
    while (!rest.empty()) {
        const std::size_t dot = rest.find('.');
        const std::string key(rest.substr(0, dot));
        rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
        if (!at->is_object()) return shared;
        const auto found = at->find(key);
        if (found == at->end()) return shared;
        at = &*found;
    }
    // What json_extract gives: text, numbers and null as they are, true and false as 1 and 0,
    // objects and arrays as their JSON text.
    if (at->is_boolean()) return at->get<bool>() ? 1 : 0;
    if (at->is_object() || at->is_array()) return at->dump();
    return *at;
}

}  // namespace shelvora::ScopedCatalogSql
