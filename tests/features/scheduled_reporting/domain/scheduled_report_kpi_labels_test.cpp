#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/scheduled_reporting/domain/scheduled_report_kpi_labels.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// The figure keys and labels in order, "key=Label" joined by "; ".
std::string labelsOf(const Json& definition) {
    std::string out;
    const Json labels = scheduledReportKpiLabels(definition);
    for (const auto& [key, label] : labels.items()) {
        if (!out.empty()) out += "; ";
        out += key + "=" + label.get<std::string>();
    }
    return out;
}

TEST(ScheduledReportKpiLabels, TheDatasetScopeAndKeyChooseTheFigures) {
    struct Case {
        Json definition;
        const char* labels;
    };
    const std::vector<Case> cases = {
        {{{"key", "collection.by_location"}, {"dataset", "collection"}},
         "total=Total Items; available=Available; issued=Issued; attention=Lost or Damaged; "
         "missing_shelf_location=Missing Shelf Location"},
        {{{"key", "collection.by_author"}, {"dataset", "collection"}},
         "total=Total Items; available=Available; issued=Issued; attention=Lost or Damaged"},
        {{{"key", "collection.copies"}, {"dataset", "collection"}, {"scope", "copies_all"}},
         "matching=Matching Copies; titles=Unique Titles; libraries=Libraries; locations=Locations"},
        {{{"dataset", "collection"}, {"scope", "periodicals_current"}},
         "matching=Periodical Items; titles=Unique Titles; libraries=Libraries; locations=Locations"},
        {{{"key", "collection.acquisition_cost_summary"}, {"dataset", "collection_departments"}},
         "total_cost=Total Acquisition Cost; costed_copies=Copies With Cost; average_cost=Average Cost"},
        {{{"dataset", "circulation"}, {"scope", "reservations_open"}},
         "matching=Reservations; members=Members; titles=Unique Titles; libraries=Libraries"},
        {{{"dataset", "circulation"}, {"scope", "late_returns"}},
         "matching=Late Returns; members=Members; titles=Unique Titles; libraries=Libraries"},
        {{{"dataset", "circulation"}, {"scope", "holds"}},
         "matching=Matching Transactions; members=Members; titles=Unique Titles; libraries=Libraries"},
        // Without a dataset the module decides.
        {{{"module", "circulation"}},
         "issues=Issues; returns=Returns; current=Current Loans; overdue=Overdue"},
        {{{"dataset", "members"}, {"scope", "members_expired"}},
         "matching=Expired Members; member_types=Member Types; membership_plans=Membership Plans"},
        {{{"dataset", "accounts"}, {"scope", "fine_waived"}},
         "amount=Fines Waived; transactions=Transactions; parties=Parties; payment_methods=Payment Methods"},
        {{{"dataset", "accounts"}, {"scope", "gifts"}},
         "amount=Matching Amount; transactions=Transactions; parties=Parties; payment_methods=Payment Methods"},
        {{{"dataset", "account_invoices"}}, "outstanding=Outstanding; invoices=Invoices; overdue=Past Due"},
        {{{"dataset", "visitors"}}, ""},
        {Json(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definition.dump());
        EXPECT_EQ(labelsOf(c.definition), c.labels);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
