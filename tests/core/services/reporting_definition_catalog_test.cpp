#include "core/services/reporting_definition_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "support/golden_json.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Catalog = ReportingDefinitionCatalog;
using Keys = std::vector<std::string>;

const ReportDefinition& stored(const std::string& key) {
    const auto& all = Catalog::definitions();
    const auto found = std::find_if(all.begin(), all.end(), [&](const auto& d) { return d.key == key; });
    if (found == all.end()) throw std::runtime_error("no definition " + key);
    return *found;
}

ReportDefinition listed(const std::string& key) {
    const std::string module = key.substr(0, key.find('.'));
    for (auto& definition : Catalog::forModule(module)) {
        if (definition.key == key) return definition;
    }
    throw std::runtime_error("not listed " + key);
}

Keys keysOf(const std::vector<ReportDefinition>& definitions) {
    Keys keys;
    for (const auto& definition : definitions) keys.push_back(definition.key);
    return keys;
}

bool isIn(const Keys& list, const std::string& key) { return std::find(list.begin(), list.end(), key) != list.end(); }

// Every definition as the catalogue holds it, reviewed once in the golden file: any change to a
// name, filter, column or chart shows up as a difference there. What forModule adds follows rules
// tested below.
TEST(ReportingDefinitionCatalog, AllDefinitionsMatchTheReviewedGoldenFile) {
    Json all = Json::array();
    for (const auto& definition : Catalog::definitions()) all.push_back(definition.toJson());
    testing::expectMatchesGolden("reporting/report_definitions.json", all);
}

TEST(ReportingDefinitionCatalog, EveryModuleHasItsCountAndEveryKeyOccursOnce) {
    const std::map<std::string, std::size_t> expected = {
        {"collection", 39}, {"circulation", 25}, {"members", 16}, {"accounts", 33},
        {"visitors", 8},    {"reading_room", 9}, {"acquisitions", 6}, {"ill", 7},
    };
    ASSERT_EQ(Catalog::definitions().size(), 143u);
    std::set<std::string> keys;
    for (const auto& definition : Catalog::definitions()) {
        EXPECT_TRUE(keys.insert(definition.key).second) << definition.key;
        EXPECT_TRUE(definition.key.starts_with(definition.module + ".")) << definition.key;
    }
    for (const auto& [module, count] : expected) {
        EXPECT_EQ(Catalog::forModule(module).size(), count) << module;
    }
    for (const char* other : {"library", "", "Collection", "collection ", "ill."}) {
        EXPECT_TRUE(Catalog::forModule(other).empty()) << other;
    }
}

// Whatever a definition names must be something the runner can bind or show: known filters, a
// chart grouped by one of its group fields, sorting and grouping over listed columns, all four
// exports, and a name key that is the key itself.
TEST(ReportingDefinitionCatalog, EveryDefinitionNamesOnlyKnownFiltersAndItsOwnColumns) {
    const Keys& known = Catalog::knownFilterKeys();
    const Keys exports = {"excel", "csv", "pdf", "word"};
    for (const auto& module : Catalog::modules()) {
        for (const auto& definition : Catalog::forModule(module)) {
            SCOPED_TRACE(definition.key);
            EXPECT_FALSE(definition.name.empty());
            EXPECT_FALSE(definition.description.empty());
            EXPECT_EQ(definition.exports, exports);
            if (definition.nameKey) EXPECT_EQ(*definition.nameKey, definition.key);
            ASSERT_FALSE(definition.filters.empty());
            EXPECT_EQ(definition.filters.front(), "library_id");
            EXPECT_TRUE(isIn(definition.filters, "date_from") && isIn(definition.filters, "date_to"));
            std::set<std::string> seen;
            for (const auto& filter : definition.filters) {
                EXPECT_TRUE(isIn(known, filter)) << filter;
                EXPECT_TRUE(seen.insert(filter).second) << "twice: " << filter;
            }
            ASSERT_FALSE(definition.defaultColumns.empty());
            if (definition.chart && !definition.chart->isEmptyRecord() && definition.chart->groupBy) {
                EXPECT_TRUE(definition.groupFields.empty() || definition.groupFields.front() == *definition.chart->groupBy)
                    << *definition.chart->groupBy;
            }
            if (definition.filterOptionValues) {
                for (const auto& [filter, values] : *definition.filterOptionValues) {
                    EXPECT_TRUE(isIn(definition.filters, filter)) << "allowed values of an unaccepted " << filter;
                }
            }
            ASSERT_TRUE(definition.columns);
            ASSERT_EQ(definition.columns->size(), definition.defaultColumns.size());
            for (std::size_t i = 0; i < definition.defaultColumns.size(); ++i) {
                EXPECT_EQ((*definition.columns)[i].key, definition.defaultColumns[i]);
            }
        }
    }
    // The overviews and their derived reports group and sort by columns the overview shows.
    for (const char* key : {"members.summary", "accounts.financial_summary", "visitors.summary",
                            "reading_room.summary"}) {
        const auto& overview = stored(key);
        for (const auto& definition : Catalog::forModule(overview.module)) {
            if (definition.dataset || definition.defaultColumns != overview.defaultColumns) continue;
            for (const auto& field : definition.groupFields) {
                EXPECT_TRUE(isIn(overview.defaultColumns, field)) << definition.key << " groups by " << field;
            }
            for (const auto& field : definition.sortFields) {
                EXPECT_TRUE(isIn(overview.defaultColumns, field)) << definition.key << " sorts by " << field;
            }
        }
    }
}

TEST(ReportingDefinitionCatalog, ModulesListTheirReportsInCatalogueOrder) {
    const Keys collection = keysOf(Catalog::forModule("collection"));
    EXPECT_EQ(Keys(collection.begin(), collection.begin() + 5),
              (Keys{"collection.summary", "collection.category_summary", "collection.category_copy_details",
                    "collection.department_summary", "collection.by_material_type"}));
    EXPECT_EQ(collection[11], "collection.statistics");
    EXPECT_EQ(collection.back(), "collection.unverified_items");

    const Keys accounts = keysOf(Catalog::forModule("accounts"));
    EXPECT_EQ(accounts[0], "accounts.financial_summary");
    EXPECT_EQ(accounts[1], "accounts.outstanding_amounts");
    EXPECT_EQ(accounts[2], "accounts.invoice_summary");
    EXPECT_EQ(accounts[13], "accounts.budget_actual_expense");
    EXPECT_EQ(accounts[14], "accounts.revenue_summary");
    EXPECT_EQ(accounts.back(), "accounts.unpaid_transactions");

    const Keys circulation = keysOf(Catalog::forModule("circulation"));
    EXPECT_EQ(circulation[0], "circulation.summary");
    EXPECT_EQ(circulation[1], "circulation.most_active_member");
    EXPECT_EQ(circulation[2], "circulation.daily");
}

TEST(ReportingDefinitionCatalog, ListedFiltersFollowTheModuleRules) {
    const struct {
        const char* key;
        Keys filters;
    } cases[] = {
        {"collection.summary",
         {"library_id", "material_type", "copy_status", "date_from", "date_to", "catalog_id", "department", "subject"}},
        {"collection.category_copy_details",
         {"library_id", "material_type", "category", "copy_status", "date_from", "date_to", "catalog_id",
          "department", "subject"}},
        // Reports over their own datasets keep their own filters.
        {"collection.category_summary",
         {"library_id", "material_type", "category", "copy_status", "date_from", "date_to"}},
        {"collection.department_summary",
         {"library_id", "department", "subject", "material_type", "copy_status", "date_from", "date_to"}},
        {"collection.title_register",
         {"library_id", "material_type", "copy_status", "date_from", "date_to", "catalog_id", "department", "subject"}},
        {"collection.catalog_by_author", {"library_id", "material_type", "date_from", "date_to"}},
        {"collection.catalogue_register", {"library_id", "material_type", "date_from", "date_to"}},
        {"circulation.summary", {"library_id", "date_from", "date_to", "status"}},
        {"circulation.current_loans", {"library_id", "date_from", "date_to", "material_type", "member_type_id", "status"}},
        {"circulation.daily", {"library_id", "date_from", "date_to", "transaction_type"}},
        {"circulation.most_active_member", {"library_id", "date_from", "date_to"}},
        {"circulation.lost_books", {"library_id", "material_type", "copy_status", "date_from", "date_to"}},
        {"circulation.reservation_summary",
         {"library_id", "date_from", "date_to", "material_type", "member_type_id", "status"}},
        {"circulation.overdue_by_member", {"library_id", "date_from", "date_to", "member_type_id"}},
    };
    for (const auto& c : cases) EXPECT_EQ(listed(c.key).filters, c.filters) << c.key;

    const auto loans = listed("circulation.current_loans");
    ASSERT_TRUE(loans.allowedValues("status"));
    EXPECT_EQ(*loans.allowedValues("status"), (Keys{"issued", "renewed"}));
    EXPECT_EQ(*listed("circulation.cancelled_reservations").allowedValues("status"), (Keys{"cancelled", "expired"}));
    EXPECT_FALSE(listed("circulation.items_issued").filterOptionValues);
    // The stored definitions are untouched by the listing.
    EXPECT_FALSE(stored("circulation.current_loans").filterOptionValues);
    EXPECT_FALSE(stored("collection.summary").columns);
}

TEST(ReportingDefinitionCatalog, TheLastPassChangesOnlyTheCirculationSummary) {
    EXPECT_EQ(stored("circulation.summary").filters, (Keys{"library_id", "date_from", "date_to", "status"}));
    // Reports derived from it copied the list that still held the transaction type.
    EXPECT_EQ(stored("circulation.items_issued").filters,
              (Keys{"library_id", "date_from", "date_to", "transaction_type", "status"}));
    EXPECT_EQ(stored("circulation.current_loans").filters,
              (Keys{"library_id", "date_from", "date_to", "transaction_type", "status"}));
}

TEST(ReportingDefinitionCatalog, PresetsAndChartsFollowTheDerivationRules) {
    const auto chartOf = [](const std::string& key) { return stored(key).chart.value_or(ReportChart{}); };

    const auto& dailyMonthly = stored("reading_room.daily_monthly");
    EXPECT_EQ(dailyMonthly.defaultDatePreset, "today");
    EXPECT_EQ(chartOf("reading_room.daily_monthly").type, "line");
    EXPECT_EQ(chartOf("reading_room.daily_monthly").dimension, "date");
    EXPECT_EQ(chartOf("reading_room.daily_monthly").dateBucket, "day");
    EXPECT_FALSE(chartOf("reading_room.daily_monthly").groupBy);
    EXPECT_EQ(chartOf("visitors.monthly").dateBucket, "month");
    EXPECT_EQ(stored("members.membership_growth").defaultDatePreset, "this_year");
    EXPECT_EQ(stored("collection.acquisitions_by_vendor").defaultDatePreset, "this_year");
    EXPECT_FALSE(stored("collection.acquisition_cost_summary").defaultDatePreset);
    EXPECT_EQ(chartOf("collection.acquisition_cost_summary").metric, "acquisition_cost_minor");
    EXPECT_EQ(chartOf("collection.acquisition_cost_summary").valueFormat, "currency_minor");
    EXPECT_EQ(chartOf("collection.by_location").metric, "count");
    EXPECT_EQ(chartOf("collection.by_location").groupBy, "location");
    EXPECT_EQ(stored("collection.recently_added_titles").defaultDatePreset, "this_month");
    EXPECT_EQ(stored("accounts.daily_collection").defaultDatePreset, "today");

    const auto& register_ = stored("collection.title_register");
    ASSERT_TRUE(register_.chart);
    EXPECT_TRUE(register_.chart->isEmptyRecord());
    EXPECT_EQ(register_.toJson()["chart"], Json::object());
    EXPECT_EQ(register_.defaultColumns.size(), 22u);
    EXPECT_FALSE(stored("collection.category_summary").toJson().contains("chart"));
}

TEST(ReportingDefinitionCatalog, AccountsDerivedReportsChartMoneyExceptTheOutstandingOnes) {
    const std::map<std::string, std::string> outstanding = {
        {"accounts.outstanding_fines", "invoice_fines"},
        {"accounts.member_dues", "invoice_member_dues"},
        {"accounts.unpaid_transactions", "invoice_outstanding"},
    };
    for (const auto& [key, scope] : outstanding) {
        const auto& definition = stored(key);
        EXPECT_EQ(definition.category, "outstanding") << key;
        EXPECT_EQ(definition.scope, scope) << key;
        EXPECT_EQ(definition.groupFields, Keys{"status"}) << key;
        EXPECT_FALSE(definition.defaultDatePreset) << key;
        EXPECT_EQ(definition.nameKey, key);
        EXPECT_EQ(definition.dataset, "account_invoices") << key;
    }
    int derived = 0;
    for (const auto& definition : Catalog::forModule("accounts")) {
        if (!definition.chart || definition.chart->isEmptyRecord()) continue;
        ++derived;
        EXPECT_EQ(definition.chart->metric, "amount_minor") << definition.key;
        EXPECT_EQ(definition.chart->valueFormat, "currency_minor") << definition.key;
    }
    EXPECT_EQ(derived, 21);  // the summary, the outstanding amounts and the nineteen derived

    const auto& lost = stored("circulation.lost_books");
    EXPECT_EQ(lost.dataset, "collection");
    EXPECT_FALSE(lost.defaultDatePreset);
    EXPECT_EQ(lost.chart->metric, "count");
    EXPECT_EQ(lost.chart->groupBy, "location");
    EXPECT_EQ(lost.defaultColumns.size(), 10u);
    EXPECT_EQ(stored("accounts.budget_actual_expense").scope, "expense_budget");
    EXPECT_EQ(stored("accounts.expense_ledger").dataset, "account_expenses");
    EXPECT_EQ(stored("accounts.donor_summary").dataset, "account_donations");
}

TEST(ReportingDefinitionCatalog, ColumnLabelsCapitalizeEachPieceOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"acquisition_cost", "Acquisition Cost"}, {"member_id", "Member Id"}, {"accession_number", "Accession Number"},
        {"title", "Title"}, {"number_of_pages", "Number Of Pages"}, {"fee_amount", "Fee Amount"},
    };
    for (const auto& [key, label] : cases) EXPECT_EQ(Catalog::columnLabel(key), label);
    const auto summary = listed("collection.summary");
    EXPECT_EQ(summary.columns->back().label, "Acquisition Cost");
    EXPECT_EQ(listed("circulation.summary").columns->front().label, "Member Id");
}

TEST(ReportingDefinitionCatalog, SanitizeFiltersKeepsOnlyAcceptedAndAllowedValues) {
    const auto loans = listed("circulation.current_loans");
    const struct {
        const char* name;
        Json filters;
        Json expected;
    } cases[] = {
        {"unknown keys dropped", {{"library_id", "lib-1"}, {"title", "x"}, {"transaction_type", "issue"}},
         {{"library_id", "lib-1"}}},
        {"allowed single value kept", {{"status", "issued"}}, {{"status", "issued"}}},
        {"disallowed single value dropped", {{"status", "returned"}}, Json::object()},
        {"list cut to allowed", {{"status", {"returned", "renewed", "lost", "issued"}}},
         {{"status", {"renewed", "issued"}}}},
        {"list emptied is dropped", {{"status", {"returned", "lost"}}, {"material_type", "book"}},
         {{"material_type", "book"}}},
        {"empty list dropped", {{"status", Json::array()}}, Json::object()},
        {"non-text single value dropped", {{"status", 1}}, Json::object()},
        {"null value for an allowed-values filter dropped", {{"status", nullptr}}, Json::object()},
        {"values of free filters untouched", {{"member_type_id", {"a", "b"}}, {"date_from", "2026-01-01"}},
         {{"member_type_id", {"a", "b"}}, {"date_from", "2026-01-01"}}},
        {"not a map", Json::array({"status"}), Json::object()},
    };
    for (const auto& c : cases) EXPECT_EQ(Catalog::sanitizeFilters(loans, c.filters), c.expected) << c.name;

    // Where "status" is not accepted, its allowed values never let it through.
    EXPECT_EQ(Catalog::sanitizeFilters(listed("circulation.items_issued"), {{"status", "issued"}}), Json::object());
    // A definition without allowed values keeps any status it accepts.
    EXPECT_EQ(Catalog::sanitizeFilters(stored("circulation.summary"), {{"status", "returned"}}),
              (Json{{"status", "returned"}}));
}

TEST(ReportingDefinitionCatalog, FilterOptionsKeepAcceptedListsAndAllowedOptions) {
    const Json options = {
        {"status",
         {{{"value", "issued"}, {"label", "Issued"}},
          {{"value", "returned"}, {"label", "Returned"}},
          {{"value", "renewed"}, {"label", "Renewed"}},
          {{"label", "No value"}}}},
        {"material_type", {{{"value", "book"}, {"label", "Book"}}}},
        {"copy_status", {{{"value", "lost"}, {"label", "Lost"}}}},
    };
    EXPECT_EQ(Catalog::filterOptions(listed("circulation.current_loans"), options),
              (Json{{"status", {{{"value", "issued"}, {"label", "Issued"}}, {{"value", "renewed"}, {"label", "Renewed"}}}},
                    {"material_type", {{{"value", "book"}, {"label", "Book"}}}}}));
    EXPECT_EQ(Catalog::filterOptions(listed("circulation.lost_books"), options),
              (Json{{"material_type", options["material_type"]}, {"copy_status", options["copy_status"]}}));
    EXPECT_EQ(Catalog::filterOptions(listed("circulation.current_loans"), Json::array()), Json::object());
}

TEST(ReportingDefinitionCatalog, DefinitionsSurviveTheWireForm) {
    for (const auto& definition : Catalog::forModule("circulation")) {
        EXPECT_EQ(ReportDefinition::fromJson(definition.toJson()), definition) << definition.key;
    }
    for (const auto& definition : Catalog::definitions()) {
        EXPECT_EQ(ReportDefinition::fromJson(definition.toJson()).toJson(), definition.toJson()) << definition.key;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
