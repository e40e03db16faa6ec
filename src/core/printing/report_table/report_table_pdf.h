#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

// The PDF form of a report export payload (see core/reports/report_export_builder.h): the title,
// then the table on landscape A4 pages, the column labels repeated at the top of every page, in
// the bundled document fonts; right to left for Arabic.
namespace shelvora {

QByteArray reportTablePdf(const nlohmann::ordered_json& payload, bool rightToLeft);

}  // namespace shelvora
