#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/localization/app_language.h"
#include "core/models/member.h"
#include "features/members/domain/member_import_header_aliases.h"
#include "features/members/domain/member_import_image_matcher.h"
#include "features/members/domain/member_import_rows.h"
#include "features/members/domain/member_import_run_progress.h"

// One import run over the preview rows that are ready: the batches it sends, the counts it shows,
// and the marks it leaves on the rows it sent.
namespace shelvora {

inline constexpr std::size_t kMemberImportBatchSize = 1000;

// The texts a run writes onto rows, in the user's language.
struct MemberImportRunTexts {
    std::string libraryUnavailable;  // "No libraries are available for this import."
    std::string importFailed;        // "Member import failed."
    std::string imageSaveFailed;     // the warning of a photo that could not be stored
    std::string imported = "Imported";  // the status of a saved row
    AppLanguage language = AppLanguage::English;  // the store's refusals are said in it
};

// The error issue of a row the store refused, chosen from the words of its message.
MemberImportIssue memberImportFailureIssue(const MemberPreviewRow& row, const std::string& message,
                                           const MemberImportFieldCatalog& fields, const MemberImportRunTexts& texts);

// The row's value for a key as the failure mapping reads it: the cell under the key's aliases, or
// under the key itself, else the payload's field value.
std::string memberImportRowValue(const MemberPreviewRow& row, const std::string& key,
                                 const MemberImportFieldCatalog& fields);

// A payload field's value as text: a phone map's "phone", a list's items joined by ", ", else its
// display value.
std::string memberImportPayloadText(const MemberFieldValue& field);

// Marks the row as saved, with `importedText` as its status.
void markMemberImportRowImported(MemberPreviewRow& row, std::string_view importedText = "Imported");

// Adds the image warning to a row whose photo could not be stored; it stays imported.
void markMemberImportImageFailure(MemberPreviewRow& row, const MemberImportRunTexts& texts);

class MemberImportRun {
public:
    // Takes the ready rows of `rows` in order. Server-managed: one call with every row; otherwise
    // calls of at most 1000 rows.
    MemberImportRun(const std::vector<MemberPreviewRow>& rows, bool serverManaged, MemberImportRunTexts texts);

    long long readyCount() const { return static_cast<long long>(_rowNumbers.size()); }
    bool serverManaged() const { return _serverManaged; }
    const MemberImportRunProgress& progress() const { return _progress; }
    void setProgress(MemberImportRunProgress progress) { _progress = std::move(progress); }
    void setElapsed(long long milliseconds);

    bool hasNextBatch() const;
    // The payloads of the next call; its counts are measured from the progress before it.
    std::vector<MemberImportPayload> startNextBatch(const std::vector<MemberPreviewRow>& rows);

    // What the service reports while the call runs (counts within the call in the batched run).
    void reportCounts(long long processed, long long success, long long failed, long long elapsedMilliseconds);
    void reportPhase(const MemberImportProgressUpdate& update, long long elapsedMilliseconds);

    // Marks the rows of the finished call; `onPaint` runs after every fifth row and once at the
    // end. A row missing from the results fails in the batched run and stays ready otherwise.
    void finishBatch(std::vector<MemberPreviewRow>& rows, const MemberImportBatchResult& result,
                     const MemberImportFieldCatalog& fields, long long elapsedMilliseconds,
                     const std::function<void()>& onPaint = {});

    const std::vector<Member>& importedMembers() const { return _importedMembers; }
    const std::vector<MemberImportImageUpdate>& imageUpdates() const { return _imageUpdates; }
    const std::optional<std::string>& firstFailure() const { return _firstFailure; }
    // The rows this run saved.
    const std::set<long long>& importedRowNumbers() const { return _importedRows; }

private:
    void markRow(MemberPreviewRow& row, const MemberImportResult* result, const MemberImportFieldCatalog& fields);

    bool _serverManaged = false;
    MemberImportRunTexts _texts;
    std::vector<long long> _rowNumbers;  // the ready rows, in preview order
    std::size_t _offset = 0;
    std::vector<long long> _batch;  // the rows of the running call
    MemberImportRunProgress _progress;
    MemberImportRunProgress _base;  // before the running call
    std::vector<Member> _importedMembers;
    std::vector<MemberImportImageUpdate> _imageUpdates;
    std::optional<std::string> _firstFailure;
    std::set<long long> _importedRows;
};

}  // namespace shelvora
