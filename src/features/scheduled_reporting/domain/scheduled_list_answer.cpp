#include "features/scheduled_reporting/domain/scheduled_list_answer.h"

#include <cmath>

#include "core/domain/scheduled_reporting/scheduled_report_recurrence.h"

namespace shelvora {

ScheduledListAnswer ScheduledListAnswer::read(const nlohmann::ordered_json& answer) {
    ScheduledListAnswer page;
    if (!answer.is_object()) return page;
    if (const auto items = answer.find("items"); items != answer.end() && items->is_array()) {
        for (const auto& item : *items) page.items.push_back(scheduledMap(item));
    }
    if (const auto total = answer.find("total"); total != answer.end() && total->is_number()) {
        page.total = static_cast<long long>(std::trunc(total->get<double>()));
    }
    return page;
}

}  // namespace shelvora
