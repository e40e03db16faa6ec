#include "core/domain/migration_remap/collection_field_recovery.h"

#include <charconv>

#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = CollectionFieldRecovery::Json;

bool recoveryPresent(const Json& valueMap) {
    if (!valueMap.is_object()) return false;
    const auto it = valueMap.find("present");
    return it != valueMap.end() && it->is_boolean() && it->get<bool>();
}

Json recoveryValue(const Json& valueMap) {
    const auto it = valueMap.find("value");
    return it == valueMap.end() ? Json() : *it;
}

// A value's trimmed text; null reads as blank.
std::string recoveryText(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return std::string(trimUnicodeSpace(value.get_ref<const std::string&>()));
    return std::string(trimUnicodeSpace(value.dump()));
}

bool recoveryPageCount(const Json& value) {
    const std::string digits = recoveryText(value);
    long long pages = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pages);
    return !digits.empty() && error == std::errc() && end == digits.data() + digits.size() && pages >= 1 &&
           pages <= 100000;
}

}  // namespace

bool CollectionFieldRecovery::allows(std::string_view table, std::string_view field) {
    return table == "library_catalogs" && startsWith(field, "local_metadata_json.dataFields.") &&
           split(field, '.').size() == 4;
}

std::optional<std::string> CollectionFieldRecovery::blockedReason(const std::optional<Json>& baseline,
                                                                  const std::optional<Json>& canonical,
                                                                  const Json& current, std::string_view field,
                                                                  const Json& proposed, std::string_view table) {
    if (!allows(table, field)) return "protected_field";
    if (!recoveryPresent(proposed) || recoveryText(recoveryValue(proposed)).empty()) return "unmapped_field";
    if (recoveryPresent(current)) return "post_migration_edit";
    if (baseline && recoveryPresent(*baseline)) return "post_migration_edit";
    if (endsWith(field, ".numberOfPages") && !recoveryPageCount(recoveryValue(proposed))) return "invalid_number";
    if (canonical && recoveryPresent(*canonical) && recoveryText(recoveryValue(*canonical)) != recoveryText(recoveryValue(proposed))) {
        return "post_migration_edit";
    }
    return std::nullopt;
}

Json CollectionFieldRecovery::project(const Json& record) {
    Json copy = record.is_object() ? record : Json::object();
    copy["recover_collection_fields"] = true;
    const std::string table = copy.contains("target_table") && copy["target_table"].is_string()
                                  ? copy["target_table"].get<std::string>()
                                  : std::string();
    Json values = Json::object();
    if (copy.contains("source_values") && copy["source_values"].is_object()) {
        for (auto it = copy["source_values"].begin(); it != copy["source_values"].end(); ++it) {
            if (allows(table, it.key())) values[it.key()] = it.value();
        }
    }
    Json fields = Json::object();
    if (copy.contains("source_fields") && copy["source_fields"].is_object()) {
        for (auto it = copy["source_fields"].begin(); it != copy["source_fields"].end(); ++it) {
            if (values.contains(it.key())) fields[it.key()] = it.value();
        }
    }
    copy["source_values"] = std::move(values);
    copy["source_fields"] = std::move(fields);
    return copy;
}

}  // namespace shelvora
