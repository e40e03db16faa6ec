#include "core/database/sqlite/scoped_catalog_overrides.h"

namespace shelvora::ScopedCatalogSql {

RowOverrides::RowOverrides(const sqlite::Row& basic, const sqlite::Row& classification) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    const auto group = [&](const char* key, const sqlite::Row& text) {
        if (!text.is_string()) return;
        auto parsed = nlohmann::ordered_json::parse(text.get_ref<const std::string&>(), nullptr, false);
        if (!parsed.is_discarded()) fields[key] = std::move(parsed);
    };
    group("basic", basic);
    group("classification", classification);
    _document = nlohmann::ordered_json::object();
    _document["dataFields"] = std::move(fields);
}

const nlohmann::ordered_json* RowOverrides::find(std::string_view path) const {
    if (!_document.is_object() || !path.starts_with("$.")) return nullptr;
    const nlohmann::ordered_json* at = &_document;
    std::string_view rest = path.substr(2);
    while (!rest.empty()) {
        const std::size_t dot = rest.find('.');
        const std::string key(rest.substr(0, dot));
        rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
        if (!at->is_object()) return nullptr;
        const auto found = at->find(key);
        if (found == at->end()) return nullptr;
        at = &*found;
    }
    return at;
}

sqlite::Row RowOverrides::valueOr(std::string_view path, sqlite::Row shared) const {
    const nlohmann::ordered_json* at = find(path);
    if (at == nullptr) return shared;
    // What json_extract gives: text, numbers and null as they are, true and false as 1 and 0,
    // objects and arrays as their JSON text.
    if (at->is_boolean()) return at->get<bool>() ? 1 : 0;
    if (at->is_object() || at->is_array()) return at->dump();
    return *at;
}

}  // namespace shelvora::ScopedCatalogSql
