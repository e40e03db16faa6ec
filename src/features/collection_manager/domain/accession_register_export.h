#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// The accession register's export: which rows, which columns, the payload handed to the report
// export builder, and the file's extension and suggested name.
namespace shelvora {

class AccessionRegisterSelection;
struct AccessionRegisterTexts;

// Rows read per request while collecting a selection across pages.
inline constexpr int kAccessionExportPageSize = 100;

// One page of the register as a request answers it.
struct AccessionRegisterPageAnswer {
    nlohmann::ordered_json items;
    std::int64_t total = 0;
};
// Reads `limit` rows at `offset` with the page's current request (search, filters and sort).
using AccessionRegisterPageReader = std::function<AccessionRegisterPageAnswer(int limit, int offset)>;

// The selected rows of the whole register in the request's order: pages of 100 from offset 0
// while the offset is below `total`, stopping once the collected rows reach the answer's total
// or an answer has no rows; then only the selected ones are kept.
nlohmann::ordered_json collectSelectedAccessionRows(const AccessionRegisterPageReader& read, std::int64_t total,
                                                    const AccessionRegisterSelection& selection);

// The export columns as (key, label) maps, labels in the texts' language.
nlohmann::ordered_json accessionExportColumns(const AccessionRegisterTexts& texts);
// {"title", "columns", "rows", "row_count", "text": {}, "options": {}}.
nlohmann::ordered_json accessionExportPayload(const nlohmann::ordered_json& rows, const AccessionRegisterTexts& texts);

// "xlsx" for "excel", else the format itself.
std::string accessionExportExtension(std::string_view format);
// "accession-register." and the extension.
std::string accessionExportFileName(std::string_view format);

}  // namespace shelvora
