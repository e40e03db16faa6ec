// The acquisition store over one library with 100,000 documents (40,000 requests, 40,000 orders,
// 20,000 bills), 300,000 lines, 2,000 vendors and 200 budgets. Goals: a page of 100 orders with
// their vendor, budget and request names <= 60 ms; a request with 100 lines saved <= 40 ms; a
// replayed command <= 10 ms; issuing an order <= 30 ms; a receipt of 100 lines with its budget move
// and goods-receipt document <= 150 ms; the prefix search on numbers runs on a document index (the run stops
// with an error when the query plan scans the table). The repository's list call of that page (scope
// check, local scope, support-log lines, the page made of the store's map) adds <= 5 ms to the store's
// time: compare BM_AcquisitionRepositoryOrdersPage with BM_AcquisitionLocalOrdersPage, the same store
// call on the same documents kept under the local organization.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "acquisition_bench_store.h"
#include "core/config/app_config.h"
#include "core/database/sqlite/modules/acquisition_module.h"
#include "features/acquisition_manager/data/acquisition_repository.h"
#include "support/app_config_fakes.h"

namespace {

using Json = nlohmann::ordered_json;
using shelvora::sqlite::Connection;
using shelvora::bench::AcquisitionRepositoryBench;
using shelvora::bench::seedAcquisitions;

struct AcquisitionBenchStore {
    shelvora::bench::BenchStoreCopy copy{shelvora::bench::pristineBenchStore(
        "acquisition_store_v1.sqlite", [](Connection& db) { seedAcquisitions(db, "t1"); })};
    shelvora::AcquisitionModule& module() { return copy.store->acquisitions(); }
    static Json scope(Json extra = Json::object()) {
        extra["tenant_id"] = "t1";
        extra["library_id"] = "lib-1";
        return extra;
    }
};

Json requestPayload(const std::string& key) {
    Json lines = Json::array();
    for (int i = 0; i < 100; ++i) {
        lines.push_back({{"title", "Title " + std::to_string(i)}, {"isbn", "9780000000000"}, {"quantity", 2},
                         {"unit_amount_minor", 1500}});
    }
    return AcquisitionBenchStore::scope({{"title", "Large request"}, {"currency_code", "USD"},
                                         {"document_date", "2026-03-10"}, {"lines", lines},
                                         {"idempotency_key", key}});
}

void BM_AcquisitionOrdersPage(benchmark::State& state) {
    AcquisitionBenchStore bench;
    const Json query = AcquisitionBenchStore::scope({{"per_page", 100}, {"page", 3}});
    for (auto _ : state) {
        auto page = bench.module().queryAcquisitions("orders", query);
        if (page["items"].size() != 100 || page["items"][0]["vendor_name"].is_null()) {
            state.SkipWithError("the page lacks its rows or names");
            break;
        }
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_AcquisitionOrdersPage)->Unit(benchmark::kMillisecond);

void BM_AcquisitionRequestSave100Lines(benchmark::State& state) {
    AcquisitionBenchStore bench;
    int run = 0;
    for (auto _ : state) {
        auto result = bench.module().mutateAcquisition("requests", "create", std::nullopt,
                                                       requestPayload("save-" + std::to_string(++run)));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_AcquisitionRequestSave100Lines)->Unit(benchmark::kMillisecond);

void BM_AcquisitionReplayedCommand(benchmark::State& state) {
    AcquisitionBenchStore bench;
    const Json payload = requestPayload("replayed");
    bench.module().mutateAcquisition("requests", "create", std::nullopt, payload);
    for (auto _ : state) {
        auto result = bench.module().mutateAcquisition("requests", "create", std::nullopt, payload);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_AcquisitionReplayedCommand)->Unit(benchmark::kMillisecond);

// A draft order of 100 lines from a request walked through the real commands.
Json draftOrder(shelvora::AcquisitionModule& module, const std::string& key) {
    Json request = module.mutateAcquisition("requests", "create", std::nullopt, requestPayload(key))["item"];
    const std::string id = request["id"];
    for (const char* action : {"submit", "approve"}) {
        request = module.mutateAcquisition("requests", action, id,
                                           AcquisitionBenchStore::scope({{"version", request["version"]},
                                                                         {"idempotency_key", key + action}}))["item"];
    }
    return module.mutateAcquisition(
        "requests", "order", id,
        AcquisitionBenchStore::scope({{"version", request["version"]}, {"idempotency_key", key + "order"},
                                      {"vendor_id", "v-0001"}, {"budget_id", "b-001"},
                                      {"document_date", "2026-03-10"}}))["item"];
}

void allowSelfApproval(shelvora::AcquisitionModule& module) {
    module.mutateAcquisition("settings", "save", std::nullopt,
                             AcquisitionBenchStore::scope({{"version", 0}, {"budget_policy", "hard"},
                                                           {"allow_self_approval", true}, {"idempotency_key", "settings"}}));
}

void BM_AcquisitionIssueOrder(benchmark::State& state) {
    AcquisitionBenchStore bench;
    allowSelfApproval(bench.module());
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string key = "issue-" + std::to_string(++run);
        const Json order = draftOrder(bench.module(), key);
        state.ResumeTiming();
        auto issued = bench.module().mutateAcquisition(
            "orders", "issue", order["id"].get<std::string>(),
            AcquisitionBenchStore::scope({{"version", order["version"]}, {"idempotency_key", key + "issue"}}));
        benchmark::DoNotOptimize(issued);
    }
}
BENCHMARK(BM_AcquisitionIssueOrder)->Unit(benchmark::kMillisecond);

void BM_AcquisitionReceive100Lines(benchmark::State& state) {
    AcquisitionBenchStore bench;
    allowSelfApproval(bench.module());
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string key = "receive-" + std::to_string(++run);
        const Json draft = draftOrder(bench.module(), key);
        const Json order = bench.module().mutateAcquisition(
            "orders", "issue", draft["id"].get<std::string>(),
            AcquisitionBenchStore::scope({{"version", draft["version"]}, {"idempotency_key", key + "issue"}}))["item"];
        Json lines = Json::array();
        for (const auto& line : order["lines"]) lines.push_back({{"order_line_id", line["id"]}, {"accepted_quantity", 2}});
        const Json payload = AcquisitionBenchStore::scope({{"version", order["version"]},
                                                           {"idempotency_key", key + "receive"},
                                                           {"received_date", "2026-03-11"},
                                                           {"lines", lines}});
        state.ResumeTiming();
        auto receipt = bench.module().mutateAcquisition("orders", "receive", order["id"].get<std::string>(), payload);
        benchmark::DoNotOptimize(receipt);
    }
}
BENCHMARK(BM_AcquisitionReceive100Lines)->Unit(benchmark::kMillisecond);

void BM_AcquisitionNumberSearch(benchmark::State& state) {
    AcquisitionBenchStore bench;
    const auto plan = bench.copy.store->withConnection([](Connection& db) {
        std::string text;
        for (const auto& row : db.query("EXPLAIN QUERY PLAN SELECT COUNT(*) FROM acquisition_documents WHERE "
                                        "tenant_id = ? AND library_id = ? AND kind = ? AND number LIKE ? ESCAPE '!'",
                                        {"t1", "lib-1", "order", "PO-2026%"})) {
            text += row["detail"].get<std::string>() + "\n";
        }
        return text;
    });
    if (plan.find("USING INDEX") == std::string::npos && plan.find("USING COVERING INDEX") == std::string::npos) {
        state.SkipWithError(("the number search scans the table: " + plan).c_str());
        return;
    }
    const Json query = AcquisitionBenchStore::scope({{"per_page", 100}, {"search", "PO-20260101-0001"}});
    for (auto _ : state) {
        auto page = bench.module().queryAcquisitions("orders", query);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_AcquisitionNumberSearch)->Unit(benchmark::kMillisecond);

void BM_AcquisitionLocalOrdersPage(benchmark::State& state) {
    AcquisitionRepositoryBench bench;
    const Json query = AcquisitionRepositoryBench::pageQuery();
    for (auto _ : state) {
        auto page = bench.copy.store->acquisitions().queryAcquisitions("orders", query);
        if (page["items"].size() != 100) {
            state.SkipWithError("the store's page lacks its rows");
            break;
        }
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_AcquisitionLocalOrdersPage)->Unit(benchmark::kMillisecond);

void BM_AcquisitionRepositoryOrdersPage(benchmark::State& state) {
    AcquisitionRepositoryBench bench;
    auto acquisitions = bench.repository();
    for (auto _ : state) {
        auto page = acquisitions.list("orders", 3, 100, "");
        if (page.items.size() != 100) {
            state.SkipWithError("the repository's page lacks its rows");
            break;
        }
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_AcquisitionRepositoryOrdersPage)->Unit(benchmark::kMillisecond);

}  // namespace
