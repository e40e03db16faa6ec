#pragma once

#include <string>
#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The schedule editor's own texts, which the shared scheduled reporting table does not hold: the
// page-layout labels by key ("paper", "orientation", "portrait", "landscape", "include_summary",
// "include_chart", "include_table", "include_filters", "include_generated_by"). A key outside that
// list comes back as given.
std::string_view scheduledReportLayoutText(AppLanguage language, std::string_view key);

// "Schedules use the organization time zone: <zone>." in the language.
std::string scheduledReportTimeZoneNote(AppLanguage language, std::string_view zone);

// The fixed captions a generated report file carries, by caption key ("other", "report_details",
// "generated_on", ... "no_filters"), in the language; an unknown key comes back as given. "total"
// and "unassigned" are report phrases and come from the report name translations instead.
std::string_view scheduledReportExportCaption(AppLanguage language, std::string_view key);

}  // namespace shelvora
