#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace shelvora::testing {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// A file below tests/fixtures. __FILE__ is relative to the build folder when the compiler is
// given relative paths (Ninja, ccache's base folder), so a relative one is looked for upwards
// from the working folder and from the test program's folder, both below the build folder.
inline std::filesystem::path fixturePath(std::string_view relative) {
    namespace fs = std::filesystem;
    const fs::path fixture = fs::path(__FILE__).parent_path().parent_path() / "fixtures" / relative;
    if (fixture.is_absolute()) return fixture;
    std::vector<fs::path> starts = {fs::current_path()};
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) starts.push_back(program.parent_path());
    for (const fs::path& start : starts) {
        for (fs::path folder = start;; folder = folder.parent_path()) {
            if (fs::exists(folder / fixture)) return folder / fixture;
            if (folder == folder.parent_path()) break;
        }
    }
    return fixture;
}

}  // namespace shelvora::testing
