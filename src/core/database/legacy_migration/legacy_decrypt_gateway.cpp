#include "core/database/legacy_migration/legacy_decrypt_gateway.h"

#include <stdexcept>
#include <system_error>

#include <unistd.h>

#include "core/database/legacy_migration/legacy_source_readers.h"
#include "core/utils/child_process.h"
#include "core/utils/text.h"

namespace fs = std::filesystem;

namespace shelvora::legacy_migration {

namespace {

fs::path runningExecutableFolder() {
    std::error_code error;
    const auto self = fs::read_symlink("/proc/self/exe", error);
    if (error) return fs::current_path(error);
    return self.parent_path();
}

std::string jsonText(const Json& line, const char* key) {
    const auto found = line.find(key);
    if (found == line.end() || found->is_null()) return "";
    if (found->is_string()) return found->get<std::string>();
    return found->dump();
}

}  // namespace

WindowsLegacyDecryptGateway::WindowsLegacyDecryptGateway(fs::path toolPath) : _toolPath(std::move(toolPath)) {}

fs::path WindowsLegacyDecryptGateway::resolveHelper() const {
    if (!_toolPath.empty()) return fs::absolute(_toolPath).lexically_normal();
    const fs::path folder = runningExecutableFolder();
    const std::vector<fs::path> candidates{
        (folder / "legacy_migration" / kToolName).lexically_normal(),
        (folder / "assets" / "tools" / "legacy_migration" / kToolName).lexically_normal()};
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return candidates.front();
}

LegacyDecryptResult WindowsLegacyDecryptGateway::createVerifiedWorkingCopy(
    const std::function<void(const Json& line)>& onLine, const std::string& sourcePath,
    const std::string& targetPath) const {
    const fs::path tool = resolveHelper();
    std::error_code error;
    if (!fs::is_regular_file(tool, error) || ::access(tool.c_str(), X_OK) != 0) {
        throw std::runtime_error("The legacy database migration component is missing.");
    }
    ChildProcessOptions options;
    options.workingDirectory = tool.parent_path();
    Json result;
    const auto outcome =
        runChildProcess(tool, {"--migration-copy", sourcePath, targetPath}, options, [&](std::string_view raw) {
            const std::string line = trim(raw);
            if (line.size() < 2 || line.front() != '{' || line.back() != '}') return;
            Json decoded = Json::parse(line, nullptr, false);
            if (decoded.is_discarded() || !decoded.is_object()) return;
            if (onLine) onLine(decoded);
            if (decoded.contains("success")) result = std::move(decoded);
        });

    if (outcome.exitCode == 0 && result.is_object() && result["success"] == Json(true)) {
        LegacyDecryptResult answer;
        answer.outputPath = jsonText(result, "output");
        answer.sourceSha256 = jsonText(result, "source_sha256");
        if (answer.outputPath.empty() || answer.sourceSha256.size() != 64) {
            throw std::runtime_error("The migration component returned an invalid result.");
        }
        answer.sourceWasEncrypted = result.value("source_was_encrypted", Json(false)) == Json(true);
        answer.sourceSize = parseLegacyInteger(jsonText(result, "source_size")).value_or(0);
        return answer;
    }
    std::string message = result.is_object() ? trim(jsonText(result, "error")) : "";
    if (message.empty()) message = trim(decodeUtf8Lossy(outcome.standardError));
    if (message.empty()) message = "The legacy database could not be prepared safely.";
    throw std::runtime_error(message);
}

}  // namespace shelvora::legacy_migration
