#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace shelvora::cloud_backup_container {

// Writes the container's chunks on a thread of its own, so the disk works while the next chunk is
// read and sealed or opened. A few buffers circulate between the two sides, which bounds the memory
// of one operation. Buffers are wiped when they are released.
class BackgroundChunkWriter {
public:
    // `write` runs on the writer thread for each submitted buffer, in submission order; it throws to
    // fail the run.
    using WriteStep = std::function<void(const unsigned char* data, std::size_t size)>;

    BackgroundChunkWriter(std::size_t bufferSize, std::size_t bufferCount, WriteStep write);
    ~BackgroundChunkWriter();
    BackgroundChunkWriter(const BackgroundChunkWriter&) = delete;
    BackgroundChunkWriter& operator=(const BackgroundChunkWriter&) = delete;

    // A free buffer of `bufferSize` bytes, waiting while all are queued. Rethrows the writer's
    // failure, if any.
    unsigned char* acquire();
    // Queues `size` bytes of a buffer from `acquire` for writing.
    void submit(unsigned char* buffer, std::size_t size);
    // Waits until every queued buffer is written and rethrows the writer's failure, if any.
    void finish();

private:
    struct Pending {
        unsigned char* buffer;
        std::size_t size;
    };

    void run();
    void rethrowFailure();

    std::size_t _bufferSize;
    WriteStep _write;
    std::vector<std::unique_ptr<unsigned char[]>> _storage;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<unsigned char*> _free;
    std::deque<Pending> _queue;
    std::exception_ptr _failure;
    bool _stopping = false;
    bool _writing = false;
    std::thread _thread;
};

}  // namespace shelvora::cloud_backup_container
