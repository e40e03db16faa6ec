#include "core/database/sqlite/modules/collection_items/collection_values.h"

#include <chrono>

#include "core/services/security_service.h"
#include "core/utils/iso_time.h"

namespace shelvora::collection {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

std::optional<std::string> scalarText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return std::nullopt;
}

}  // namespace

std::optional<std::string> nullableText(const Json& value) {
    auto text = scalarText(value);
    if (!text) return std::nullopt;
    auto result = trimmed(*text);
    if (result.empty()) return std::nullopt;
    return result;
}

std::optional<std::string> nullableText(const Json& map, const std::string& key) {
    if (!map.is_object()) return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return nullableText(*it);
}

Json mapFromJson(const Json& value) {
    if (value.is_object()) return value;
    if (value.is_string()) {
        const auto text = trimmed(value.get<std::string>());
        if (!text.empty()) {
            auto decoded = Json::parse(text, nullptr, false);
            if (!decoded.is_discarded() && decoded.is_object()) return decoded;
        }
    }
    return Json::object();
}

std::vector<std::string> stringList(const Json& value) {
    std::vector<std::string> result;
    auto add = [&](const std::string& part) {
        auto text = trimmed(part);
        if (!text.empty()) result.push_back(std::move(text));
    };
    if (value.is_array()) {
        for (const auto& element : value) {
            if (auto text = scalarText(element)) add(*text);
        }
    } else if (auto text = scalarText(value)) {
        std::size_t start = 0;
        while (true) {
            const auto comma = text->find(',', start);
            add(text->substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return result;
}

std::string localActor(sqlite::Connection& executor) {
    try {
        const auto row = executor.queryOne("SELECT id, uuid FROM users LIMIT 1");
        if (!row) return {};
        if (auto id = nullableText((*row)["id"])) return *id;
        if (auto uuid = nullableText((*row)["uuid"])) return *uuid;
    } catch (const std::exception&) {
        // No users table (or no uuid column): no local actor.
        try {
            const auto row = executor.queryOne("SELECT id FROM users LIMIT 1");
            if (row) {
                if (auto id = nullableText((*row)["id"])) return *id;
            }
        } catch (const std::exception&) {
        }
    }
    return {};
}

std::string actorOrLocal(sqlite::Connection& executor, const std::optional<std::string>& actorId) {
    if (actorId) {
        if (auto text = nullableText(Json(*actorId))) return *text;
    }
    return localActor(executor);
}

std::string utcNow() { return formatUtcIsoTime(std::chrono::system_clock::now()); }

std::string newId() { return SecurityService::generateUuidV7(); }

}  // namespace shelvora::collection
