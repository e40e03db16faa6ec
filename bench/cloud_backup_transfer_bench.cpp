// Moving a 1 GB backup to and from a drive on loopback through the cloud backup provider (resumable
// 5 MiB chunks, progress, size checks), against plain HttpClient transfers of the same bytes.
// Goal: the provider takes at most twice the plain transfer.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

#include "core/api/http_client.h"
#include "features/cloud_backup/data/cloud_backup_provider.h"
#include "support/fake_clock.h"
#include "support/fake_cloud_drive.h"
#include "support/fake_http_server.h"
#include "support/memory_credential_store.h"
#include "support/test_environment.h"

namespace {

namespace fs = std::filesystem;
using namespace shelvora;

constexpr std::uint64_t kSize = 1ull << 30;
constexpr std::uint64_t kChunk = 5ull << 20;  // the provider's chunk size

std::string patternBlock(std::size_t size) {
    std::string block(size, '\0');
    for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<char>((i * 131) >> 3);
    return block;
}

void writeFile(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    const std::string block = patternBlock(1 << 20);
    for (std::uint64_t done = 0; done < kSize; done += block.size()) out.write(block.data(), block.size());
}

// One drive with a signed-in provider and a 1 GB file on disk, made once per process.
struct Transfer {
    testing::TemporaryDirectory folder;
    testing::FakeCloudDrive drive{testing::FakeCloudDrive::Kind::google};
    testing::MemoryCredentialStore store;
    testing::FakeClock clock;
    CloudBackupCancellation cancellation;
    std::unique_ptr<CloudBackupProvider> provider;
    fs::path file;

    Transfer() {
        file = folder.path() / "sealed.scbk";
        writeFile(file);
        drive.api.keepRequestBodies(false);
        drive.content.keepRequestBodies(false);
        CloudBackupProviderEnvironment environment;
        environment.store = &store;
        environment.clock = &clock;
        environment.openBrowser = drive.browser();
        environment.endpoints = drive.endpoints();
        environment.pause = [](std::chrono::seconds, CloudBackupCancellation& cancel) { cancel.check(); };
        CloudBackupOAuthConfiguration configuration;
        configuration.brokerOrigin = drive.brokerOrigin();
        provider = std::make_unique<CloudBackupProvider>(configuration, CloudBackupProviderKind::googleDrive,
                                                         "/bench/data", environment);
        provider->connect(cancellation);
        drive.joinBrowser();
    }
    static Transfer& instance() {
        static Transfer transfer;
        return transfer;
    }
};

void BM_ProviderUpload(benchmark::State& state) {
    auto& transfer = Transfer::instance();
    int round = 0;
    for (auto _ : state) {
        // A new name each round, so nothing is found already uploaded.
        const auto name = "shelvora-backup-bench-" + std::to_string(round++) + ".scbk";
        benchmark::DoNotOptimize(transfer.provider->upload(transfer.file, transfer.cancellation, name));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_ProviderUpload)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The same bytes in the same chunks, each a plain PUT on a new connection (as the fake answers).
void BM_PlainUpload(benchmark::State& state) {
    testing::FakeHttpServer server;
    server.keepRequestBodies(false);
    server.on("PUT", "/upload", testing::FakeHttpResponse::text(200, ""));
    const auto file = Transfer::instance().file;
    HttpClient client;
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary);
        HttpRequest request;
        request.method = "PUT";
        request.url = server.url("/upload");
        for (std::uint64_t done = 0; done < kSize; done += kChunk) {
            request.body.resize(std::min(kChunk, kSize - done));
            in.read(request.body.data(), static_cast<std::streamsize>(request.body.size()));
            benchmark::DoNotOptimize(client.send(request));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_PlainUpload)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ProviderDownload(benchmark::State& state) {
    auto& transfer = Transfer::instance();
    const auto object = transfer.provider->upload(transfer.file, transfer.cancellation, "shelvora-backup-bench-d.scbk");
    for (auto _ : state) {
        const auto target = transfer.folder.path() / "downloaded";
        fs::remove(target);
        transfer.provider->download(object, target, transfer.cancellation);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_ProviderDownload)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_PlainDownload(benchmark::State& state) {
    testing::FakeHttpServer server;
    std::string body;
    body.reserve(kSize);
    const std::string block = patternBlock(1 << 20);
    while (body.size() < kSize) body += block;
    server.on("GET", "/file", testing::FakeHttpResponse::text(200, std::move(body)));
    const auto target = Transfer::instance().folder.path() / "plain-downloaded";
    HttpClient client;
    for (auto _ : state) {
        fs::remove(target);
        DownloadRequest request;
        request.url = server.url("/file");
        request.destination = target;
        benchmark::DoNotOptimize(client.download(request));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_PlainDownload)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
