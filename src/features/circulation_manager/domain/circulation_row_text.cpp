#include "features/circulation_manager/domain/circulation_row_text.h"

#include "core/models/model_value_readers.h"
#include "core/utils/text.h"

namespace shelvora {

std::string circulationRowText(const nlohmann::ordered_json& row, const char* key) {
    if (!row.is_object()) return "";
    const auto found = row.find(key);
    return found == row.end() || found->is_null() ? "" : trim(model_values::textOf(*found));
}

}  // namespace shelvora
