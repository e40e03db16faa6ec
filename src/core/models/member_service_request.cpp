#include "core/models/member_service_request.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

long long wholeNumber(const Json& map, const char* key, long long fallback) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return fallback;
    if (!it->is_number()) throw std::invalid_argument(std::string("\"") + key + "\" is not a number");
    if (it->is_number_float()) return static_cast<long long>(std::trunc(it->get<double>()));
    return it->get<long long>();
}

}  // namespace

MemberServiceRequestPage MemberServiceRequestPage::fromJson(const Json& answer) {
    MemberServiceRequestPage page;
    if (!answer.is_object()) return page;
    const auto items = answer.find("items");
    if (items != answer.end() && !items->is_null()) {
        if (!items->is_array()) throw std::invalid_argument("\"items\" is not a list");
        for (const auto& item : *items) {
            if (item.is_object()) page.items.push_back(item);
        }
    }
    const auto pagination = answer.find("pagination");
    if (pagination != answer.end() && pagination->is_object()) {
        page.total = wholeNumber(*pagination, "total", 0);
        page.page = wholeNumber(*pagination, "page", 1);
        page.lastPage = wholeNumber(*pagination, "lastPage", 1);
    }
    return page;
}

}  // namespace shelvora
