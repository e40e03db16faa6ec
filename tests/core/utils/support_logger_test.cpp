#include "core/utils/support_logger.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "core/utils/atomic_file.h"
#include "core/utils/log_redactor.h"
#include "support/test_environment.h"

namespace shelvora {
namespace {

namespace fs = std::filesystem;
using testing::IsolatedDataFolder;

TEST(LogRedactor, MasksSecretsAndKeepsTheRest) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {R"({"email":"a@b.org","password":"hunter2"})", R"({"email":"a@b.org",[REDACTED]})"},
        {R"({"password": ""})", R"({"password": ""})"},  // an empty value is not masked
        {R"({"access_token":"abc","refresh_token":"def"})", R"({[REDACTED],[REDACTED]})"},
        {R"({"token" : "xyz"})", R"({[REDACTED]})"},
        {R"({"Client_Secret":"s","apiKey":"k","API_KEY":"k2","otp_code":"123456"})",
         R"({[REDACTED],[REDACTED],[REDACTED],[REDACTED]})"},
        {R"({"otp":123456,"count":3})", R"({[REDACTED],"count":3})"},
        {R"({"NewPassword":"pa\"ss","name":"x"})", R"({[REDACTED],"name":"x"})"},
        {"Authorization: Bearer eyJ.abc-def_1", "[REDACTED]"},
        {"sent Bearer abc.DEF-1 to server", "sent [REDACTED] to server"},
        {"X-Signature: ab12CD", "[REDACTED]"},
        {"photo=base64:QUJD+/== end", "photo=[REDACTED] end"},
        {R"({"Authorization":"Basic dXNlcjpwYXNz"})", R"({[REDACTED]})"},
        {"plain text with no secrets", "plain text with no secrets"},
    };
    for (const auto& c : cases) EXPECT_EQ(redactLogMessage(c.input), c.expected) << c.input;
}

class SupportLoggerTest : public ::testing::Test {
protected:
    fs::path logFile() const { return _folder.dataDirectory() / "support.log"; }
    fs::path marker() const { return _folder.dataDirectory() / ".support_logging_enabled"; }
    std::string logText() const { return readWholeFile(logFile()).value_or(""); }
    void enableWithMarker() {
        fs::create_directories(_folder.dataDirectory());
        std::ofstream(marker()).flush();
        SupportLogger::init();
    }

    IsolatedDataFolder _folder;
};

TEST_F(SupportLoggerTest, WritesNothingToFileWithoutMarker) {
    SupportLogger::init();
    SupportLogger::log("hello");
    EXPECT_FALSE(SupportLogger::isEnabled());
    EXPECT_FALSE(fs::exists(logFile()));
}

TEST_F(SupportLoggerTest, MarkerSwitchesOnFileLoggingWithHeaderAndRedactedLines) {
    enableWithMarker();
    SupportLogger::log(R"(login {"email":"a@b.org","password":"secret1"})");
    const std::string text = logText();
    EXPECT_NE(text.find("\n--- NEW SESSION started at "), std::string::npos);
    EXPECT_NE(text.find(R"(login {"email":"a@b.org",[REDACTED]})"), std::string::npos);
    EXPECT_EQ(text.find("secret1"), std::string::npos);
    // "[2026-03-11T14:05:09.123] " prefix on the line.
    const auto line = text.substr(text.find("\n[", 1) + 1);
    EXPECT_EQ(line[0], '[');
    EXPECT_EQ(line[11], 'T');
    EXPECT_EQ(line[20], '.');
}

TEST_F(SupportLoggerTest, ErrorAndActionLineShapes) {
    enableWithMarker();
    SupportLogger::error("Store", "Save failed", "disk full", std::string_view("  "));
    SupportLogger::error("Store", "Load failed", "bad json", std::string_view(" row 4 "), std::string_view("#0 main"));
    SupportLogger::action("Desk", "Issued", std::string_view("copy 7"));
    const std::string text = logText();
    EXPECT_NE(text.find("] Store: ERROR Save failed | disk full\n"), std::string::npos);
    EXPECT_NE(text.find("] Store: ERROR Load failed | row 4 | bad json\n"), std::string::npos);
    EXPECT_NE(text.find("] Store: STACK Load failed | #0 main\n"), std::string::npos);
    EXPECT_NE(text.find("] Desk: ACTION Issued | copy 7\n"), std::string::npos);
}

TEST_F(SupportLoggerTest, RotatesOnlyAboveTheCap) {
    enableWithMarker();
    for (std::uintmax_t size : {SupportLogger::kRotationCapBytes, SupportLogger::kRotationCapBytes + 1}) {
        { std::ofstream(logFile(), std::ios::trunc).flush(); }
        fs::resize_file(logFile(), size);
        SupportLogger::log("next line");
        const auto after = fs::file_size(logFile());
        if (size == SupportLogger::kRotationCapBytes) {
            EXPECT_GT(after, size) << "a file of exactly the cap is not rotated";
        } else {
            const std::string text = logText();
            EXPECT_EQ(text.rfind("--- LOG ROTATED (CAP REACHED) ---\n[", 0), 0u);
            EXPECT_NE(text.find("] next line\n"), std::string::npos);
            EXPECT_LT(after, 200u);
        }
    }
}

TEST_F(SupportLoggerTest, ToggleOffDiscardsLogAndToggleOnStartsFresh) {
    enableWithMarker();
    SupportLogger::log("before");
    SupportLogger::toggleLogging();
    EXPECT_FALSE(SupportLogger::isEnabled());
    EXPECT_FALSE(fs::exists(marker()));
    EXPECT_FALSE(fs::exists(logFile()));
    SupportLogger::log("while off");
    SupportLogger::toggleLogging();
    EXPECT_TRUE(SupportLogger::isEnabled());
    EXPECT_TRUE(fs::exists(marker()));
    const std::string text = logText();
    EXPECT_EQ(text.rfind("\n--- NEW SESSION started at ", 0), 0u);
    EXPECT_EQ(text.find("before"), std::string::npos);
    EXPECT_EQ(text.find("while off"), std::string::npos);
}

TEST_F(SupportLoggerTest, ConcurrentCallersNeverInterleaveLines) {
    enableWithMarker();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) SupportLogger::log("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    for (auto& thread : threads) thread.join();
    std::istringstream lines(logText());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        if (line.find("] thread ") != std::string::npos) {
            ++count;
            EXPECT_EQ(line.find('[', 1), std::string::npos) << line;
        }
    }
    EXPECT_EQ(count, 200);
}

TEST_F(SupportLoggerTest, UnwritableLogNeverFailsTheCaller) {
    enableWithMarker();
    fs::remove(logFile());
    fs::create_directories(logFile());  // a folder where the file should be
    EXPECT_NO_THROW(SupportLogger::log("still fine"));
}

}  // namespace
}  // namespace shelvora
