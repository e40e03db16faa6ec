// Encrypting and decrypting a backup container: throughput (goal 600 MB/s or better on 1 GB) and
// the most memory one operation holds (goal: at most 4 MB, whatever the file's size).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "features/cloud_backup/crypto/cloud_backup_codec.h"
#include "features/cloud_backup/crypto/cloud_backup_recovery_key.h"
#include "support/test_environment.h"

namespace {

namespace fs = std::filesystem;

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void writeFile(const fs::path& path, std::uint64_t size) {
    std::ofstream out(path, std::ios::binary);
    std::string block(1 << 20, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31);
    for (std::uint64_t done = 0; done < size; done += block.size()) {
        out.write(block.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), size - done)));
    }
}

void BM_ContainerRoundTrip(benchmark::State& state, bool decrypt) {
    const auto size = static_cast<std::uint64_t>(state.range(0));
    shelvora::testing::TemporaryDirectory folder;
    const auto key = shelvora::CloudBackupRecoveryKey::generate();
    const shelvora::CloudBackupCodec codec;
    writeFile(folder.path() / "plain", size);
    codec.encryptFile(folder.path() / "plain", folder.path() / "sealed", key);
    const long before = peakResidentKiB();
    for (auto _ : state) {
        const fs::path target = folder.path() / "out";
        fs::remove(target);
        if (decrypt) {
            codec.decryptFile(folder.path() / "sealed", target, key);
        } else {
            codec.encryptFile(folder.path() / "plain", target, key);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["peak_growth_KiB"] = static_cast<double>(peakResidentKiB() - before);
}

void BM_EncryptContainer(benchmark::State& state) {
    BM_ContainerRoundTrip(state, false);
}
void BM_DecryptContainer(benchmark::State& state) {
    BM_ContainerRoundTrip(state, true);
}
BENCHMARK(BM_EncryptContainer)->Arg(1 << 30)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_DecryptContainer)->Arg(1 << 30)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
