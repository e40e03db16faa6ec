#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace shelvora {

// The one diagnostic log. While the marker file ".support_logging_enabled" exists in the data
// folder, every line goes to the debug console and to "support.log" there, so a customer can
// switch it on, reproduce a problem and send the file; while it is off, calls cost nothing and
// write nothing. Secrets are masked and long messages cut before any line is written. Safe to
// call from any thread: appends are serialized in call order. Logging never fails its caller.
class SupportLogger {
public:
    static constexpr std::uintmax_t kRotationCapBytes = 26214400;  // 25 MiB
    // A longer message is cut to this many bytes and marked " [CUT: <size> bytes in all]".
    static constexpr std::size_t kMaxMessageBytes = 8192;
    static constexpr const char* kLogFileName = "support.log";
    static constexpr const char* kMarkerFileName = ".support_logging_enabled";

    // Once per run: file logging is on when the marker exists; then writes the session header.
    static void init();
    static void log(std::string_view message);
    static void error(std::string_view source, std::string_view text, std::string_view error,
                      std::optional<std::string_view> detail = std::nullopt,
                      std::optional<std::string_view> stackTrace = std::nullopt);
    static void action(std::string_view source, std::string_view text,
                       std::optional<std::string_view> detail = std::nullopt);
    // Switching on creates the marker and writes a session header; switching off removes the
    // marker and discards the collected log.
    static void toggleLogging();
    static bool isEnabled();
    // "support.log" in the data folder, or nothing when the folder cannot be resolved.
    static std::optional<std::filesystem::path> logFilePath();

    // The collected log while logging is on and the file exists, copied to `target` (overwritten),
    // with the file's lines appended in call order up to now. False when there is nothing to
    // export or the copy failed.
    static bool exportLogs(const std::filesystem::path& target);
    // The collected log's text while it is smaller than `maxBytes`, for a clipboard fallback.
    static std::optional<std::string> readLogText(std::uintmax_t maxBytes);

    // Back to the state of process start (tests point the data folder elsewhere between cases).
    static void resetForTesting();
};

}  // namespace shelvora
