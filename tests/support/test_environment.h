#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "support/shared_template_code.h"

namespace shelvora::testing {

// A fresh folder below the system temp folder, removed with the object.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

// Sets (or unsets, for nothing) an environment value for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, std::optional<std::string> value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string _name;
    std::optional<std::string> _previous;
};

// Points the data folder (through "ProgramData") and the per-user folders at a temporary
// folder, and forgets what PathHelper and SupportLogger resolved before.
class IsolatedDataFolder {
public:
    IsolatedDataFolder();
    ~IsolatedDataFolder();

    const std::filesystem::path& root() const { return _root.path(); }
    std::filesystem::path dataDirectory() const;  // <root>/program-data/Brevant/Shelvora/Data

private:
    TemporaryDirectory _root;
    ScopedEnvironment _programData;
    ScopedEnvironment _dataHome;
    ScopedEnvironment _configHome;
    ScopedEnvironment _home;
};

// Switches support file logging on, in a data folder of its own, for the life of the object.
class SupportLogRecording {
public:
    SupportLogRecording();
    ~SupportLogRecording();
    SupportLogRecording(const SupportLogRecording&) = delete;
    SupportLogRecording& operator=(const SupportLogRecording&) = delete;

    // What "support.log" holds so far.
    std::string text() const;

private:
    IsolatedDataFolder _folder;
};

}  // namespace shelvora::testing
