#pragma once

#include <span>
#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

class AppLocalizations;

// One entry of the cloud backup text table.
struct CloudBackupTextEntry {
    std::string_view key;
    std::string_view text;
};

// The texts of the cloud backup panel, its dialogs and the restart screen, by key ("title",
// "backupNow", "invalidBackup", ...), in table order. English for the English catalogue, Bengali
// for the Bengali one, Arabic for any other.
class CloudBackupCopy {
public:
    explicit CloudBackupCopy(std::span<const CloudBackupTextEntry> entries) : _entries(entries) {}
    // The text of `key`, or the text of "failed" when the table has no such key.
    std::string_view text(std::string_view key) const;
    bool contains(std::string_view key) const;
    std::span<const CloudBackupTextEntry> entries() const { return _entries; }

private:
    std::span<const CloudBackupTextEntry> _entries;
};

const CloudBackupCopy& cloudBackupCopy(const AppLocalizations& localizations);
const CloudBackupCopy& cloudBackupCopy(AppLanguage language);

}  // namespace shelvora
