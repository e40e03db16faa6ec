#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace shelvora::testing {

// Files that the test processes of one build make once and then share. A suite runs as dozens of
// processes, and each made the same costly files (migrated stores) again. A file is named by what
// it holds and by the build of the executable that made it, so a file of an older build is never
// taken: a change to any migration or schema step relinks the executable and gives it a new
// generation. Files older than `maxAge` are made again, since stores record the time of day.
class SharedTemplateFolder {
public:
    // `family` names the executable; making a file removes the files of its other generations.
    SharedTemplateFolder(std::filesystem::path root, std::string family, std::string generation,
                         std::chrono::seconds maxAge);

    // "store-templates" beside the running executable, for files of the executable as built now.
    static SharedTemplateFolder besideExecutable();

    const std::filesystem::path& root() const { return _root; }

    // The file `name` of this generation. Unless a young enough one is there, `make` writes it at
    // the path it is given (in an empty folder of its own); it is then renamed in place. Runs under
    // a lock shared with the other processes, so each file is made once and never read half made.
    std::filesystem::path obtain(const std::string& name,
                                 const std::function<void(const std::filesystem::path&)>& make) const;

private:
    bool young(const std::filesystem::path& file) const;
    void removeLeftovers() const;

    std::filesystem::path _root;
    std::string _family;
    std::string _generation;
    std::chrono::seconds _maxAge;
};

}  // namespace shelvora::testing
