#include "features/cloud_backup/crypto/background_chunk_writer.h"

#include <openssl/crypto.h>

#include <exception>
#include <utility>

namespace shelvora::cloud_backup_container {

BackgroundChunkWriter::BackgroundChunkWriter(std::size_t bufferSize, std::size_t bufferCount, WriteStep write)
    : _bufferSize(bufferSize), _write(std::move(write)) {
    for (std::size_t i = 0; i < bufferCount; ++i) {
        _storage.emplace_back(new unsigned char[bufferSize]);
        _free.push_back(_storage.back().get());
    }
    _thread = std::thread([this] { run(); });
}

BackgroundChunkWriter::~BackgroundChunkWriter() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        _queue.clear();
    }
    _changed.notify_all();
    if (_thread.joinable()) _thread.join();
    for (auto& buffer : _storage) OPENSSL_cleanse(buffer.get(), _bufferSize);
}

void BackgroundChunkWriter::rethrowFailure() {
    if (_failure) std::rethrow_exception(_failure);
}

unsigned char* BackgroundChunkWriter::acquire() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return _failure || !_free.empty(); });
    rethrowFailure();
    unsigned char* buffer = _free.back();
    _free.pop_back();
    return buffer;
}

void BackgroundChunkWriter::submit(unsigned char* buffer, std::size_t size) {
    {
        std::lock_guard lock(_mutex);
        _queue.push_back({buffer, size});
    }
    _changed.notify_all();
}

void BackgroundChunkWriter::finish() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return _failure || (_queue.empty() && !_writing); });
    rethrowFailure();
}

void BackgroundChunkWriter::run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _changed.wait(lock, [this] { return _stopping || !_queue.empty(); });
        if (_stopping) return;
        const Pending next = _queue.front();
        _queue.pop_front();
        _writing = true;
        lock.unlock();
        std::exception_ptr failure;
        try {
            _write(next.buffer, next.size);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        _writing = false;
        _free.push_back(next.buffer);
        if (failure) {
            _failure = failure;
            _queue.clear();
        }
        _changed.notify_all();
        if (_failure) return;
    }
}

}  // namespace shelvora::cloud_backup_container
