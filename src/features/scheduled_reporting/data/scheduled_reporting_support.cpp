#include "features/scheduled_reporting/data/scheduled_reporting_support.h"

namespace shelvora {

std::string scheduledFailureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return caught.what();
    } catch (...) {
        return "unknown error";
    }
}

std::string scheduledField(const nlohmann::ordered_json& map, const char* key) {
    if (!map.is_object()) return "";
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace shelvora
