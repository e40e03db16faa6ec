#include "core/utils/ordered_json_parse.h"

#include <algorithm>
#include <bit>
#include <string>
#include <utility>
#include <vector>

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

// Up to this many members an object looks for a repeated key pair by pair; above it, by sorting.
constexpr std::size_t kPairwiseKeyCheck = 16;

// One open object or array: its members (an array's keys stay empty) and the key read last.
struct OpenValue {
    bool object = false;
    std::vector<std::pair<std::string, Json>> members;
    std::string key;
};

bool hasRepeatedKey(const std::vector<std::pair<std::string, Json>>& members) {
    const std::size_t count = members.size();
    if (count <= kPairwiseKeyCheck) {
        for (std::size_t i = 1; i < count; ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (members[i].first == members[j].first) return true;
            }
        }
        return false;
    }
    std::vector<const std::string*> keys;
    keys.reserve(count);
    for (const auto& member : members) keys.push_back(&member.first);
    std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    return std::adjacent_find(keys.begin(), keys.end(),
                              [](const std::string* a, const std::string* b) { return *a == *b; }) != keys.end();
}

Json objectOf(std::vector<std::pair<std::string, Json>>& members) {
    Json object = Json::object();
    if (members.empty()) return object;
    if (hasRepeatedKey(members)) {
        // The library's own rule: a repeated key keeps its first place and takes the later value.
        for (auto& [key, value] : members) object[key] = std::move(value);
        return object;
    }
    auto& map = reserveMembers(object, members.size());
    for (auto& [key, value] : members) map.emplace_back(std::move(key), std::move(value));
    return object;
}

Json arrayOf(std::vector<std::pair<std::string, Json>>& members) {
    Json array = Json::array();
    auto& list = array.get_ref<Json::array_t&>();
    list.reserve(members.size());
    for (auto& member : members) list.push_back(std::move(member.second));
    return array;
}

// Builds the document from the parser's events.
class Builder {
public:
    bool null() { return place(Json()); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return place(Json(value)); }
    bool number_float(Json::number_float_t value, const std::string&) { return place(Json(value)); }
    bool string(std::string& value) { return place(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return place(Json::binary(std::move(static_cast<Json::binary_t::container_type&>(value)))); }
    bool start_object(std::size_t) { return open(true); }
    bool key(std::string& value) {
        _open.back().key = std::move(value);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        _failed = true;
        return false;
    }

    Json result() {
        if (_failed || !_open.empty() || !_done) return Json(Json::value_t::discarded);
        return std::move(_root);
    }

private:
    bool place(Json value) {
        if (_open.empty()) {
            _root = std::move(value);
            _done = true;
        } else {
            OpenValue& parent = _open.back();
            parent.members.emplace_back(parent.object ? std::move(parent.key) : std::string(), std::move(value));
        }
        return true;
    }
    bool open(bool object) {
        OpenValue value;
        value.object = object;
        _open.push_back(std::move(value));
        return true;
    }
    bool close() {
        OpenValue closed = std::move(_open.back());
        _open.pop_back();
        return place(closed.object ? objectOf(closed.members) : arrayOf(closed.members));
    }

    std::vector<OpenValue> _open;
    Json _root;
    bool _done = false;
    bool _failed = false;
};

}  // namespace

Json::object_t& reserveMembers(Json& object, std::size_t count) {
    auto& members = object.get_ref<Json::object_t&>();
    if (count > 0) members.reserve(std::bit_ceil(count));
    return members;
}

Json parseOrderedJson(std::string_view text) {
    Builder builder;
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder);
    if (!parsed) return Json(Json::value_t::discarded);
    return builder.result();
}

}  // namespace shelvora
