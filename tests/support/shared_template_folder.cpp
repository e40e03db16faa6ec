#include "support/shared_template_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace shelvora::testing {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMakingPrefix = ".making-";

// Held while it lives: the exclusive lock of `file`, shared by every process of the machine.
class FolderLock {
public:
    explicit FolderLock(const fs::path& file) : _fd(::open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644)) {
        if (_fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
        while (::flock(_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                const int error = errno;
                ::close(_fd);
                throw std::system_error(error, std::generic_category(), "cannot lock " + file.string());
            }
        }
    }
    ~FolderLock() { ::close(_fd); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int _fd;
};

// The running executable as built: a relink writes a new file, so its inode, size or time changes.
std::string executableGeneration(const fs::path& executable) {
    struct stat info {};
    if (::stat(executable.c_str(), &info) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot read " + executable.string());
    }
    char text[96];
    std::snprintf(text, sizeof text, "%llx-%llx-%llx%09ld", static_cast<unsigned long long>(info.st_ino),
                  static_cast<unsigned long long>(info.st_size), static_cast<unsigned long long>(info.st_mtim.tv_sec),
                  info.st_mtim.tv_nsec);
    return text;
}

}  // namespace

SharedTemplateFolder::SharedTemplateFolder(fs::path root, std::string family, std::string generation,
                                           std::chrono::seconds maxAge)
    : _root(std::move(root)), _family(std::move(family)), _generation(std::move(generation)), _maxAge(maxAge) {}

SharedTemplateFolder SharedTemplateFolder::besideExecutable() {
    const fs::path executable = fs::read_symlink("/proc/self/exe");
    return SharedTemplateFolder(executable.parent_path() / "store-templates", executable.filename().string(),
                                executableGeneration(executable), std::chrono::hours(1));
}

bool SharedTemplateFolder::young(const fs::path& file) const {
    std::error_code error;
    const auto written = fs::last_write_time(file, error);
    return !error && fs::file_time_type::clock::now() - written < _maxAge;
}

// Under the lock: what a killed maker left half made, and the files of this family's other builds.
void SharedTemplateFolder::removeLeftovers() const {
    const std::string family = _family + "-";
    const std::string current = family + _generation + "-";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(_root, error)) {
        const std::string name = entry.path().filename().string();
        const bool halfMade = name.starts_with(kMakingPrefix);
        const bool otherBuild = name.starts_with(family) && !name.starts_with(current);
        if (halfMade || otherBuild) fs::remove_all(entry.path(), error);
    }
}

fs::path SharedTemplateFolder::obtain(const std::string& name,
                                      const std::function<void(const fs::path&)>& make) const {
    fs::create_directories(_root);
    const fs::path file = _root / (_family + "-" + _generation + "-" + name);
    const FolderLock lock(_root / ".lock");
    if (young(file)) return file;
    removeLeftovers();
    const fs::path aside = _root / (kMakingPrefix + std::to_string(::getpid()));
    fs::create_directories(aside);
    make(aside / name);
    fs::rename(aside / name, file);
    fs::remove_all(aside);
    return file;
}

}  // namespace shelvora::testing
