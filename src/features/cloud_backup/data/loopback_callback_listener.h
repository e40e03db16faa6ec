#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace shelvora {

class CloudBackupCancellation;

// The browser's way back after a drive sign-in: a small HTTP listener on this machine (127.0.0.1
// and ::1 on the same port, since a browser may try either for "localhost"). Only a GET of
// "/oauth2/callback" carrying exactly the expected state is answered with the message; every
// other request gets 400. Each request may send a few KB and must arrive within a few seconds,
// or it is dropped.
class LoopbackCallbackListener {
public:
    static constexpr std::size_t kMaxRequestBytes = 8192;
    static constexpr std::chrono::seconds kRequestDeadline{5};

    LoopbackCallbackListener(std::string expectedState, std::string message);
    ~LoopbackCallbackListener();
    LoopbackCallbackListener(const LoopbackCallbackListener&) = delete;
    LoopbackCallbackListener& operator=(const LoopbackCallbackListener&) = delete;

    std::uint16_t port() const { return _port; }

    // The code of the first accepted callback ("" when it carried an error, no code or several),
    // or nothing when none came within the timeout. Throws "cancelled" when the cancellation fires.
    std::optional<std::string> waitForCode(std::chrono::milliseconds timeout, CloudBackupCancellation& cancellation);

    // Ends a pending wait with an empty code and closes the sockets at once.
    void close();

private:
    void run();
    void serve(int connection);
    void deliver(std::string code);

    std::string _expectedState;
    std::string _message;
    int _ipv4 = -1;
    int _ipv6 = -1;
    std::uint16_t _port = 0;
    std::atomic<bool> _stop{false};
    std::mutex _mutex;
    std::condition_variable _arrived;
    std::optional<std::string> _code;
    std::thread _thread;
};

}  // namespace shelvora
