#include "features/cloud_backup/crypto/cloud_backup_codec.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "features/cloud_backup/crypto/cloud_backup_crypto_exception.h"
#include "features/cloud_backup/crypto/cloud_backup_recovery_key.h"
#include "features/cloud_backup/crypto/container_transform.h"

namespace shelvora {
namespace {

constexpr std::chrono::milliseconds kPollInterval{50};

// The caller's side of one worker: progress and the answer arrive here; cancellation goes back.
struct Channel {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<std::uint64_t, std::uint64_t>> progress;
    std::optional<cloud_backup_codec_worker::Outcome> outcome;
    bool ended = false;
    std::atomic<bool> cancel{false};
};

std::filesystem::path runOperation(const std::filesystem::path& source, const std::filesystem::path& target,
                                   const CloudBackupRecoveryKey& key, bool decrypt,
                                   const CloudBackupCodec::CancellationTest& isCancelled,
                                   const CloudBackupCodec::ProgressCallback& onProgress) {
    if (isCancelled && isCancelled()) throw CloudBackupCryptoException("cloud_backup_cancelled");
    Channel channel;
    cloud_backup_codec_worker::Job job{std::filesystem::absolute(source), std::filesystem::absolute(target),
                                       key.exportBytes(), decrypt};
    std::thread worker([&channel, job = std::move(job)]() mutable {
        cloud_backup_codec_worker::Outcome outcome;
        try {
            outcome = cloud_backup_codec_worker::run(
                job,
                [&channel](std::uint64_t done, std::uint64_t total) {
                    std::unique_lock lock(channel.mutex);
                    channel.progress.emplace_back(done, total);
                    channel.changed.notify_all();
                    // The worker runs at most one chunk ahead of the caller: a cancel given on a
                    // progress report stops it within a chunk even when the caller is slow to wake.
                    channel.changed.wait(lock, [&channel] { return channel.progress.empty() || channel.cancel.load(); });
                },
                [&channel] { return channel.cancel.load(); });
        } catch (...) {
            job.key.wipe();
        }
        std::lock_guard lock(channel.mutex);
        if (outcome.done || !outcome.code.empty()) channel.outcome = outcome;
        channel.ended = true;
        channel.changed.notify_all();
    });

    const auto askCancel = [&] {
        bool stop = false;
        try {
            stop = isCancelled && isCancelled();
        } catch (...) {
            stop = true;
        }
        if (stop) channel.cancel = true;
    };
    std::unique_lock lock(channel.mutex);
    while (!channel.ended) {
        channel.changed.wait_for(lock, kPollInterval, [&] { return channel.ended || !channel.progress.empty(); });
        while (!channel.progress.empty()) {
            const auto [done, total] = channel.progress.front();
            channel.progress.pop_front();
            channel.changed.notify_all();
            lock.unlock();
            if (onProgress && !channel.cancel) {
                try {
                    onProgress(done, total);
                } catch (...) {
                    channel.cancel = true;
                }
            }
            askCancel();
            lock.lock();
            if (channel.cancel) channel.changed.notify_all();
        }
        if (!channel.ended) {
            lock.unlock();
            askCancel();
            lock.lock();
            if (channel.cancel) channel.changed.notify_all();
        }
    }
    lock.unlock();
    worker.join();
    if (!channel.outcome) throw CloudBackupCryptoException("cloud_backup_worker_failed");
    if (!channel.outcome->done) throw CloudBackupCryptoException(channel.outcome->code);
    return std::filesystem::absolute(target);
}

}  // namespace

namespace cloud_backup_codec_worker {

Outcome run(Job& job, const std::function<void(std::uint64_t, std::uint64_t)>& progress,
            const std::function<bool()>& isCancelled) {
    Outcome outcome;
    try {
        cloud_backup_container::transform(job.source, job.target, job.key, job.decrypt, progress, isCancelled);
        outcome.done = true;
    } catch (const CloudBackupCryptoException& error) {
        outcome.code = error.code();
    } catch (...) {
        outcome.code = "cloud_backup_io_error";
    }
    job.key.wipe();
    return outcome;
}

}  // namespace cloud_backup_codec_worker

std::filesystem::path CloudBackupCodec::encryptFile(const std::filesystem::path& source,
                                                    const std::filesystem::path& target,
                                                    const CloudBackupRecoveryKey& key,
                                                    const CancellationTest& isCancelled,
                                                    const ProgressCallback& onProgress) const {
    return runOperation(source, target, key, false, isCancelled, onProgress);
}

std::filesystem::path CloudBackupCodec::decryptFile(const std::filesystem::path& source,
                                                    const std::filesystem::path& target,
                                                    const CloudBackupRecoveryKey& key,
                                                    const CancellationTest& isCancelled,
                                                    const ProgressCallback& onProgress) const {
    return runOperation(source, target, key, true, isCancelled, onProgress);
}

}  // namespace shelvora
