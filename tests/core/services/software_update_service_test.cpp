#include "core/services/software_update_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>

#include "core/errors/errors.h"
#include "core/utils/atomic_file.h"
#include "core/utils/support_logger.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using testing::FakeHttpRequest;
using testing::FakeHttpResponse;
using testing::FakeHttpServer;

class MemoryPreferences final : public PreferencesStore {
public:
    std::optional<json> get(const std::string& key) override {
        const auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void set(const std::string& key, const json& value) override { values[key] = value; }
    void remove(const std::string& key) override { values.erase(key); }

    std::map<std::string, json> values;
};

class RecordingLauncher final : public UpdateInstallerLauncher {
public:
    void launchDetached(const fs::path& installer, const std::vector<std::string>& arguments) override {
        launches.emplace_back(installer, arguments);
    }
    std::vector<std::pair<fs::path, std::vector<std::string>>> launches;
};

// Stand-in installer content: 'a' to 'z' repeated.
std::string installerBytes(std::size_t count = 1000) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += static_cast<char>('a' + i % 26);
    return out;
}

class SoftwareUpdateServiceTest : public ::testing::Test {
protected:
    SoftwareUpdateServiceTest() {
        fs::create_directories(_data.dataDirectory());
        std::ofstream(_data.dataDirectory() / SupportLogger::kMarkerFileName).flush();
        SupportLogger::init();
    }

    std::unique_ptr<SoftwareUpdateService> makeService(std::chrono::milliseconds checkTimeout = 5s) {
        SoftwareUpdateOptions options;
        options.releaseServiceUrl = _server.url("/");
        options.appVersion = "26.0.1";
        options.appBuildNumber = "41";
        options.updatesDirectory = updatesDirectory();
        options.checkTimeout = checkTimeout;
        options.downloadStallTimeout = 300ms;
        options.downloadTimeout = 20s;
        return std::make_unique<SoftwareUpdateService>(_preferences, options, _launcher, &_clock);
    }

    fs::path updatesDirectory() const { return _data.root() / "tmp" / "shelvora-updates"; }
    std::string logText() const {
        return readWholeFile(_data.dataDirectory() / SupportLogger::kLogFileName).value_or("");
    }
    std::vector<fs::path> updateFiles() const {
        std::vector<fs::path> files;
        if (!fs::exists(updatesDirectory())) return files;
        for (const auto& entry : fs::directory_iterator(updatesDirectory())) files.push_back(entry.path().filename());
        return files;
    }
    void answerCheck(FakeHttpResponse response) {
        _server.on("GET", SoftwareUpdateService::kCheckPath, std::move(response));
    }
    void answerCheck(const json& body) { answerCheck(FakeHttpResponse::text(200, body.dump())); }

    SoftwareReleaseInfo release(std::string url, std::optional<std::string> sha256) {
        SoftwareReleaseInfo info;
        info.updateAvailable = true;
        info.latestVersion = "27.1.0";
        info.downloadUrl = std::move(url);
        info.sha256 = std::move(sha256);
        return info;
    }

    // Runs install and keeps every progress fraction.
    void install(SoftwareUpdateService& service, const SoftwareReleaseInfo& info) {
        service.install(info, [this](double fraction) { _progress.push_back(fraction); });
    }

    testing::IsolatedDataFolder _data;
    MemoryPreferences _preferences;
    testing::FakeClock _clock;
    std::shared_ptr<RecordingLauncher> _launcher = std::make_shared<RecordingLauncher>();
    FakeHttpServer _server;
    std::vector<double> _progress;
};

TEST_F(SoftwareUpdateServiceTest, CheckSendsTheInstallationAndKeepsOneInstallationId) {
    answerCheck(json{{"current_version", "26.0.1"}, {"update_available", false}});
    auto service = makeService();

    const SoftwareReleaseInfo first = service->check();
    EXPECT_FALSE(first.updateAvailable);
    EXPECT_FALSE(SoftwareUpdateService::shouldShowNotice(first));
    _clock.advance(1h);
    service->check();

    const auto requests = _server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/v1/software-releases/check");
    EXPECT_EQ(requests[0].queryNames(), (std::vector<std::string>{"product", "platform", "distribution", "channel",
                                                                 "version", "build", "installation_id"}));
    EXPECT_EQ(requests[0].queryValue("product"), "shelvora-client");
    EXPECT_EQ(requests[0].queryValue("platform"), "windows");
    EXPECT_EQ(requests[0].queryValue("distribution"), "direct");
    EXPECT_EQ(requests[0].queryValue("channel"), "stable");
    EXPECT_EQ(requests[0].queryValue("version"), "26.0.1");
    EXPECT_EQ(requests[0].queryValue("build"), "41");

    // Created once from the clock's microseconds and a random number, then reused.
    const auto id = _preferences.getString(SoftwareUpdateService::kInstallationIdKey);
    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(std::regex_match(*id, std::regex("1767225600000000-[0-9]{1,10}"))) << *id;
    EXPECT_LE(std::stoull(id->substr(id->find('-') + 1)), 4294967295ull);
    EXPECT_EQ(requests[0].queryValue("installation_id"), id);
    EXPECT_EQ(requests[1].queryValue("installation_id"), id);
    EXPECT_EQ(_preferences.getString(SoftwareUpdateService::kLastCheckedAtKey), "2026-01-01T01:00:00.000Z");

    const std::string log = logText();
    EXPECT_NE(log.find("SoftwareUpdateService: ACTION checkForUpdates"), std::string::npos);
    EXPECT_NE(log.find("SoftwareUpdateService: ACTION upToDate"), std::string::npos);
}

TEST_F(SoftwareUpdateServiceTest, CheckReadsTheAnswerByTheFieldRules) {
    struct Case {
        std::string name;
        json body;
        std::function<void(const SoftwareReleaseInfo&)> expect;
    };
    const std::vector<Case> cases = {
        {"minimal answer", json::object(),
         [](const SoftwareReleaseInfo& r) {
             EXPECT_EQ(r.currentVersion, "");
             EXPECT_FALSE(r.updateAvailable);
             EXPECT_EQ(r.status, "optional");
             EXPECT_FALSE(r.requiredUpdate());
             EXPECT_FALSE(r.latestVersion || r.buildNumber || r.downloadUrl || r.storeUrl || r.sha256 ||
                          r.downloadSize);
             EXPECT_TRUE(r.pendingReleases.empty());
         }},
        {"full answer",
         json{{"current_version", "26.0.1"},
              {"update_available", true},
              {"latest_version", "27.1.0"},
              {"build_number", 52},
              {"status", "required"},
              {"release_notes", "Faster search."},
              {"pending_releases",
               json::array({json{{"version", "27.0.0"}, {"release_notes", "A"}, {"build_number", 50}}, 7,
                            json{{"version", "27.1.0"}}, "text"})},
              {"download_url", "https://cdn.example.org/setup.exe"},
              {"store_url", "https://store.example.org"},
              {"sha256", "ABC"},
              {"download_size", 123456},
              {"checked_at", "2026-01-01T00:00:00Z"}},
         [](const SoftwareReleaseInfo& r) {
             EXPECT_TRUE(r.updateAvailable);
             EXPECT_TRUE(SoftwareUpdateService::shouldShowNotice(r));
             EXPECT_TRUE(r.requiredUpdate());
             EXPECT_EQ(r.latestVersion, "27.1.0");
             EXPECT_EQ(r.buildNumber, 52);
             EXPECT_EQ(r.releaseNotes, "Faster search.");
             EXPECT_EQ(r.pendingReleases, (std::vector<SoftwareReleaseNote>{{"27.0.0", "A"}, {"27.1.0", ""}}));
             EXPECT_EQ(r.downloadUrl, "https://cdn.example.org/setup.exe");
             EXPECT_EQ(r.storeUrl, "https://store.example.org");
             EXPECT_EQ(r.sha256, "ABC");
             EXPECT_EQ(r.downloadSize, 123456);
         }},
        {"update_available as text counts as false", json{{"update_available", "true"}},
         [](const SoftwareReleaseInfo& r) { EXPECT_FALSE(r.updateAvailable); }},
        {"other status is not required", json{{"status", "Required"}},
         [](const SoftwareReleaseInfo& r) { EXPECT_FALSE(r.requiredUpdate()); }},
        {"numbers cut off, values as text, null as absent",
         json{{"build_number", 41.9},
              {"download_size", -3.7},
              {"latest_version", 27},
              {"current_version", 26.5},
              {"status", nullptr},
              {"sha256", nullptr},
              {"pending_releases", nullptr}},
         [](const SoftwareReleaseInfo& r) {
             EXPECT_EQ(r.buildNumber, 41);
             EXPECT_EQ(r.downloadSize, -3);
             EXPECT_EQ(r.latestVersion, "27");
             EXPECT_EQ(r.currentVersion, "26.5");
             EXPECT_EQ(r.status, "optional");
             EXPECT_FALSE(r.sha256.has_value());
             EXPECT_TRUE(r.pendingReleases.empty());
         }},
    };
    auto service = makeService();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerCheck(c.body);
        const SoftwareReleaseInfo info = service->check();
        c.expect(info);
        EXPECT_EQ(SoftwareReleaseInfo::fromJson(json::parse(info.toJson().dump())), info);
    }
}

TEST_F(SoftwareUpdateServiceTest, CheckFailuresAreLoggedAndPassedOn) {
    struct Case {
        std::string name;
        FakeHttpResponse response;
        std::string message;  // empty: any message of a format failure
    };
    const std::vector<Case> cases = {
        {"status 503", FakeHttpResponse::text(503, "{}"), "Update service returned 503."},
        {"not JSON", FakeHttpResponse::text(200, "<html>"), ""},
        {"not an object", FakeHttpResponse::text(200, "[1,2]"), ""},
        {"build_number as text", FakeHttpResponse::text(200, R"({"build_number":"41"})"), ""},
        {"download_size as text", FakeHttpResponse::text(200, R"({"download_size":"1 MB"})"), ""},
        {"pending_releases as object", FakeHttpResponse::text(200, R"({"pending_releases":{}})"), ""},
        {"pending build_number as text",
         FakeHttpResponse::text(200, R"({"pending_releases":[{"version":"1","build_number":"x"}]})"), ""},
    };
    auto service = makeService();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerCheck(c.response);
        try {
            service->check();
            ADD_FAILURE() << "check succeeded";
        } catch (const HttpStatusError& error) {
            EXPECT_EQ(error.status(), 503);
            EXPECT_EQ(std::string(error.what()), c.message);
            EXPECT_NE(logText().find("SoftwareUpdateService: ERROR checkForUpdates | " + c.message), std::string::npos);
        } catch (const FormatError& error) {
            EXPECT_TRUE(c.message.empty()) << error.what();
            EXPECT_NE(logText().find(std::string("SoftwareUpdateService: ERROR checkForUpdates | ") + error.what()),
                      std::string::npos);
        }
    }
    EXPECT_FALSE(_preferences.get(SoftwareUpdateService::kLastCheckedAtKey).has_value());
    EXPECT_EQ(logText().find("ACTION upToDate"), std::string::npos);
}

TEST_F(SoftwareUpdateServiceTest, CheckTimesOut) {
    answerCheck(FakeHttpResponse::text(200, "{}").delayed(3s));
    auto service = makeService(200ms);
    try {
        service->check();
        FAIL() << "check succeeded";
    } catch (const HttpTransportError& error) {
        EXPECT_EQ(error.kind(), HttpErrorKind::Timeout);
    }
    EXPECT_NE(logText().find("SoftwareUpdateService: ERROR checkForUpdates"), std::string::npos);
}

TEST_F(SoftwareUpdateServiceTest, RemindLaterForgetsTheDismissal) {
    _preferences.set(SoftwareUpdateService::kDismissedVersionKey, "27.0.0");
    _preferences.set(SoftwareUpdateService::kDismissedAtKey, "2026-01-01T00:00:00.000Z");
    _preferences.set("other", 1);
    makeService()->remindLater();
    EXPECT_EQ(_preferences.values, (std::map<std::string, json>{{"other", 1}}));
    EXPECT_NE(logText().find("SoftwareUpdateService: ACTION remindLater"), std::string::npos);
}

TEST_F(SoftwareUpdateServiceTest, InstallDownloadsVerifiesAndStartsTheInstaller) {
    const std::string body = installerBytes();
    _server.on("GET", "/setup.exe", FakeHttpResponse::text(200, body));
    auto service = makeService();
    writeFileAtomically(_data.root() / "reference", body);
    const std::string digest = SoftwareUpdateService::fileSha256(_data.root() / "reference");

    // The announced digest in upper case with blanks around it still matches.
    std::string announced = digest;
    for (char& c : announced) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    install(*service, release(_server.url("/setup.exe"), "  " + announced + "\t"));

    // One chunk of the full known length: 0, the largest fraction short of done, then done.
    EXPECT_EQ(_progress, (std::vector<double>{0.0, 0.999999, 1.0}));
    const fs::path installer = updatesDirectory() / "Shelvora-Update-27.1.0.exe";
    EXPECT_EQ(readWholeFile(installer), body);
    ASSERT_EQ(_launcher->launches.size(), 1u);
    EXPECT_EQ(_launcher->launches[0].first, installer);
    EXPECT_EQ(_launcher->launches[0].second,
              SoftwareUpdateService::windowsInstallerArguments((updatesDirectory() / "install-27.1.0.log").string()));
    const std::string log = logText();
    const auto download = log.find("ACTION downloadUpdate");
    const auto launch = log.find("ACTION launchVerifiedUpdate");
    ASSERT_NE(download, std::string::npos);
    ASSERT_NE(launch, std::string::npos);
    EXPECT_LT(download, launch);
}

TEST_F(SoftwareUpdateServiceTest, ProgressReachesOneOnlyWhenTheFileIsWritten) {
    const std::string body = installerBytes(4000);
    _server.on("GET", "/chunked", FakeHttpResponse::text(200, body).asChunked().inPieces(1000, 20ms));
    _server.on("GET", "/sized", FakeHttpResponse::text(200, body).inPieces(1000, 20ms));
    writeFileAtomically(_data.root() / "reference", body);
    const std::string digest = SoftwareUpdateService::fileSha256(_data.root() / "reference");
    auto service = makeService();

    // No length and no announced size: nothing until the file is written.
    install(*service, release(_server.url("/chunked"), digest));
    EXPECT_EQ(_progress, std::vector<double>{1.0});

    struct Case {
        std::string target;
        std::optional<std::int64_t> downloadSize;
    };
    // The response's length, else the announced size, even when more bytes arrive than announced.
    for (const auto& c : std::vector<Case>{{"/sized", 999999}, {"/chunked", 4000}, {"/chunked", 1500}}) {
        SCOPED_TRACE(c.target + " " + std::to_string(*c.downloadSize));
        _progress.clear();
        auto info = release(_server.url(c.target), digest);
        info.downloadSize = c.downloadSize;
        install(*service, info);
        ASSERT_GE(_progress.size(), 3u);
        EXPECT_EQ(_progress.front(), 0.0);
        EXPECT_EQ(_progress.back(), 1.0);
        EXPECT_EQ(_progress[_progress.size() - 2], 0.999999);
        for (std::size_t i = 1; i + 1 < _progress.size(); ++i) {
            EXPECT_GE(_progress[i], _progress[i - 1]);
            EXPECT_LE(_progress[i], 0.999999);
        }
    }
}

TEST_F(SoftwareUpdateServiceTest, AnUnverifiedDownloadLeavesNoInstaller) {
    _server.on("GET", "/setup.exe", FakeHttpResponse::text(200, installerBytes()));
    auto service = makeService();
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {std::string(64, '0'), SoftwareUpdateService::kVerificationFailed},
        {"not-a-digest", SoftwareUpdateService::kVerificationFailed},
        {std::nullopt, SoftwareUpdateService::kChecksumMissing},
        {"   ", SoftwareUpdateService::kChecksumMissing},
    };
    for (const auto& [sha256, message] : cases) {
        SCOPED_TRACE(sha256.value_or("(none)"));
        try {
            install(*service, release(_server.url("/setup.exe"), sha256));
            ADD_FAILURE() << "install succeeded";
        } catch (const FormatError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
        EXPECT_TRUE(updateFiles().empty());
    }
    EXPECT_TRUE(_launcher->launches.empty());
}

TEST_F(SoftwareUpdateServiceTest, OnlyASecureDownloadAddressIsRequested) {
    auto service = makeService();
    const std::vector<std::optional<std::string>> urls = {
        std::nullopt, "", "http://updates.example.org/setup.exe", "ftp://updates.example.org/setup.exe",
        "not an address", "//updates.example.org/setup.exe"};
    for (const auto& url : urls) {
        SCOPED_TRACE(url.value_or("(none)"));
        auto info = release("", std::string(64, 'a'));
        info.downloadUrl = url;
        try {
            install(*service, info);
            ADD_FAILURE() << "install succeeded";
        } catch (const FormatError& error) {
            EXPECT_EQ(std::string(error.what()), SoftwareUpdateService::kInsecureDownload);
        }
    }
    EXPECT_TRUE(_progress.empty());
    EXPECT_FALSE(fs::exists(updatesDirectory()));
    EXPECT_EQ(logText().find("downloadUpdate"), std::string::npos);
    EXPECT_TRUE(_launcher->launches.empty());
}

TEST_F(SoftwareUpdateServiceTest, DownloadFailuresStopTheInstallation) {
    _server.on("GET", "/missing.exe", FakeHttpResponse::text(404, "gone"));
    _server.on("GET", "/stalls.exe", FakeHttpResponse::text(200, installerBytes(5000)).stallingAfter(100));
    auto service = makeService();

    try {
        install(*service, release(_server.url("/missing.exe"), std::string(64, 'a')));
        FAIL() << "install succeeded";
    } catch (const HttpStatusError& error) {
        EXPECT_EQ(error.status(), 404);
        EXPECT_EQ(std::string(error.what()), "Update download returned 404.");
    }

    try {
        install(*service, release(_server.url("/stalls.exe"), std::string(64, 'a')));
        FAIL() << "install succeeded";
    } catch (const HttpTransportError& error) {
        EXPECT_EQ(error.kind(), HttpErrorKind::Timeout) << error.what();
    }
    EXPECT_TRUE(updateFiles().empty());
    EXPECT_TRUE(_launcher->launches.empty());
    EXPECT_EQ(std::find(_progress.begin(), _progress.end(), 1.0), _progress.end());
}

TEST_F(SoftwareUpdateServiceTest, TheVersionCannotMoveTheInstallerOutOfItsFolder) {
    EXPECT_EQ(SoftwareUpdateService::installerFileName("27.1.0+5"), "Shelvora-Update-27.1.0+5.exe");
    EXPECT_EQ(SoftwareUpdateService::installerFileName("../../evil"), "Shelvora-Update-.._.._evil.exe");
    EXPECT_EQ(SoftwareUpdateService::installerFileName("a\\b:c"), "Shelvora-Update-a_b_c.exe");
    EXPECT_EQ(SoftwareUpdateService::installerFileName(""), "Shelvora-Update-.exe");

    const std::string body = installerBytes();
    _server.on("GET", "/setup.exe", FakeHttpResponse::text(200, body));
    writeFileAtomically(_data.root() / "reference", body);
    auto info = release(_server.url("/setup.exe"), SoftwareUpdateService::fileSha256(_data.root() / "reference"));
    info.latestVersion = "../../escaped";
    install(*makeService(), info);
    ASSERT_EQ(_launcher->launches.size(), 1u);
    EXPECT_EQ(_launcher->launches[0].first.parent_path(), updatesDirectory());
    EXPECT_EQ(_launcher->launches[0].second.back(),
              "/LOG=" + (updatesDirectory() / "install-.._.._escaped.log").string());
}

TEST_F(SoftwareUpdateServiceTest, WhereTheInstallerCannotRunTheVerifiedUpdateIsRefused) {
    EXPECT_EQ(SoftwareUpdateService::windowsInstallerArguments("C:\\Temp\\install-2.log"),
              (std::vector<std::string>{"/SILENT", "/SP-", "/CLOSEAPPLICATIONS", "/RESTARTAPPLICATIONS", "/NORESTART",
                                        "/LOG=C:\\Temp\\install-2.log"}));

    const std::string body = installerBytes();
    _server.on("GET", "/setup.exe", FakeHttpResponse::text(200, body));
    writeFileAtomically(_data.root() / "reference", body);
    SoftwareUpdateOptions options;
    options.releaseServiceUrl = _server.url();
    options.updatesDirectory = updatesDirectory();
    SoftwareUpdateService service(_preferences, options);  // this platform's launcher
    try {
        service.install(release(_server.url("/setup.exe"), SoftwareUpdateService::fileSha256(_data.root() / "reference")),
                        nullptr);
        FAIL() << "install succeeded";
    } catch (const StateError& error) {
        EXPECT_EQ(std::string(error.what()), "The update could not be started safely.");
    }
    EXPECT_EQ(updateFiles(), std::vector<fs::path>{"Shelvora-Update-27.1.0.exe"});
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
