#include "core/utils/support_logger.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>

#include "core/config/paths.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/iso_time.h"
#include "core/utils/log_redactor.h"
#include "core/utils/private_files.h"
#include "core/utils/text.h"

namespace shelvora {
namespace fs = std::filesystem;
namespace {

struct LoggerState {
    std::mutex mutex;  // one writer at a time, in call order
    bool enabled = false;
    bool headerWritten = false;
    bool initialised = false;
    std::optional<fs::path> dataFolder;  // resolved once and kept
};

LoggerState& state() {
    static LoggerState instance;
    return instance;
}

// Caller holds the mutex.
fs::path dataFolder(LoggerState& s) {
    if (!s.dataFolder) s.dataFolder = PathHelper::getDataDirectory();
    return *s.dataFolder;
}

// The log holds names and actions of staff and members: owner-only, like every personal-data file.
void appendText(const fs::path& file, const std::string& text, bool truncate) {
    appendToOwnerOnlyFile(file, text, truncate);
}

// Caller holds the mutex.
void writeSessionHeader(LoggerState& s) {
    try {
        appendText(dataFolder(s) / SupportLogger::kLogFileName,
                   "\n--- NEW SESSION started at " +
                       formatLocalSessionTime(systemClockInstance().now()) + " ---\n",
                   false);
        s.headerWritten = true;
    } catch (const std::exception& error) {
        debugPrint(std::string("SupportLogger: Failed to write session header: ") + error.what());
    }
}

// Caller holds the mutex.
void appendLine(LoggerState& s, const std::string& line) {
    try {
        const fs::path file = dataFolder(s) / SupportLogger::kLogFileName;
        std::error_code ec;
        const auto size = fs::file_size(file, ec);
        if (!ec && size > SupportLogger::kRotationCapBytes) {
            appendText(file, "--- LOG ROTATED (CAP REACHED) ---\n", true);
        }
        appendText(file, line + "\n", false);
    } catch (const std::exception& error) {
        debugPrint(std::string("SupportLogger: Failed to write to file: ") + error.what());
    }
}

// The message as written: cut at the cap on a character boundary, masked, and marked when cut.
// Cutting first keeps a huge message as cheap as a short one; a secret cut off at the end is
// still masked up to the cut.
std::string lineMessage(std::string_view message) {
    if (message.size() <= SupportLogger::kMaxMessageBytes) return redactLogMessage(message);
    // Back to the start of a UTF-8 character (at most three continuation bytes).
    std::size_t cut = SupportLogger::kMaxMessageBytes;
    while (cut + 3 > SupportLogger::kMaxMessageBytes && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return redactLogMessage(message.substr(0, cut)) + " [CUT: " + std::to_string(message.size()) +
           " bytes in all]";
}

std::string withDetail(std::string text, std::optional<std::string_view> detail) {
    if (detail && !isBlank(*detail)) {
        text += " | ";
        text += trim(*detail);
    }
    return text;
}

}  // namespace

void SupportLogger::init() {
    LoggerState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.initialised) return;
    s.initialised = true;
    try {
        s.enabled = fs::exists(dataFolder(s) / kMarkerFileName);
    } catch (const std::exception& error) {
        debugPrint(std::string("SupportLogger: Failed to read logging state: ") + error.what());
        s.enabled = false;
    }
    if (s.enabled && !s.headerWritten) writeSessionHeader(s);
}

void SupportLogger::log(std::string_view message) {
    // While logging is off nothing is formatted or scanned at all.
    if (!isEnabled()) return;
    // The line carries the time of the call and is redacted before it goes anywhere.
    const std::string line =
        "[" + formatLocalIsoTime(systemClockInstance().now()) + "] " + lineMessage(message);
    debugPrint(line);
    LoggerState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.enabled) appendLine(s, line);
}

void SupportLogger::error(std::string_view source, std::string_view text, std::string_view error,
                          std::optional<std::string_view> detail,
                          std::optional<std::string_view> stackTrace) {
    if (!isEnabled()) return;
    std::string message = withDetail(std::string(source) + ": ERROR " + std::string(text), detail);
    message += " | ";
    message += error;
    log(message);
    if (stackTrace && isEnabled()) {
        log(std::string(source) + ": STACK " + std::string(text) + " | " + std::string(*stackTrace));
    }
}

void SupportLogger::action(std::string_view source, std::string_view text,
                           std::optional<std::string_view> detail) {
    if (!isEnabled()) return;
    log(withDetail(std::string(source) + ": ACTION " + std::string(text), detail));
}

void SupportLogger::toggleLogging() {
    LoggerState& s = state();
    std::lock_guard lock(s.mutex);
    try {
        const fs::path folder = dataFolder(s);
        const fs::path marker = folder / kMarkerFileName;
        const fs::path logFile = folder / kLogFileName;
        if (!s.enabled && !fs::exists(marker)) {
            PathHelper::ensureDirectory(folder);
            appendText(marker, "", true);
            s.enabled = true;
            writeSessionHeader(s);
            return;
        }
        fs::remove(marker);
        fs::remove(logFile);
        s.enabled = false;
        s.headerWritten = false;
    } catch (const std::exception& error) {
        debugPrint(std::string("SupportLogger: Failed to toggle logging: ") + error.what());
    }
}

bool SupportLogger::isEnabled() {
    LoggerState& s = state();
    std::lock_guard lock(s.mutex);
    return s.enabled;
}

std::optional<fs::path> SupportLogger::logFilePath() {
    LoggerState& s = state();
    std::lock_guard lock(s.mutex);
    try {
        return dataFolder(s) / kLogFileName;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool SupportLogger::exportLogs(const fs::path& target) {
    LoggerState& s = state();
    std::lock_guard lock(s.mutex);
    try {
        const fs::path logFile = dataFolder(s) / kLogFileName;
        if (!s.enabled || !fs::exists(logFile)) return false;
        fs::copy_file(logFile, target, fs::copy_options::overwrite_existing);
        return true;
    } catch (const std::exception& error) {
        debugPrint(std::string("SupportLogger: Failed to export logs: ") + error.what());
        return false;
    }
}

std::optional<std::string> SupportLogger::readLogText(std::uintmax_t maxBytes) {
    LoggerState& s = state();
    std::lock_guard lock(s.mutex);
    try {
        const fs::path logFile = dataFolder(s) / kLogFileName;
        if (!fs::exists(logFile) || fs::file_size(logFile) >= maxBytes) return std::nullopt;
        std::ifstream in(logFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void SupportLogger::resetForTesting() {
    LoggerState& s = state();
    std::lock_guard lock(s.mutex);
    s.enabled = false;
    s.headerWritten = false;
    s.initialised = false;
    s.dataFolder.reset();
}

}  // namespace shelvora
