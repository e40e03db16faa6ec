#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace shelvora {

// A folder that a restore set aside beside "local" in the data folder.
struct RecoveryCopy {
    enum class Kind {
        PreviousData,       // ".local-recovery-": the data as it was before an installed restore
        InterruptedRestore, // ".local-failed-": a restore whose installation was rolled back
        SetAsideRestore,    // ".local-abandoned-": a staged restore given up at start-up
    };
    Kind kind = Kind::PreviousData;
    std::string name;  // the folder's name in the data folder
    std::chrono::system_clock::time_point madeAt;  // when the restore that set it aside was staged
    std::uint64_t sizeBytes = 0;
    // The newest copy of the previous data is kept: it is the way back from the latest restore.
    bool deletable = true;
};

// Lists and deletes the recovery copies of the data folder. Only names of this form are ever
// touched, links are never followed, and a copy is first renamed out of the list so that a deletion
// cut short leaves no partial copy that looks whole. Calls walk whole folders: run them on a worker.
class RecoveryCopies {
public:
    explicit RecoveryCopies(std::function<std::filesystem::path()> dataDirectory);

    // Newest first. Sizes count regular files only.
    std::vector<RecoveryCopy> list() const;
    // The copy's folder, for showing it in the file manager; "portable_recovery_copy_invalid"
    // when the name is not a listed copy.
    std::filesystem::path folderOf(const std::string& name) const;
    // Deletes a listed copy. "portable_recovery_copy_invalid" for any other name,
    // "portable_recovery_copy_kept" for the newest copy of the previous data.
    void remove(const std::string& name) const;
    // Finishes deletions that a crash interrupted; called at start-up.
    void removeInterruptedDeletions() const;

private:
    std::function<std::filesystem::path()> _dataDirectory;
};

}  // namespace shelvora
