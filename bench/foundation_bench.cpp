// Costs of the helpers that run on every sign-in and every log line.
#include <benchmark/benchmark.h>

#include "core/services/security_service.h"
#include "core/utils/log_redactor.h"

namespace {

void BM_HashPassword(benchmark::State& state) {
    shelvora::SecurityService::configureKeys({[] { return std::string("bench-salt"); }, {}});
    for (auto _ : state) benchmark::DoNotOptimize(shelvora::SecurityService::hashPassword("Library#2026"));
}
BENCHMARK(BM_HashPassword)->Unit(benchmark::kMillisecond);

void BM_GenerateUuidV7(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(shelvora::SecurityService::generateUuidV7());
}
BENCHMARK(BM_GenerateUuidV7);

void BM_RedactLogLine(benchmark::State& state) {
    const std::string line =
        R"(CloudAuthService: POST /auth/login {"email":"staff@library.org","password":"secret","remember":true})";
    for (auto _ : state) benchmark::DoNotOptimize(shelvora::redactLogMessage(line));
}
BENCHMARK(BM_RedactLogLine);

}  // namespace
