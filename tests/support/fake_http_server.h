#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace shelvora::testing {

using FakeHttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct FakeHttpRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::string path;    // the target without its query
    std::string query;   // after "?", or ""
    FakeHttpHeaders headers;
    std::string body;

    std::optional<std::string> header(std::string_view name) const;
    // The decoded value of one query parameter.
    std::optional<std::string> queryValue(std::string_view name) const;
    // The query's parameter names in the order sent.
    std::vector<std::string> queryNames() const;
};

struct FakeHttpResponse {
    int status = 200;
    FakeHttpHeaders headers;
    std::string body;
    // Waits this long before answering at all.
    std::chrono::milliseconds delay{0};
    // Sends the body with chunked transfer encoding, so without a Content-Length.
    bool chunked = false;
    // Writes the body in pieces of this many bytes (0: in one piece), pausing between them.
    std::size_t pieceSize = 0;
    std::chrono::milliseconds pieceDelay{0};
    // Sends the headers and this many bytes of the body, then nothing more until the client
    // gives up (or the server stops).
    std::optional<std::size_t> stallAfterBytes;
    // Sends the headers (announcing the whole body) and this many bytes of the body, then closes
    // the connection at once, as a server that fails half-way does.
    std::optional<std::size_t> closeAfterBytes;

    static FakeHttpResponse text(int status, std::string body);
    // The body with "Content-Type: application/json".
    static FakeHttpResponse json(int status, std::string body);
    // Copies with one more setting, so a test reads as one expression.
    FakeHttpResponse withHeader(std::string name, std::string value) const;
    FakeHttpResponse delayed(std::chrono::milliseconds by) const;
    FakeHttpResponse asChunked() const;
    FakeHttpResponse inPieces(std::size_t size, std::chrono::milliseconds pause = {}) const;
    FakeHttpResponse stallingAfter(std::size_t bytes) const;
    FakeHttpResponse closingAfter(std::size_t bytes) const;
};

// A small HTTP/1.1 server on 127.0.0.1 with a port of the system's choosing, for tests of code
// that talks HTTP. It answers one connection at a time on its own thread, closes each
// connection after one answer, records every request it received, and answers 404 for routes
// without a handler. Every wait is bounded, so a client that misbehaves cannot hang a test;
// the destructor stops the server.
class FakeHttpServer {
public:
    using Handler = std::function<FakeHttpResponse(const FakeHttpRequest&)>;

    // The longest the server holds a stalled or delayed answer open.
    static constexpr std::chrono::seconds kMaxHold{10};

    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    // Ends the serving thread (after the answer it is giving, at most kMaxHold); handlers are not
    // called afterwards. The destructor does it too.
    void stop();

    std::uint16_t port() const { return _port; }
    // "http://127.0.0.1:<port>" followed by the target.
    std::string url(std::string_view target = "") const;

    void on(std::string method, std::string path, FakeHttpResponse response);
    void on(std::string method, std::string path, Handler handler);
    // Answers every request that no route above matches (instead of 404).
    void onOther(Handler handler);

    std::vector<FakeHttpRequest> requests() const;
    std::size_t requestCount() const;
    // Whether recorded requests keep their bodies (on by default); benchmarks that send a
    // gigabyte turn it off.
    void keepRequestBodies(bool keep);

private:
    void run();
    void serve(int connection);
    bool waitWhileClientStays(int connection, std::chrono::milliseconds duration);
    Handler handlerFor(const std::string& method, const std::string& path) const;

    int _listener = -1;
    std::uint16_t _port = 0;
    std::atomic<bool> _stop{false};
    mutable std::mutex _mutex;
    std::map<std::string, Handler> _handlers;
    Handler _fallback;
    std::vector<FakeHttpRequest> _requests;
    bool _keepBodies = true;
    std::thread _thread;
};

}  // namespace shelvora::testing
