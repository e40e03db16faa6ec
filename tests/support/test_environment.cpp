#include "support/test_environment.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "core/config/paths.h"
#include "core/utils/support_logger.h"

namespace shelvora::testing {
namespace fs = std::filesystem;

TemporaryDirectory::TemporaryDirectory() {
    std::random_device random;
    _path = fs::temp_directory_path() / ("shelvora-test-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(_path);
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    // Tests may leave read-only folders behind; make them writable so they can be removed.
    for (auto it = fs::recursive_directory_iterator(_path, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(_path, ignored);
}

ScopedEnvironment::ScopedEnvironment(std::string name, std::optional<std::string> value)
    : _name(std::move(name)) {
    if (const char* previous = std::getenv(_name.c_str())) _previous = previous;
    if (value) {
        ::setenv(_name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(_name.c_str());
    }
}

ScopedEnvironment::~ScopedEnvironment() {
    if (_previous) {
        ::setenv(_name.c_str(), _previous->c_str(), 1);
    } else {
        ::unsetenv(_name.c_str());
    }
}

IsolatedDataFolder::IsolatedDataFolder()
    : _programData("ProgramData", (_root.path() / "program-data").string()),
      _dataHome("XDG_DATA_HOME", (_root.path() / "user-data").string()),
      _configHome("XDG_CONFIG_HOME", (_root.path() / "user-config").string()),
      _home("HOME", (_root.path() / "home").string()) {
    PathHelper::resetForTesting();
    SupportLogger::resetForTesting();
}

IsolatedDataFolder::~IsolatedDataFolder() {
    PathHelper::resetForTesting();
    SupportLogger::resetForTesting();
}

fs::path IsolatedDataFolder::dataDirectory() const {
    return _root.path() / "program-data" / "Brevant" / "Shelvora" / "Data";
}

SupportLogRecording::SupportLogRecording() {
    fs::create_directories(_folder.dataDirectory());
    std::ofstream(_folder.dataDirectory() / SupportLogger::kMarkerFileName).flush();
    SupportLogger::init();
}

SupportLogRecording::~SupportLogRecording() = default;

std::string SupportLogRecording::text() const {
    std::ifstream in(_folder.dataDirectory() / SupportLogger::kLogFileName, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace shelvora::testing
