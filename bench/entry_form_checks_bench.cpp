// The add-item form runs both required-field checks after every change: over 999 copy rows of 15
// fields they must take at most 5 ms together. Building a material type's schema (on opening, on a
// change of type, on every save and check) must take at most 1 ms.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "core/localization/app_localizations.h"
#include "features/collection_manager/domain/entry_form_schema.h"
#include "features/collection_manager/domain/entry_required_fields.h"

namespace {

using Json = nlohmann::ordered_json;
using namespace shelvora;

const CollectionMaterialTypePreset& bookType() {
    for (const auto& type : builtInCollectionMaterialTypes()) {
        if (type.key == "book") return type;
    }
    return builtInCollectionMaterialTypes().front();
}

// The book schema with 15 required copy fields and a values map of 999 filled rows, one field
// empty in every tenth row.
struct CheckFixture {
    EntrySections schema;
    Json values;

    CheckFixture() : schema(buildAddItemSections(bookType())) {
        schema.standardCopyFields.clear();
        for (int i = 0; i < 15; ++i) {
            schema.standardCopyFields.push_back(
                {{"key", "copyField" + std::to_string(i)}, {"label", "Copy field " + std::to_string(i)}, {"required", true}});
        }
        values = createBlankItemValues(bookType());
        values["copyCount"] = 999;
        Json rows = Json::array();
        for (int row = 0; row < 999; ++row) {
            Json copy = Json::object();
            for (int i = 0; i < 15; ++i) copy["copyField" + std::to_string(i)] = row % 10 == 0 && i == 3 ? "" : "A-000" + std::to_string(row);
            rows.push_back(std::move(copy));
        }
        values["copyRows"] = std::move(rows);
    }
};

void BM_RequiredFieldAndIssueLists999Rows(benchmark::State& state) {
    const CheckFixture fixture;
    const AppLocalizations& localizations = lookupAppLocalizations("en");
    for (auto _ : state) {
        auto missing = missingRequiredFields(fixture.schema, fixture.values);
        auto issues = entryRequiredIssues(fixture.schema, fixture.values, localizations);
        benchmark::DoNotOptimize(missing);
        benchmark::DoNotOptimize(issues);
    }
}
BENCHMARK(BM_RequiredFieldAndIssueLists999Rows)->Unit(benchmark::kMillisecond);

void BM_BuildEntrySchema(benchmark::State& state) {
    for (auto _ : state) {
        auto schema = buildEntrySections(bookType());
        benchmark::DoNotOptimize(schema);
    }
}
BENCHMARK(BM_BuildEntrySchema)->Unit(benchmark::kMicrosecond);

}  // namespace
