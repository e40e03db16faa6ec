#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The copy tool that makes the working copy of the previous program's database: it opens the
// source read-only (never for writing), hashes it as a stream, copies it with the engine's
// online backup and checks the copy. It prints one JSON object per line: progress lines and
// one result line with "success" (see WindowsLegacyDecryptGateway). Files this build cannot open
// (an encrypted database, anything that is not SQLite) are answered with "success" false and a
// sentence.
namespace shelvora::legacy_migration {

// Runs the tool with its command-line arguments (without the program name); each output line
// goes to `print`. Returns the exit code: 0 on success, 1 when the copy failed, 2 for a bad
// command line.
int runLegacyCopyTool(const std::vector<std::string>& arguments, const std::function<void(const std::string&)>& print);

}  // namespace shelvora::legacy_migration
