#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class QThreadPool;

namespace shelvora {

// Numbers the requests of one screen so that only the answer to the newest one is shown (a list
// reloaded twice shows the second load, whichever finishes last). Used on the UI thread.
class RequestSequence {
public:
    RequestSequence() : _latest(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

    // Starts a request; every earlier one is superseded.
    std::uint64_t next() { return ++*_latest; }
    // Supersedes every running request without starting one.
    void invalidate() { ++*_latest; }
    bool isNewest(std::uint64_t token) const { return _latest->load() == token; }

    // Shared with the workers so that a check still works after the screen is gone.
    std::shared_ptr<const std::atomic<std::uint64_t>> counter() const { return _latest; }

private:
    std::shared_ptr<std::atomic<std::uint64_t>> _latest;
};

// Where a background call runs and which request it answers.
struct BackgroundOptions {
    // The call starts a new request of this sequence and counts only while it is the newest.
    // None: it always counts.
    RequestSequence* sequence = nullptr;
    // None: Qt's global thread pool.
    QThreadPool* pool = nullptr;
};

// The message of a failure caught on a worker as a screen may show it, in the interface's language:
// the program's own refusals through the message catalogue (English as written); engine, JSON and
// other technical texts go to the support log and come back as one plain sentence.
std::string describeFailure(const std::exception_ptr& failure);
// The same failure as the support log records it: the English sentence, whatever the screen's
// language, so a log reads the same to whoever supports the library.
std::string failureLogText(const std::exception_ptr& failure);
// The failure's own text, technical or not, for a classification that reads engine wording.
std::string failureDetail(const std::exception_ptr& failure);
// The calls of runInBackground running now, by their owner's class (and object name).
std::vector<std::string> runningBackgroundCalls();

namespace async_detail {

using Continuation = std::function<void()>;

// Runs `work` on a worker; the continuation it answers runs on the UI thread while `owner` exists
// and the request is the newest of its sequence, and is dropped otherwise.
void start(QObject* owner, std::function<Continuation()> work, const BackgroundOptions& options);

}  // namespace async_detail

// Runs a store or service call off the UI thread and hands its outcome back on the UI thread:
// `onResult` with the value (nothing for a void call), or `onError` with what the call threw.
// Neither runs once `owner` has been deleted or a newer request of `options.sequence` has started.
// `work` must not touch widgets; it runs with plain data only.
template <typename Work, typename OnResult>
void runInBackground(QObject* owner, Work work, OnResult onResult,
                     std::function<void(std::exception_ptr)> onError = {}, BackgroundOptions options = {}) {
    using Result = std::invoke_result_t<Work&>;
    auto task = [work = std::move(work), onResult = std::move(onResult),
                 onError = std::move(onError)]() mutable -> async_detail::Continuation {
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                return [onResult = std::move(onResult)]() mutable { onResult(); };
            } else {
                auto value = std::make_shared<Result>(work());
                return [onResult = std::move(onResult), value]() mutable { onResult(std::move(*value)); };
            }
        } catch (...) {
            auto failure = std::current_exception();
            if (!onError) return {};
            return [onError = std::move(onError), failure] { onError(failure); };
        }
    };
    async_detail::start(owner, std::move(task), options);
}

}  // namespace shelvora
