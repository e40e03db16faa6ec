#include "features/circulation_manager/domain/circulation_item_state.h"

#include <string>

#include <nlohmann/json.hpp>

#include "features/circulation_manager/domain/circulation_row_text.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

std::string queueRowText(const Json& row, const char* key) { return circulationRowText(row, key); }

}  // namespace

std::vector<Json> removeCirculationQueueItem(const std::vector<Json>& rows, std::string_view copyId) {
    const std::string key = toLowerAscii(trim(copyId));
    if (key.empty() || key == "null") return rows;
    std::vector<Json> kept;
    kept.reserve(rows.size());
    for (const Json& row : rows) {
        if (toLowerAscii(queueRowText(row, "copyId")) != key) kept.push_back(row);
    }
    return kept;
}

bool circulationItemHasActiveLoan(const Json& row) {
    const std::string type = toLowerAscii(queueRowText(row, "activeTransactionType"));
    if (type == "reservation") return false;
    return !queueRowText(row, "activeTransactionId").empty() || !type.empty();
}

}  // namespace shelvora
