#include "core/widgets/async_task.h"

#include "core/services/caller_failure_text.h"
#include "core/widgets/localization_scope.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <mutex>
#include <set>

namespace shelvora {

std::string describeFailure(const std::exception_ptr& failure) {
    if (!failure) return "unknown error";
    return localizedFailureText(appLanguageFromCode(LocalizationScope::currentLanguage()), failure, "Screen");
}

std::string failureLogText(const std::exception_ptr& failure) {
    if (!failure) return "unknown error";
    return callerFailureText(failure, "Screen");
}

std::string failureDetail(const std::exception_ptr& failure) {
    if (!failure) return "unknown error";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown error";
    }
}

namespace async_detail {

namespace {

// Service calls can wait seconds on the network or the disk, and Qt's raster painting splits its
// image work over this same global pool and waits for it on the UI thread. With only one thread
// per core, two slow calls on a two-core machine would leave no thread for painting and the
// window would freeze until a call returned; a few spare threads keep drawing going.
constexpr int kGlobalPoolMinimumThreads = 8;

QThreadPool* poolFor(const BackgroundOptions& options) {
    if (options.pool) return options.pool;
    QThreadPool* global = QThreadPool::globalInstance();
    static std::once_flag widened;
    std::call_once(widened, [global] {
        global->setMaxThreadCount(std::max(global->maxThreadCount(), kGlobalPoolMinimumThreads));
    });
    return global;
}

// What each running call works for (its owner's class and name), for a shutdown or a test that
// waited too long and must say what still runs.
struct RunningWork {
    std::mutex mutex;
    std::multiset<std::string> names;
};

RunningWork& runningWork() {
    static auto* kept = new RunningWork();  // never destroyed: calls may end during exit
    return *kept;
}

std::string workName(const QObject* owner) {
    if (!owner) return "background call";
    std::string name = owner->metaObject()->className();
    if (!owner->objectName().isEmpty()) name += " \"" + owner->objectName().toStdString() + "\"";
    return name;
}

class RunningWorkEntry {
public:
    explicit RunningWorkEntry(const std::string& name) {
        std::lock_guard lock(runningWork().mutex);
        _at = runningWork().names.insert(name);
    }
    ~RunningWorkEntry() {
        std::lock_guard lock(runningWork().mutex);
        runningWork().names.erase(_at);
    }

private:
    std::multiset<std::string>::iterator _at;
};

}  // namespace

void start(QObject* owner, std::function<Continuation()> work, const BackgroundOptions& options) {
    QPointer<QObject> guard(owner);
    std::shared_ptr<const std::atomic<std::uint64_t>> counter;
    std::uint64_t token = 0;
    if (options.sequence) {
        token = options.sequence->next();
        counter = options.sequence->counter();
    }
    QThreadPool* pool = poolFor(options);
    pool->start([guard, counter, token, name = workName(owner), work = std::move(work)]() mutable {
        Continuation continuation;
        {
            const RunningWorkEntry running(name);
            continuation = work();
        }
        QCoreApplication* application = QCoreApplication::instance();
        if (!continuation || !application) return;
        // The application object lives on the UI thread; the owner itself may be gone by the time
        // this is posted, so it is only looked at there.
        QMetaObject::invokeMethod(
            application,
            [guard, counter, token, continuation = std::move(continuation)]() mutable {
                if (!guard) return;
                if (counter && counter->load() != token) return;
                continuation();
            },
            Qt::QueuedConnection);
    });
}

}  // namespace async_detail

std::vector<std::string> runningBackgroundCalls() {
    std::lock_guard lock(async_detail::runningWork().mutex);
    return {async_detail::runningWork().names.begin(), async_detail::runningWork().names.end()};
}

}  // namespace shelvora
