#include "core/database/legacy_migration/legacy_decrypt_gateway.h"

#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace legacy_migration;

const std::string kHash(64, 'c');

// A stand-in copy tool: a shell script that prints `output` and exits with `exitCode`.
std::filesystem::path scriptedTool(const std::filesystem::path& folder, const std::string& output, int exitCode,
                                   const std::string& error = "") {
    const auto path = folder / "tool.sh";
    std::ofstream script(path);
    script << "#!/bin/sh\ncat <<'EOF'\n" << output << "\nEOF\n";
    if (!error.empty()) script << "echo '" << error << "' >&2\n";
    script << "exit " << exitCode << "\n";
    script.close();
    ::chmod(path.c_str(), 0700);
    return path;
}

std::string failureOf(const WindowsLegacyDecryptGateway& gateway, std::vector<Json>* lines = nullptr) {
    try {
        gateway.createVerifiedWorkingCopy([&](const Json& line) { if (lines) lines->push_back(line); }, "/src.db",
                                          "/target.sqlite");
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

TEST(LegacyDecryptGateway, ASuccessfulToolAnswersItsResultAndEveryJsonLine) {
    testing::TemporaryDirectory folder;
    const std::string output = "plain text\n[1,2]\n{broken\n"
                               "{\"type\":\"progress\",\"percent\":\"40\",\"stage\":\"copy\",\"message\":\"Copying\"}\n"
                               "{\"success\":false,\"error\":\"first\"}\n"
                               "{\"success\":true,\"output\":\"/w/copy.sqlite\",\"source_sha256\":\"" + kHash +
                               "\",\"source_was_encrypted\":true,\"source_size\":\"2048\"}";
    WindowsLegacyDecryptGateway gateway(scriptedTool(folder.path(), output, 0));
    std::vector<Json> lines;
    const auto result = gateway.createVerifiedWorkingCopy([&](const Json& line) { lines.push_back(line); }, "/a.db",
                                                          "/w/copy.sqlite");
    EXPECT_EQ(result.outputPath, "/w/copy.sqlite");
    EXPECT_EQ(result.sourceSha256, kHash);
    EXPECT_TRUE(result.sourceWasEncrypted);
    EXPECT_EQ(result.sourceSize, 2048);
    EXPECT_EQ(lines.size(), 3u);  // the progress line and both result lines; the second one counts
}

TEST(LegacyDecryptGateway, FailuresNameTheBestSentence) {
    testing::TemporaryDirectory folder;
    const std::string shortHash = "{\"type\":\"progress\",\"percent\":5}\n{\"success\":true,\"output\":\"/w/c\","
                                  "\"source_sha256\":\"" + std::string(63, 'c') + "\"}";
    const std::string good = "{\"success\":true,\"output\":\"/w/c\",\"source_sha256\":\"" + kHash + "\"}";
    struct Case {
        std::string output;
        int exitCode;
        std::string error;
        std::string expected;
    };
    const std::vector<Case> cases{
        {shortHash, 0, "", "The migration component returned an invalid result."},
        {"{\"success\":true,\"source_sha256\":\"" + kHash + "\"}", 0, "", "The migration component returned an invalid result."},
        {"{\"success\":true,\"error\":\"  Tool said no  \"}", 1, "stderr text", "Tool said no"},
        {good, 1, "stderr text", "stderr text"},
        {good, 3, "", "The legacy database could not be prepared safely."},
        {"{\"success\":\"true\",\"output\":\"/w/c\",\"source_sha256\":\"" + kHash + "\"}", 0, "",
         "The legacy database could not be prepared safely."},
        {"nothing useful", 0, "", "The legacy database could not be prepared safely."},
    };
    for (const auto& test : cases) {
        WindowsLegacyDecryptGateway gateway(scriptedTool(folder.path(), test.output, test.exitCode, test.error));
        EXPECT_EQ(failureOf(gateway), test.expected) << test.output;
    }
}

TEST(LegacyDecryptGateway, AMissingToolIsAMissingComponent) {
    testing::TemporaryDirectory folder;
    WindowsLegacyDecryptGateway gateway(folder.path() / "absent");
    EXPECT_EQ(failureOf(gateway), "The legacy database migration component is missing.");
    WindowsLegacyDecryptGateway resolved;
    EXPECT_EQ(resolved.resolveHelper().filename(), WindowsLegacyDecryptGateway::kToolName);
    EXPECT_EQ(resolved.resolveHelper().parent_path().filename(), "legacy_migration");
}

TEST(LegacyDecryptGateway, ALargeNoisyToolIsDrainedOnBothPipes) {
    testing::TemporaryDirectory folder;
    const auto path = folder.path() / "noisy.sh";
    std::ofstream script(path);
    // More than a pipe holds on each stream, and one line far longer than any answer.
    script << "#!/bin/sh\ni=0\nwhile [ $i -lt 3000 ]; do echo 'stderr noise stderr noise stderr noise' >&2; "
              "echo '{\"type\":\"progress\",\"percent\":1}'; i=$((i+1)); done\n"
              "head -c 3000000 /dev/zero | tr '\\0' 'x'; echo\n"
              "echo '{\"success\":false,\"error\":\"done\"}'\nexit 1\n";
    script.close();
    ::chmod(path.c_str(), 0700);
    WindowsLegacyDecryptGateway gateway(path);
    std::vector<Json> lines;
    EXPECT_EQ(failureOf(gateway, &lines), "done");
    EXPECT_EQ(lines.size(), 3001u);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
