#include "features/collection_manager/domain/accession_register_export.h"

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/accession_register_selection.h"
#include "features/collection_manager/domain/accession_register_texts.h"

namespace shelvora {

using Json = nlohmann::ordered_json;

Json collectSelectedAccessionRows(const AccessionRegisterPageReader& read, std::int64_t total,
                                  const AccessionRegisterSelection& selection) {
    Json rows = Json::array();
    for (std::int64_t offset = 0; offset < total; offset += kAccessionExportPageSize) {
        const AccessionRegisterPageAnswer answer = read(kAccessionExportPageSize, static_cast<int>(offset));
        if (!answer.items.is_array() || answer.items.empty()) break;
        for (const auto& row : answer.items) rows.push_back(row);
        if (static_cast<std::int64_t>(rows.size()) >= answer.total) break;
    }
    return selection.keep(rows);
}

Json accessionExportColumns(const AccessionRegisterTexts& texts) {
    const std::pair<const char*, std::string_view> columns[] = {
        {"accessionNumber", texts.columnAccession},   {"title", texts.columnTitle},
        {"libraryName", texts.columnLibrary},         {"shelfLocation", texts.columnShelfLocation},
        {"status", texts.columnStatus},               {"materialType", texts.columnMaterialType},
        {"barcode", texts.columnBarcode},             {"rfidUid", texts.columnRfid},
        {"acquisitionSource", texts.columnAcquisitionSource}, {"vendor", texts.columnVendor},
        {"price", texts.columnPrice},                 {"lastTransaction", texts.columnLastTransaction}};
    Json list = Json::array();
    for (const auto& [key, label] : columns) list.push_back(Json{{"key", key}, {"label", std::string(label)}});
    return list;
}

Json accessionExportPayload(const Json& rows, const AccessionRegisterTexts& texts) {
    return Json{{"title", std::string(texts.title)},
                {"columns", accessionExportColumns(texts)},
                {"rows", rows.is_array() ? rows : Json::array()},
                {"row_count", rows.is_array() ? rows.size() : 0},
                {"text", Json::object()},
                {"options", Json::object()}};
}

std::string accessionExportExtension(std::string_view format) {
    return format == "excel" ? std::string("xlsx") : std::string(format);
}

std::string accessionExportFileName(std::string_view format) {
    return "accession-register." + accessionExportExtension(format);
}

}  // namespace shelvora
