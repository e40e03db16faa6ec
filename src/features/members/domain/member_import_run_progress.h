#pragma once

#include <optional>
#include <string>

// How far a member import run has come: rows sent, saved and failed, what the server has received,
// and the image phase after the rows. Values are replaced whole; no counter ever goes back.
namespace shelvora {

struct MemberImportRunProgress {
    long long total = 0;
    long long processed = 0;
    long long success = 0;
    long long failed = 0;
    long long uploadedRows = 0;
    std::string phase;  // "preparing", "uploading", "staged", "saving", "saving_images", "completed"
    long long elapsedMilliseconds = 0;
    long long imageProcessed = 0;
    long long imageTotal = 0;

    // One fifth for the upload, four fifths for the rows saved; 1 once every row is processed.
    double overallRatio() const;
    long long remaining() const;

    // The counts reported now; an absent one keeps the current value.
    struct Report {
        std::optional<long long> processed;
        std::optional<long long> success;
        std::optional<long long> failed;
        std::optional<long long> uploadedRows;
        std::optional<std::string> phase;
        std::optional<long long> elapsedMilliseconds;
    };
    // The progress after a report: counts only grow, processed and uploaded rows stay within the
    // total; phase and elapsed time are replaced.
    MemberImportRunProgress advanced(const Report& report) const;
};

// "42s" below a minute, else minutes and two-digit seconds ("3m 07s", "62m 05s").
std::string formatMemberImportElapsed(long long milliseconds);

// What the dialog is doing, for the choice of its footer action and its close rules.
struct MemberImportWorkState {
    bool busy = false;
    long long processed = 0;
    long long total = 0;
    std::string phase;

    static MemberImportWorkState of(bool busy, const std::optional<MemberImportRunProgress>& progress);
    bool isImporting() const { return busy && processed < total; }
    bool isSavingImages() const { return busy && phase == "saving_images"; }
};

}  // namespace shelvora
