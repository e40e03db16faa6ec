#pragma once

#include <string_view>

namespace shelvora::collection {

// True for a copy row `cp` that only stands for a periodical issue that was expected and never
// arrived (the placeholder the periodicals workspace records). Such copies are never counted as
// holdings. The metadata is read with the JSON functions, so a remark cannot pose as the arrival
// state; unreadable metadata is an ordinary copy. Both marks contain "arrival" (LIKE ignores ASCII
// case), so most copies are settled by that cheap test before any JSON is parsed.
inline constexpr std::string_view kIsNoArrivalCopySql =
    "(CASE WHEN cp.copy_metadata_json LIKE '%arrival%' AND json_valid(cp.copy_metadata_json) THEN "
    "LOWER(COALESCE(json_extract(cp.copy_metadata_json, '$.periodicalArrivalState'), '')) = 'no_arrival' OR (LOWER(COALESCE(cp.shelf_location, '')) = 'not received' "
    "AND LOWER(COALESCE(cp.status, '')) = 'missing' AND LOWER(COALESCE(json_extract(cp.copy_metadata_json, "
    "'$.remarks'), '')) LIKE '%no arrival recorded%') ELSE 0 END)";

}  // namespace shelvora::collection
