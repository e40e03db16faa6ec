#include "core/database/sqlite/modules/accounts/responsible_staff.h"

#include <map>
#include <set>

#include "core/utils/text.h"

namespace shelvora::accounts {
namespace {

constexpr size_t kChunk = 250;

std::string responsibleKey(const Json& row) {
    for (const char* column : {"responsible_by", "updated_by", "created_by"}) {
        if (auto value = text(row, column)) return *value;
    }
    return "";
}

std::string displayName(const Json& user) {
    for (const char* column : {"name", "email"}) {
        const std::string value = trim(textOr(user, column, ""));
        if (!value.empty()) return value;
    }
    if (auto uuid = text(user, "uuid")) return *uuid;
    return textOr(user, "id", "");
}

}  // namespace

void withResponsibleStaff(sqlite::Connection& db, std::vector<Json>& rows) {
    std::set<std::string> keys;
    for (const auto& row : rows) {
        const std::string key = responsibleKey(row);
        if (!key.empty()) keys.insert(key);
    }
    std::map<std::string, std::string> names;
    std::vector<std::string> pending(keys.begin(), keys.end());
    for (size_t start = 0; start < pending.size(); start += kChunk) {
        const size_t end = std::min(pending.size(), start + kChunk);
        std::string marks;
        sqlite::Params params;
        for (size_t i = start; i < end; ++i) {
            marks += marks.empty() ? "?" : ", ?";
            params.emplace_back(pending[i]);
        }
        for (size_t i = start; i < end; ++i) params.emplace_back(pending[i]);
        // The integer key (the column's affinity reads "12" as 12) and the uuid each use their index.
        for (const auto& user : db.query("SELECT id, uuid, name, email FROM users WHERE id IN (" +
                                             marks + ") OR uuid IN (" + marks + ")",
                                         params)) {
            const std::string name = displayName(user);
            names[textOr(user, "id", "")] = name;
            const std::string uuid = trim(textOr(user, "uuid", ""));
            if (!uuid.empty()) names[uuid] = name;
        }
    }
    for (auto& row : rows) {
        const std::string key = responsibleKey(row);
        if (key.empty()) {
            row["responsible_staff"] = nullptr;
        } else {
            const auto found = names.find(key);
            row["responsible_staff"] = found != names.end() ? found->second : key;
        }
    }
}

}  // namespace shelvora::accounts
