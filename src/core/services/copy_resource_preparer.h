#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

class SecureApiClient;

// A refusal of a replacement copy's resource file; the text is the sentence shown.
class CopyResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where prepared resource files go: the local data folder, or the cloud service.
struct ReplacementResourceContext {
    bool cloudMode = false;
    // Cloud mode: the client uploads and clean-ups go through.
    std::shared_ptr<SecureApiClient> cloudApi;
    // Local mode: the local data directory (its "Collections" folder receives the files).
    std::filesystem::path localDataDirectory;
    // Where a file is copied (and checked) before it is uploaded; the system's temporary folder
    // when empty.
    std::filesystem::path stagingDirectory;
    std::chrono::milliseconds uploadTimeout{600000};
};

struct ReplacementSourcePlan;

// The files of one replacement copy, planned (nothing written) until materialize copies or
// uploads them; then either committed or rolled back so that no orphaned file stays behind.
// Calls are made one at a time.
class PreparedReplacementCopy {
public:
    using CleanupOperation = std::function<void(const std::string& cleanupToken)>;

    PreparedReplacementCopy(ReplacementResourceContext context, nlohmann::ordered_json replacementCopy,
                            std::vector<ReplacementSourcePlan> plans, CleanupOperation cleanup,
                            std::string libraryId, std::string tenantId);
    ~PreparedReplacementCopy();
    PreparedReplacementCopy(const PreparedReplacementCopy&) = delete;
    PreparedReplacementCopy& operator=(const PreparedReplacementCopy&) = delete;

    // The prepared values: storage paths in place of new files, without any "sourcePath".
    const nlohmann::ordered_json& replacementCopy() const { return _replacementCopy; }

    // Writes or uploads the planned files, once. Refuses a source file that changed since
    // planning before anything is written, and content that changes while it is copied.
    void materialize();
    // Keeps the written files; removes uploads the prepared values no longer name.
    void commit();
    // Deletes written files; with cleanupCloud also removes the uploads (else they stay recorded
    // for a later commit or rollback, as an exact retry of the same request needs them).
    void rollback(bool cleanupCloud = true);

    bool isMaterialized() const { return _materialized; }
    std::vector<std::filesystem::path> createdLocalFilesForTesting() const { return _createdLocalFiles; }
    std::vector<std::string> uploadedStoragePathsForTesting() const;

private:
    struct Upload {
        std::string cleanupToken;
        std::string storagePath;
    };

    void materializeLocal();
    void uploadPlan(const ReplacementSourcePlan& plan);
    void cleanupSafely(const std::string& token);

    ReplacementResourceContext _context;
    nlohmann::ordered_json _replacementCopy;
    std::vector<ReplacementSourcePlan> _plans;
    CleanupOperation _cleanup;
    std::string _libraryId;
    std::string _tenantId;
    std::vector<std::filesystem::path> _createdLocalFiles;
    std::vector<Upload> _uploads;
    bool _materialized = false;
};

// Checks the digital resource files of a replacement copy, gives each an opaque, repeatable name
// and a storage path inside the library's collection storage, and plans their writing.
class CopyResourcePreparer {
public:
    static constexpr std::uintmax_t kMaxSourceBytes = 524288000;  // 500 MiB

    CopyResourcePreparer() = delete;

    // `fieldDefinitions` is {"standard", "custom"} of the material type; `replacementCopy` the
    // values with "libraryId". Throws CopyResourceError.
    static std::unique_ptr<PreparedReplacementCopy> prepareReplacementCopy(
        const ReplacementResourceContext& context, const nlohmann::ordered_json& fieldDefinitions,
        const std::string& materialType, const std::string& retryKey, const std::string& tenantId,
        const nlohmann::ordered_json& replacementCopy);

    // Gives every new file of the values a fresh "resourceKey" (in place), so the next
    // preparation makes new file names.
    static void rotateReplacementSourceAttempts(nlohmann::ordered_json& replacementCopy);

    // Lower case, without point, no duplicates, in first-occurrence order.
    static std::vector<std::string> acceptedReplacementFileExtensions(const nlohmann::ordered_json& definition);
    static bool isReplacementFileAllowed(const nlohmann::ordered_json& definition, const std::string& fileName);

    // "eBooks", "AudioBooks", "Videos" or "Documents".
    static std::string storageFolderFor(const std::string& materialType);

    // Whether the file exists with exactly that length and content digest.
    static bool replacementSourceMatchesForTesting(const std::filesystem::path& path, const std::string& sha256Hex,
                                                   std::uintmax_t length);
};

}  // namespace shelvora
