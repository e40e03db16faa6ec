#include "core/utils/support_logger.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "core/utils/atomic_file.h"
#include "core/utils/log_redactor.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using testing::IsolatedDataFolder;

struct RedactionCase {
    std::string input;
    std::string expected;
};

void expectRedacted(const std::vector<RedactionCase>& cases) {
    for (const auto& c : cases) EXPECT_EQ(redactLogMessage(c.input), c.expected) << c.input;
}

TEST(LogRedactor, MasksSecretsAndKeepsTheRest) {
    expectRedacted({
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
    });
}

TEST(LogRedactor, MasksHeadersInAnyCaseUrlAndFormSecretsAndWholeSecretMembers) {
    expectRedacted({
        // Header names and schemes in any letter case; tokens with base64 characters.
        {"authorization: bearer abc.def", "[REDACTED]"},
        {"AUTHORIZATION:Basic dXNlcjpwYXNz\nnext line", "[REDACTED]\nnext line"},
        {"Proxy-Authorization: Basic dXNlcjpwYXNz", "Proxy-[REDACTED]"},
        {"x-api-key: k-123_ABC ok", "[REDACTED] ok"},
        {"X-API-KEY:abc", "[REDACTED]"},
        {"x-signature: ab+/12== ok", "[REDACTED] ok"},
        {"sent Bearer abc+def/ghi== ok", "sent [REDACTED] ok"},
        {"BEARER abc", "[REDACTED]"},
        // Secret pairs in URLs and form bodies; other pairs and empty values stay.
        {"GET /login?user=ana&password=hunter2&x=1", "GET /login?user=ana&[REDACTED]&x=1"},
        {"grant_type=refresh_token&refresh_token=r1%2Fx&Client_Secret=s",
         "grant_type=refresh_token&[REDACTED]&[REDACTED]"},
        {"/reset?TOKEN=abc#top", "/reset?[REDACTED]#top"},
        {"form authorization=Bearer abc.def sent", "form [REDACTED] sent"},
        {"password=hunter2 then retried", "[REDACTED] then retried"},
        {"/verify?token=&user=1", "/verify?token=&user=1"},
        {"grant_type=password&username=ana", "grant_type=password&username=ana"},
        {"passwordless sign-in", "passwordless sign-in"},
        {"POST https://sms.example/send?user=ana&pass=s3cret&apiKey=k9&to=1",
         "POST https://sms.example/send?user=ana&[REDACTED]&[REDACTED]&to=1"},
        // Secret members hold arrays, objects and nested text as a whole.
        {R"({"tokens":["a","b"],"n":1})", R"({[REDACTED],"n":1})"},
        {R"({"Secret":{"k":"v}","inner":{"x":[1,{"y":2}]}},"n":1})", R"({[REDACTED],"n":1})"},
        {R"({"apiKeys" : [ {"k":"v"} ] })", R"({[REDACTED] })"},
        {R"({"password":null})", R"({"password":null})"},
        // Stored password hashes under any name, or none.
        {R"({"hash":"bv_pwd_v1:pbkdf2_sha256:120000:ab12"})", R"({"hash":"[REDACTED]"})"},
        {"stored bv_pwd_v1:pbkdf2_sha256:120000:ab12 for ana", "stored [REDACTED] for ana"},
        // A value cut off by the end of the message is masked to that end.
        {R"(login {"password":"hunter)", "login {[REDACTED]"},
        {R"({"otp_codes":[1,2)", "{[REDACTED]"},
    });
}

TEST(LogRedactor, HandlesHugeValuesInOnePass) {
    const std::string note(1 << 20, 'x');
    EXPECT_EQ(redactLogMessage(R"({"note":")" + note + R"(","password":"p"})"),
              R"({"note":")" + note + R"(",[REDACTED]})");
    EXPECT_EQ(redactLogMessage(R"({"password":")" + note + R"("})"), "{[REDACTED]}");
    std::string quotes;
    for (int i = 0; i < 100'000; ++i) quotes += R"(\"a)";
    EXPECT_EQ(redactLogMessage(R"({"note":")" + quotes + R"("})"), R"({"note":")" + quotes + R"("})");
    const std::string token(200 * 1024, 'A');
    EXPECT_EQ(redactLogMessage("Authorization: Bearer " + token + "+/== done"), "[REDACTED] done");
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

TEST_F(SupportLoggerTest, HugeMessagesAreMaskedAndCut) {
    enableWithMarker();
    const std::string note(1 << 20, 'n');
    const std::vector<std::string> messages = {
        R"(answer {"members":[{"note":")" + note + R"("}],"token":"t"})",
        R"(login {"password":")" + note + R"("})",
        "Authorization: Bearer " + std::string(200 * 1024, 'T'),
    };
    for (const auto& message : messages) SupportLogger::log(message);
    std::vector<std::string> lines;
    std::istringstream in(logText());
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("[")) lines.push_back(line.substr(line.find("] ") + 2));
    }
    ASSERT_EQ(lines.size(), 3u);
    const auto cutMark = [&](std::size_t i) { return " [CUT: " + std::to_string(messages[i].size()) + " bytes in all]"; };
    EXPECT_EQ(lines[0], messages[0].substr(0, SupportLogger::kMaxMessageBytes) + cutMark(0));
    EXPECT_EQ(lines[1], "login {[REDACTED]" + cutMark(1));
    EXPECT_EQ(lines[2], "[REDACTED]" + cutMark(2));
}

TEST_F(SupportLoggerTest, CutNeverSplitsACharacter) {
    enableWithMarker();
    // "a" and two-byte characters, so that the cap falls inside the last one.
    std::string message = "a";
    while (message.size() <= SupportLogger::kMaxMessageBytes) message += "\xC3\xA9";
    SupportLogger::log(message);
    EXPECT_NE(logText().find("] " + message.substr(0, SupportLogger::kMaxMessageBytes - 1) + " [CUT: " +
                             std::to_string(message.size()) + " bytes in all]\n"),
              std::string::npos);
}

TEST_F(SupportLoggerTest, NothingIsWrittenOrPrintedWhileOff) {
    SupportLogger::init();
    ::testing::internal::CaptureStderr();
    SupportLogger::log(R"({"note":")" + std::string(1 << 20, 'x') + "\"}");
    SupportLogger::error("Store", "Save failed", "disk full", std::string_view("detail"), std::string_view("#0"));
    SupportLogger::action("Desk", "Issued");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fs::exists(logFile()));
}

TEST_F(SupportLoggerTest, UnwritableLogNeverFailsTheCaller) {
    enableWithMarker();
    fs::remove(logFile());
    fs::create_directories(logFile());  // a folder where the file should be
    EXPECT_NO_THROW(SupportLogger::log("still fine"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
