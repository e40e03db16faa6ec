#include "core/utils/bounded_zip.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <vector>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

struct ZipFixtureEntry {
    std::string name;
    std::string bytes;
    zip_uint8_t system;
    unsigned mode;  // 0: no mode recorded
};

std::filesystem::path writeZipFixture(const std::vector<ZipFixtureEntry>& entries) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("shelvora-bounded-zip-" + std::to_string(::getpid()) + ".zip");
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& entry : entries) {
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_OVERWRITE);
        EXPECT_GE(index, 0);
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, entry.system,
                                         static_cast<zip_uint32_t>(entry.mode) << 16);
    }
    EXPECT_EQ(zip_close(archive), 0);
    return path;
}

}  // namespace

TEST(BoundedZipTest, OnlyPlainFilesAreOffered) {
    const auto path = writeZipFixture({
        {"photo.jpg", "jpeg bytes", ZIP_OPSYS_UNIX, S_IFREG | 0644},
        {"hostname.jpg", "/etc/hostname", ZIP_OPSYS_UNIX, S_IFLNK | 0777},
        {"fifo.jpg", "", ZIP_OPSYS_UNIX, S_IFIFO | 0644},
        {"dos.jpg", "dos bytes", ZIP_OPSYS_DOS, 0},
        {"unmoded.jpg", "plain", ZIP_OPSYS_UNIX, 0},
    });
    BoundedZip zip(path, BoundedZipLimits{});
    std::vector<std::string> names;
    for (const auto& entry : zip.files([](const BoundedZipEntry&) { return true; })) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"photo.jpg", "dos.jpg", "unmoded.jpg"}));
    std::filesystem::remove(path);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
