#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/database/legacy_migration/legacy_migration_models.h"

namespace shelvora::legacy_migration {

// What the copy tool answered for a verified working copy.
struct LegacyDecryptResult {
    std::string outputPath;
    std::string sourceSha256;
    bool sourceWasEncrypted = false;
    std::int64_t sourceSize = 0;
};

// Runs the copy tool that writes a readable working copy of the previous program's database (the
// source is never opened here). The tool speaks JSON lines on standard output: progress lines and
// one result line with "success". On this platform the tool is "shelvora-legacy-copy" in the
// "legacy_migration" folder beside the application.
class WindowsLegacyDecryptGateway {
public:
    static constexpr const char* kToolName = "shelvora-legacy-copy";

    // Tests and installations may name the tool; empty: the resolver below.
    WindowsLegacyDecryptGateway() = default;
    explicit WindowsLegacyDecryptGateway(std::filesystem::path toolPath);

    // Throws std::runtime_error with an English sentence on every failure.
    LegacyDecryptResult createVerifiedWorkingCopy(const std::function<void(const Json& line)>& onLine,
                                                  const std::string& sourcePath, const std::string& targetPath) const;

    // The tool to run: beside the running executable, then in the installed assets; the first
    // candidate when neither exists (so the caller reports the missing component).
    std::filesystem::path resolveHelper() const;

private:
    std::filesystem::path _toolPath;
};

}  // namespace shelvora::legacy_migration
