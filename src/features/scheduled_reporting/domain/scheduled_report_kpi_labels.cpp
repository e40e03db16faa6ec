#include "features/scheduled_reporting/domain/scheduled_report_kpi_labels.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;
using KpiLabel = std::pair<const char*, const char*>;

std::string kpiDefinitionText(const Json& definition, const char* key) {
    if (!definition.is_object()) return "";
    const auto it = definition.find(key);
    if (it == definition.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

Json kpiLabels(std::initializer_list<KpiLabel> labels) {
    Json out = Json::object();
    for (const auto& [key, label] : labels) out[key] = label;
    return out;
}

// The label of the scope's own figure: the first listed scope that matches, else the fallback.
const char* kpiScopeLabel(std::string_view scope, std::initializer_list<KpiLabel> scopes, const char* fallback) {
    for (const auto& [name, label] : scopes) {
        if (scope == name) return label;
    }
    return fallback;
}

Json collectionKpis(std::string_view key, std::string_view scope) {
    if (!scope.empty()) {
        const char* matching = scope.starts_with("periodicals") ? "Periodical Items"
                               : scope.starts_with("copies_")   ? "Matching Copies"
                                                                : "Matching Items";
        return kpiLabels({{"matching", matching}, {"titles", "Unique Titles"}, {"libraries", "Libraries"},
                          {"locations", "Locations"}});
    }
    Json labels = kpiLabels(
        {{"total", "Total Items"}, {"available", "Available"}, {"issued", "Issued"}, {"attention", "Lost or Damaged"}});
    if (key == "collection.by_location") labels["missing_shelf_location"] = "Missing Shelf Location";
    return labels;
}

Json circulationKpis(std::string_view scope) {
    if (scope.empty()) {
        return kpiLabels({{"issues", "Issues"}, {"returns", "Returns"}, {"current", "Current Loans"},
                          {"overdue", "Overdue"}});
    }
    const char* matching = kpiScopeLabel(scope,
                                         {{"current_loans", "Current Loans"},
                                          {"overdue", "Overdue Items"},
                                          {"late_returns", "Late Returns"},
                                          {"issues", "Items Issued"},
                                          {"returns", "Items Returned"},
                                          {"renewals", "Renewals"}},
                                         scope.starts_with("reservations") ? "Reservations" : "Matching Transactions");
    return kpiLabels({{"matching", matching}, {"members", "Members"}, {"titles", "Unique Titles"},
                      {"libraries", "Libraries"}});
}

Json memberKpis(std::string_view scope) {
    if (scope.empty()) {
        return kpiLabels({{"total", "Total Members"}, {"active", "Active"}, {"inactive", "Inactive"},
                          {"expired", "Expired"}});
    }
    const char* matching = kpiScopeLabel(scope,
                                         {{"members_active", "Active Members"},
                                          {"members_inactive", "Inactive Members"},
                                          {"members_expired", "Expired Members"},
                                          {"members_outstanding_items", "Members With Outstanding Items"},
                                          {"members_outstanding_fines", "Members With Outstanding Fines"}},
                                         "Matching Members");
    return kpiLabels({{"matching", matching}, {"member_types", "Member Types"}, {"membership_plans", "Membership Plans"}});
}

Json accountKpis(std::string_view scope) {
    if (scope.empty()) {
        return kpiLabels({{"income", "Income"}, {"expense", "Expenses"}, {"transactions", "Transactions"}});
    }
    const char* amount = kpiScopeLabel(scope,
                                       {{"income", "Revenue"},
                                        {"membership_income", "Membership Revenue"},
                                        {"fine_income", "Fines Collected"},
                                        {"fine_generated", "Fines Generated"},
                                        {"fine_waived", "Fines Waived"},
                                        {"rental_income", "Rental Revenue"},
                                        {"cash_income", "Cash Collected"},
                                        {"card_income", "Card Collected"},
                                        {"online_income", "Online Payments"}},
                                       "Matching Amount");
    return kpiLabels({{"amount", amount}, {"transactions", "Transactions"}, {"parties", "Parties"},
                      {"payment_methods", "Payment Methods"}});
}

}  // namespace

Json scheduledReportKpiLabels(const Json& definition) {
    std::string dataset = kpiDefinitionText(definition, "dataset");
    if (dataset.empty()) dataset = kpiDefinitionText(definition, "module");
    const std::string scope = kpiDefinitionText(definition, "scope");
    const std::string key = kpiDefinitionText(definition, "key");

    if (key == "collection.acquisition_cost_summary") {
        return kpiLabels(
            {{"total_cost", "Total Acquisition Cost"}, {"costed_copies", "Copies With Cost"}, {"average_cost", "Average Cost"}});
    }
    if (dataset == "collection_departments") {
        return kpiLabels({{"titles", "Total Titles"}, {"volumes", "Total Copies"}, {"amount", "Total Acquisition Cost"}});
    }
    if (dataset == "collection_titles") {
        return kpiLabels({{"titles", "Titles"}, {"copies", "Copies"}, {"available", "Available"}, {"issued", "Issued"}});
    }
    if (dataset == "collection_catalogs") {
        return kpiLabels(
            {{"catalog_records", "Catalog Records"}, {"unique_titles", "Unique Titles"}, {"libraries", "Libraries"}});
    }
    if (dataset == "collection") return collectionKpis(key, scope);
    if (dataset == "circulation") return circulationKpis(scope);
    if (dataset == "member_renewals") return kpiLabels({{"renewals", "Renewals"}, {"members", "Members Renewed"}});
    if (dataset == "members") return memberKpis(scope);
    if (dataset == "account_invoices") {
        return kpiLabels({{"outstanding", "Outstanding"}, {"invoices", "Invoices"}, {"overdue", "Past Due"}});
    }
    if (dataset == "accounts") return accountKpis(scope);
    return Json::object();
}

}  // namespace shelvora
