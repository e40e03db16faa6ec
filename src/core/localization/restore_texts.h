#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of restoring a backup from the Database page: the check and review dialogs and the
// restart screen. One constant table per language.
struct RestoreTexts {
    std::string_view restoreFromBackup;  // the page's button
    std::string_view restoreRow;         // the history row's action
    std::string_view chooseArchive;      // the file picker's title
    std::string_view archiveFilter;
    std::string_view checkTitle;
    std::string_view checkIntro;
    std::string_view backupFile;
    std::string_view chooseAnother;
    std::string_view recovery;
    std::string_view recoveryHint;
    std::string_view inspect;
    std::string_view checking;
    std::string_view cancel;
    std::string_view close;
    std::string_view keyRequired;
    std::string_view keyWrong;
    std::string_view invalidKey;
    std::string_view invalidBackup;
    std::string_view newerBackup;     // made by a newer version of the program
    std::string_view foreignSchema;   // its database holds objects the program does not make
    std::string_view notOurs;         // a plaintext archive no recovery key of ours vouches for
    std::string_view restoreInterrupted;  // "{folder}": where the unfinished restore was set aside
    std::string_view restoreRolledBack;   // the same, when nothing was left to set aside
    std::string_view cancelled;
    std::string_view busy;
    std::string_view alreadyPending;
    std::string_view fileAccess;
    std::string_view failed;
    std::string_view reviewTitle;
    std::string_view restoreWarning;
    std::string_view organization;
    std::string_view libraries;
    std::string_view date;
    std::string_view backupType;
    std::string_view full;
    std::string_view databaseOnly;
    std::string_view confirmation;
    std::string_view restoreRestart;
    std::string_view restoring;
    std::string_view restartRequired;
    std::string_view restartMessage;
    std::string_view restart;
    std::string_view working;
    std::string_view restartFailed;
    std::string_view startWithCurrentData;  // the start-up failure screen's way out
    // The recovery key in the backup settings
    std::string_view keyTitle;
    std::string_view keyAdvice;
    std::string_view keyShow;
    std::string_view keyPassword;
    std::string_view keyFromSetting;
    std::string_view keyWrongPassword;
    std::string_view keyUnavailable;
    std::string_view copy;
    std::string_view copied;
};

const RestoreTexts& restoreTexts(AppLanguage language);

}  // namespace shelvora
