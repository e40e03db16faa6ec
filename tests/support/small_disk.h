#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace shelvora::testing {

// A small tmpfs mounted on a folder for the life of the object, to fill a disk for real. Mounting
// needs root (as on the project's machines and CI); `mounted()` is false elsewhere and the test
// skips.
class SmallDisk {
public:
    SmallDisk(std::filesystem::path folder, std::size_t bytes) : _folder(std::move(folder)) {
        std::filesystem::create_directories(_folder);
        _mounted = ::mount("tmpfs", _folder.c_str(), "tmpfs", 0, options(bytes).c_str()) == 0;
    }
    ~SmallDisk() {
        if (_mounted) ::umount2(_folder.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return _mounted; }
    const std::filesystem::path& folder() const { return _folder; }

    // Gives the disk `bytes` of room in all (the files on it stay).
    bool grow(std::size_t bytes) {
        return _mounted &&
               ::mount("tmpfs", _folder.c_str(), "tmpfs", MS_REMOUNT, options(bytes).c_str()) == 0;
    }

    // Writes a filler file until the disk refuses more.
    void fill(const std::string& name = "filler.bin") {
        std::ofstream out(_folder / name, std::ios::binary | std::ios::app);
        const std::string block(4096, 'x');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) out.flush();
    }

private:
    static std::string options(std::size_t bytes) { return "size=" + std::to_string(bytes) + ",mode=0700"; }

    std::filesystem::path _folder;
    bool _mounted = false;
};

}  // namespace shelvora::testing
