#include "core/database/sqlite/triggers_set_aside.h"

#include <algorithm>
#include <variant>

namespace shelvora::sqlite {

std::optional<std::string> storedTriggerSql(Connection& db, std::string_view name) {
    const auto sql = db.queryValue("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?", {std::string(name)});
    const auto* text = sql ? std::get_if<std::string>(&sql->storage()) : nullptr;
    if (text == nullptr) return std::nullopt;
    return *text;
}

TriggersSetAside::TriggersSetAside(Connection& db, std::span<const std::string_view> names) : _db(db) {
    if (!db.inTransaction()) return;
    // In stored order, so that they are made again in it.
    for (const auto& trigger : db.query("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY rowid")) {
        const std::string name = trigger.at("name").get<std::string>();
        if (std::find(names.begin(), names.end(), name) == names.end() || !trigger.at("sql").is_string()) continue;
        _definitions.emplace_back(name, trigger.at("sql").get<std::string>());
    }
    for (const auto& [name, sql] : _definitions) db.execute("DROP TRIGGER " + quoteIdentifier(name));
}

TriggersSetAside::~TriggersSetAside() {
    if (_definitions.empty() || !_db.inTransaction()) return;
    try {
        restore();
    } catch (...) {
        // The caller is already failing; its rollback brings the triggers back.
    }
}

void TriggersSetAside::restore() {
    while (!_definitions.empty()) {
        _db.execute(_definitions.front().second);
        _definitions.erase(_definitions.begin());
    }
}

bool TriggersSetAside::aside(std::string_view name) const {
    return std::any_of(_definitions.begin(), _definitions.end(), [&](const auto& entry) { return entry.first == name; });
}

}  // namespace shelvora::sqlite
