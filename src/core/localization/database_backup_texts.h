#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the Database page, its backup settings dialog and its backup history: one
// constant table per language, picked by the active catalogue's language.
struct DatabaseBackupTexts {
    std::string_view title;                // "Database"
    std::string_view subtitle;
    std::string_view sectionTitle;         // "Database Backup"
    std::string_view cloudManaged;
    std::string_view noPermission;
    std::string_view back;
    // Summary
    std::string_view automaticBackup;
    std::string_view enabled;
    std::string_view disabled;
    std::string_view backupType;
    std::string_view fullBackup;
    std::string_view databaseOnly;
    std::string_view schedule;
    std::string_view backupLocation;
    std::string_view notConfigured;
    std::string_view keep;
    std::string_view backupsSuffix;        // " backups" (joined without a space where the language does)
    std::string_view lastBackup;
    std::string_view never;
    std::string_view status;
    std::string_view notRunYet;
    std::string_view nextBackup;
    std::string_view notScheduled;
    // Schedule label
    std::string_view everyHour;
    std::string_view everyPrefix;          // "Every "
    std::string_view hoursSuffix;          // " hours"
    std::string_view dailyPrefix;          // "Daily at "
    std::string_view dailySuffix;          // "" (Bengali puts a word after the time)
    // Actions
    std::string_view backupNow;
    std::string_view backupSettings;
    std::string_view viewHistory;
    std::string_view openFolder;
    std::string_view migration;
    // Confirmation
    std::string_view confirmSubtitle;
    std::string_view startBackup;
    std::string_view cancel;
    std::string_view close;
    std::string_view completedNotice;      // "Completed"
    std::string_view settingsSaved;
    // Progress
    std::string_view working;
    std::string_view files;
    std::string_view cancelBackup;
    // Settings dialog
    std::string_view backupFrequency;
    std::string_view everyXHours;
    std::string_view daily;
    std::string_view weekly;
    std::string_view hoursBetween;
    std::string_view day;
    std::string_view time;
    std::string_view browse;
    std::string_view selectFolder;
    std::string_view keepPrevious;
    std::string_view keepExplanation;
    std::string_view saveSettings;
    // History
    std::string_view historyTitle;
    std::string_view historyEmpty;
    std::string_view dateAndTime;
    std::string_view size;
    std::string_view duration;
    std::string_view actions;
    std::string_view verifyBackup;
    std::string_view deleteBackup;
    std::string_view deleteQuestion;
    std::string_view verificationPassed;
    // Statuses
    std::string_view scheduled;
    std::string_view running;
    std::string_view completed;
    std::string_view failed;
    std::string_view cancelled;
    std::string_view verificationFailed;
    // Weekdays, Monday first
    std::string_view weekdays[7];
    // The on-demand check of the whole database file
    std::string_view checkDatabase;
    std::string_view checkingDatabase;
    std::string_view databaseSound;
    std::string_view databaseDamaged;
};

const DatabaseBackupTexts& databaseBackupTexts(AppLanguage language);

}  // namespace shelvora
