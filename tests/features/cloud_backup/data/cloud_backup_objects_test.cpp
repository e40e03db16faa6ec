#include <nlohmann/json.hpp>

#include <fstream>

#include "core/api/http_client.h"
#include "features/cloud_backup/data/cloud_backup_provider_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::json;
constexpr std::size_t kMiB = 1048576;

std::string bytesOf(std::size_t size, char seed = 'a') {
    std::string out(size, '\0');
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>(seed + (i * 7) % 23);
    return out;
}

class CloudBackupObjectsTest : public CloudBackupProviderTest {
protected:
    std::filesystem::path fileOf(const std::string& bytes, const std::string& name = "upload.scbk") {
        const auto path = folder.path() / name;
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    FakeCloudDrive::File backup(const std::string& id, const std::string& bytes = "sealed bytes") {
        FakeCloudDrive::File file;
        file.id = id;
        file.name = "shelvora-backup-set1-" + id + ".scbk";
        file.bytes = bytes;
        return file;
    }
    std::vector<std::string> contentRanges() const {
        std::vector<std::string> out;
        for (const auto& request : drive.content.requests()) {
            const auto range = request.header("Content-Range");
            if (request.method == "PUT" && range && range->find('*') == std::string::npos) out.push_back(*range);
        }
        return out;
    }

    TemporaryDirectory folder;
};

TEST_P(CloudBackupObjectsTest, ListsOnlyOwnedObjectsPageByPage) {
    CloudBackupProvider& account = connected();
    drive.addFile(backup("a1"));
    drive.addFile(backup("a2"));
    auto folderItem = backup("a3");
    folderItem.isFolder = true;
    folderItem.inAppData = false;
    drive.addFile(folderItem);
    auto elsewhere = backup("a4");
    elsewhere.parent = "other-folder";
    elsewhere.appProperties.clear();
    drive.addFile(elsewhere);
    auto otherName = backup("a5");
    otherName.name = "notes.txt";
    drive.addFile(otherName);

    std::vector<std::string> ids;
    std::optional<std::string> token;
    int pages = 0;
    do {
        const auto page = account.list(cancellation, token, 2);
        for (const auto& object : page.objects) ids.push_back(object.id);
        token = page.nextPageToken;
        ++pages;
    } while (token && pages < 10);
    EXPECT_EQ(ids, (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(pages, 3);
    const auto first = account.list(cancellation).objects.front();
    EXPECT_EQ(first.size, 12u);
    EXPECT_EQ(first.revision, google() ? std::optional<std::string>("1") : std::optional<std::string>("\"{a1},1\""));

    // An owned entry without a size fails the whole page.
    Json broken = {{"id", "b"}, {"name", "shelvora-backup-x.scbk"}, {"modifiedTime", "2026-01-01T00:00:00Z"},
                   {"lastModifiedDateTime", "2026-01-01T00:00:00Z"}, {"spaces", {"appDataFolder"}},
                   {"appProperties", {{"shelvoraBackup", "1"}}}, {"file", Json::object()},
                   {"parentReference", {{"id", FakeCloudDrive::kFolderId}}}};
    drive.switches().pageBody = Json{{google() ? "files" : "value", {broken, 7, "x"}}}.dump();
    EXPECT_EQ(codeOf([&] { account.list(cancellation); }), "provider_response_invalid");
}

TEST_P(CloudBackupObjectsTest, PageTokensMustStayWithTheDrive) {
    CloudBackupProvider& account = connected();
    if (google()) {
        drive.addFile(backup("a1"));
        EXPECT_EQ(codeOf([&] { account.list(cancellation, std::string("bad-token")); }), "provider_failed");
        return;
    }
    const std::string base = drive.api.url("/v1.0/me/drive/items/approot-01/children?$skiptoken=p1");
    const std::string port = std::to_string(drive.api.port());
    for (const std::string& link : std::vector<std::string>{drive.content.url("/v1.0/me/drive/items/approot-01/children?$skiptoken=p1"),
                                    "http://127.0.0.1:1/v1.0/me/drive/items/approot-01/children",
                                    "http://user@127.0.0.1:" + port + "/v1.0/me/drive/items/approot-01/children",
                                    drive.api.url("/v1.0/me/drive/items/other/children"),
                                    std::string("https://graph.microsoft.com/v1.0/me/drive/items/approot-01/children"),
                                    std::string("::not a url")}) {
        SCOPED_TRACE(link);
        EXPECT_EQ(codeOf([&] { account.list(cancellation, link); }), "invalid_page_token");
    }
    EXPECT_EQ(codeOf([&] { account.list(cancellation, base); }), "<none>");
}

TEST_P(CloudBackupObjectsTest, ChangedOrForeignObjectsAreNeitherDeletedNorDownloaded) {
    CloudBackupProvider& account = connected();
    drive.addFile(backup("a1"));
    const CloudBackupObject listed = account.list(cancellation).objects.at(0);
    auto changed = backup("a1", "sealed bytes");
    changed.version = "2";
    drive.addFile(changed);
    EXPECT_EQ(codeOf([&] { account.remove(listed, cancellation); }), "object_changed");
    EXPECT_EQ(codeOf([&] { account.download(listed, folder.path() / "out", cancellation); }), "object_changed");
    EXPECT_TRUE(drive.file("a1").has_value());

    CloudBackupObject renamed = account.getObject("a1", cancellation);
    renamed.name = "shelvora-backup-other.scbk";
    EXPECT_EQ(codeOf([&] { account.remove(renamed, cancellation); }), "object_not_owned");
    EXPECT_EQ(codeOf([&] { account.getObject("", cancellation); }), "object_not_owned");
    auto foreign = backup("f1");
    foreign.appProperties.clear();
    foreign.parent = "elsewhere";
    drive.addFile(foreign);
    EXPECT_EQ(codeOf([&] { account.getObject("f1", cancellation); }), "object_not_owned");
    EXPECT_EQ(codeOf([&] { account.getObject("missing", cancellation); }), "object_not_found");

    const CloudBackupObject current = account.getObject("a1", cancellation);
    account.remove(current, cancellation);
    EXPECT_FALSE(drive.file("a1").has_value());
}

TEST_P(CloudBackupObjectsTest, DownloadsFollowUpToThreeRedirectsWithoutTheToken) {
    CloudBackupProvider& account = connected();
    const std::string bytes = bytesOf(3 * kMiB + 5);
    drive.addFile(backup("d1", bytes));
    const CloudBackupObject object = account.getObject("d1", cancellation);
    struct Case {
        int redirects;
        std::string code;
    };
    for (const Case& c : {Case{0, "<none>"}, Case{3, "<none>"}, Case{4, "download_failed"}}) {
        SCOPED_TRACE(c.redirects);
        drive.switches().downloadRedirects = c.redirects;
        const auto target = folder.path() / ("out" + std::to_string(c.redirects));
        std::uint64_t last = 0;
        EXPECT_EQ(codeOf([&] {
                      account.download(object, target, cancellation, [&](std::uint64_t done, std::uint64_t) { last = done; });
                  }),
                  c.code);
        if (c.code == "<none>") {
            std::ifstream in(target, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
            EXPECT_EQ(last, bytes.size());
        }
    }
    EXPECT_EQ(drive.authorizedContentRequests(), 0);

    drive.switches().downloadRedirects = 1;
    drive.switches().downloadRedirectTarget = "http://downloads.example.test/x";
    EXPECT_EQ(codeOf([&] { account.download(object, folder.path() / "plain", cancellation); }), "provider_url_invalid");
    drive.switches().downloadRedirectTarget = "";
    drive.switches().extraDownloadByte = "!";
    EXPECT_EQ(codeOf([&] { account.download(object, folder.path() / "long", cancellation); }), "download_size_mismatch");
    std::ofstream(folder.path() / "taken") << "keep";
    EXPECT_EQ(codeOf([&] { account.download(object, folder.path() / "taken", cancellation); }), "destination_exists");

    // No partial file is ever left behind.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"out0", "out3", "taken"}));
}

TEST_P(CloudBackupObjectsTest, UploadsInFiveMebibyteChunksAndFindsTheResult) {
    CloudBackupProvider& account = connected();
    const std::string bytes = bytesOf(12 * kMiB);
    const auto file = fileOf(bytes);
    std::vector<std::uint64_t> progress;
    const auto object = account.upload(file, cancellation, "shelvora-backup-set1-one.scbk",
                                       [&](std::uint64_t done, std::uint64_t) { progress.push_back(done); });
    EXPECT_EQ(object.name, "shelvora-backup-set1-one.scbk");
    EXPECT_EQ(object.size, bytes.size());
    EXPECT_EQ(contentRanges(), (std::vector<std::string>{"bytes 0-5242879/12582912", "bytes 5242880-10485759/12582912",
                                                         "bytes 10485760-12582911/12582912"}));
    EXPECT_EQ(drive.file(object.id)->bytes, bytes);
    EXPECT_EQ(progress.back(), bytes.size());

    if (google()) {
        // The same file under the same name again: found through its generated id, nothing resent.
        const auto received = drive.bytesReceived();
        const auto again = account.upload(file, cancellation, "shelvora-backup-set1-one.scbk");
        EXPECT_EQ(again.id, object.id);
        EXPECT_EQ(drive.bytesReceived(), received);
    } else {
        // OneDrive never replaces a file of the same name.
        EXPECT_EQ(codeOf([&] { account.upload(file, cancellation, "shelvora-backup-set1-one.scbk"); }), "object_conflict");
        EXPECT_EQ(store.entries().count(account.uploadEntry()), 0u);
    }
    EXPECT_EQ(codeOf([&] { account.upload(file, cancellation, "backup.zip"); }), "invalid_object_name");
    EXPECT_EQ(codeOf([&] { account.upload(fileOf("", "empty"), cancellation, "shelvora-backup-e.scbk"); }), "empty_artifact");
}

TEST_P(CloudBackupObjectsTest, AnInterruptedUploadResumesAfterARestart) {
    connected();
    const std::string bytes = bytesOf(12 * kMiB);
    const auto file = fileOf(bytes);
    CloudBackupCancellation first;
    EXPECT_EQ(codeOf([&] {
                  provider->upload(file, first, "shelvora-backup-set1-two.scbk", [&](std::uint64_t done, std::uint64_t) {
                      if (done >= 5 * kMiB) first.cancel();
                  });
              }),
              "cancelled");
    ASSERT_EQ(store.entries().count(provider->uploadEntry()), 1u);
    const Json session = Json::parse(store.entries().at(provider->uploadEntry()));
    EXPECT_TRUE(session.contains("url"));

    // A new provider, as after a restart, resumes the same session at the drive's offset.
    provider = makeProvider(brokerConfiguration());
    const auto object = provider->upload(file, cancellation, "shelvora-backup-set1-two.scbk");
    EXPECT_EQ(drive.file(object.id)->bytes, bytes);
    EXPECT_EQ(drive.sessionsOpened(), 1);
    EXPECT_EQ(drive.bytesReceived(), bytes.size());

    // An expired session is reported and the next attempt opens a new one.
    const auto other = fileOf(bytesOf(7 * kMiB, 'q'), "other.scbk");
    CloudBackupCancellation stop;
    EXPECT_EQ(codeOf([&] {
                  provider->upload(other, stop, "shelvora-backup-set1-three.scbk", [&](std::uint64_t done, std::uint64_t) {
                      if (done >= 5 * kMiB) stop.cancel();
                  });
              }),
              "cancelled");
    drive.switches().sessionsExpired = true;
    EXPECT_EQ(codeOf([&] { provider->upload(other, cancellation, "shelvora-backup-set1-three.scbk"); }),
              "upload_session_expired");
    const Json kept = Json::parse(store.entries().count(provider->uploadEntry()) ? store.entries().at(provider->uploadEntry()) : "{}");
    EXPECT_FALSE(kept.contains("url"));
    EXPECT_EQ(kept.contains("remote_id"), google());
    drive.switches().sessionsExpired = false;
    const auto third = provider->upload(other, cancellation, "shelvora-backup-set1-three.scbk");
    EXPECT_EQ(drive.file(third.id)->bytes, bytesOf(7 * kMiB, 'q'));
    EXPECT_EQ(drive.sessionsOpened(), 3);
}

TEST_P(CloudBackupObjectsTest, RetriesWaitOneThenThreeSecondsAndStalledOffsetsEnd) {
    CloudBackupProvider& account = connected();
    const auto file = fileOf(bytesOf(12 * kMiB));
    // A 429 then success: one wait of a second and the upload completes.
    drive.switches().chunkStatuses = {429};
    EXPECT_EQ(codeOf([&] { account.upload(file, cancellation, "shelvora-backup-set1-retry.scbk"); }), "<none>");
    EXPECT_EQ(pauses, (std::vector<int>{1}));

    // Every chunk fails and the drive keeps no byte: waits of 1 and 3 seconds, then a stall.
    pauses.clear();
    drive.switches().chunkStatuses = {500, 500, 500, 500};
    EXPECT_EQ(codeOf([&] { account.upload(file, cancellation, "shelvora-backup-set1-fail.scbk"); }), "upload_stalled");
    EXPECT_EQ(pauses, (std::vector<int>{1, 3}));

    // The drive accepts nothing although the requests succeed: the fourth answer without progress ends it.
    pauses.clear();
    drive.switches().chunkStatuses.clear();
    drive.switches().reportedOffsets = {0, 0, 0, 0, 0, 0};
    const auto small = fileOf(bytesOf(6 * kMiB, 'z'), "small.scbk");
    EXPECT_EQ(codeOf([&] { account.upload(small, cancellation, "shelvora-backup-set1-stall.scbk"); }), "upload_stalled");
    EXPECT_TRUE(pauses.empty());

    // An offset that keeps going back and forth is cut off after three times the file's size.
    const auto flapping = fileOf(bytesOf(11 * kMiB, 'f'), "flap.scbk");
    const auto before = drive.bytesReceived();
    drive.switches().reportedOffsets.clear();
    for (int i = 0; i < 40; ++i) drive.switches().reportedOffsets.push_back(i % 2 == 0 ? 5 * kMiB : 0);
    EXPECT_EQ(codeOf([&] { account.upload(flapping, cancellation, "shelvora-backup-set1-flap.scbk"); }), "upload_stalled");
    EXPECT_LE(drive.bytesReceived() - before, 3 * 11 * kMiB);
}

TEST_P(CloudBackupObjectsTest, ADroppedAnswerIsRetriedFromTheDrivesOffset) {
    connected();
    CloudBackupProviderEnvironment env = environment();
    // The fake drive serves one request at a time, so the offset question waits for the stalled
    // answer to end: the stall outlasts the timeout (the PUT is given up) by less than a second,
    // and the timeout leaves a loaded machine room to answer the other chunks.
    env.networkTimeout = std::chrono::milliseconds(2000);
    provider = std::make_unique<CloudBackupProvider>(brokerConfiguration(), kind(), "/data/dir", env);
    const std::string bytes = bytesOf(7 * kMiB);
    // The drive keeps the first chunk but its answer never comes.
    drive.switches().chunkDrops = {2600};
    const auto object = provider->upload(fileOf(bytes), cancellation, "shelvora-backup-set1-drop.scbk");
    EXPECT_EQ(drive.file(object.id)->bytes, bytes);
    EXPECT_EQ(pauses, (std::vector<int>{1}));
    EXPECT_EQ(drive.bytesReceived(), bytes.size());
}

TEST_P(CloudBackupObjectsTest, DisconnectDuringAnUploadCancelsIt) {
    CloudBackupProvider& account = connected();
    const auto file = fileOf(bytesOf(12 * kMiB));
    EXPECT_EQ(codeOf([&] {
                  account.upload(file, cancellation, "shelvora-backup-set1-gone.scbk", [&](std::uint64_t done, std::uint64_t) {
                      if (done > 0) account.disconnect();
                  });
              }),
              "cancelled");
}

INSTANTIATE_TEST_SUITE_P(Drives, CloudBackupObjectsTest,
                         ::testing::Values(FakeCloudDrive::Kind::google, FakeCloudDrive::Kind::oneDrive), kindName);

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
