#include "features/collection_manager/domain/periodical_register_export.h"

#include "core/utils/text.h"
#include "features/collection_manager/domain/periodical_register_rules.h"
#include "features/collection_manager/domain/periodical_register_texts.h"

namespace shelvora::periodical_register {

using Json = nlohmann::ordered_json;

Json exportPayload(const Json& rows, bool withAccessions, const PeriodicalRegisterTexts& texts,
                   std::string_view datePattern, std::string_view locale) {
    Json columns = Json::array();
    const auto column = [&](const char* key, std::string_view label) {
        columns.push_back(Json{{"key", key}, {"label", std::string(label)}});
    };
    column("title", texts.exportTitle);
    column("issue", texts.exportIssue);
    column("issueDate", texts.columnIssueDate);
    column("publicationDate", texts.columnPublicationDate);
    column("arrivalDate", texts.columnReceivedDate);
    column("copyCount", texts.columnCopies);
    if (withAccessions) column("accessions", texts.columnAccessions);
    column("library", texts.columnLibrary);
    column("status", texts.columnStatus);

    Json exported = Json::array();
    if (rows.is_array()) {
        for (const auto& row : rows) {
            Json line = Json::object();
            line["title"] = text(row, "title");
            line["issue"] = volumeSlashIssue(row);
            line["issueDate"] = date(row, "issueDate", datePattern, texts.notAvailable);
            line["publicationDate"] = date(row, "publicationDate", datePattern, texts.notAvailable);
            line["arrivalDate"] = date(row, "arrivalDate", datePattern, texts.notAvailable);
            line["copyCount"] = copyCount(row);
            if (withAccessions) line["accessions"] = join(accessions(row), " | ");
            line["library"] = text(row, "libraryName");
            line["status"] = std::string(statusStyle(text(row, "status"), texts).label);
            exported.push_back(std::move(line));
        }
    }
    return Json{{"title", std::string(texts.title)},
                {"columns", std::move(columns)},
                {"rows", std::move(exported)},
                {"locale", std::string(locale)},
                {"text", Json::object()},
                {"options", Json::object()}};
}

std::string builderFormat(std::string_view format) {
    return format == "xlsx" ? std::string("excel") : std::string(format);
}

std::string exportFileName(std::string_view format) { return "periodical-register." + std::string(format); }

}  // namespace shelvora::periodical_register
