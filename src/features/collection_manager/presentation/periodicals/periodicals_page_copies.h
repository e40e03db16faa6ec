#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/utils/calendar_date.h"
#include "features/collection_manager/domain/collection_copy_deletion.h"
#include "features/collection_manager/domain/session_collection_row.h"

// The periodicals page's copy-table calls: a title's copies are read whole (500 a page, at most
// 1,000) and saved whole with the periodical summary recomputed. They run off the UI thread and
// throw the text to show.
namespace shelvora {

class CollectionItemRepository;

inline constexpr long long kPeriodicalCopyTableLimit = 1000;

// Every copy row of the title in the repository's order; none without a repository or an id.
// A title of more than 1,000 copies fails with `tooManyText` (the English text when empty).
nlohmann::ordered_json loadPeriodicalCopyRows(const std::shared_ptr<CollectionItemRepository>& repository,
                                              const SessionCollectionRow& row, const std::string& tooManyText = {});

// Saves the whole table (with the deletion when one is given) and answers the stored title.
SessionCollectionRow savePeriodicalCopyRows(const std::shared_ptr<CollectionItemRepository>& repository,
                                            const SessionCollectionRow& row, const nlohmann::ordered_json& copyRows,
                                            const nlohmann::ordered_json& copyFields, const CalendarDate& today,
                                            const CollectionCopyDeletionRequest* deletion);

// Microseconds since the epoch from the shared id counter, for the temporary copy ids of new
// rows: two rows made in one microsecond still get different ids.
std::int64_t periodicalNowMicros();

}  // namespace shelvora
