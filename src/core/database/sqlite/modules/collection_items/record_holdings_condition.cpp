#include "core/database/sqlite/modules/collection_items/record_holdings_condition.h"

#include <variant>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {

std::string recordHasHoldings(std::string_view recordId) {
    return "EXISTS (SELECT 1 FROM library_catalogs WHERE catalog_id = " + std::string(recordId) + ")";
}

bool dropTriggerWithout(sqlite::Connection& db, const std::string& name, std::string_view condition) {
    const auto sql = db.queryValue("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?", {name});
    if (!sql || sql->isNull()) return false;
    const auto* text = std::get_if<std::string>(&sql->storage());
    if (text == nullptr || text->find(condition) != std::string::npos) return false;
    db.execute("DROP TRIGGER IF EXISTS " + sqlite::quoteIdentifier(name));
    return true;
}

}  // namespace shelvora::collection
