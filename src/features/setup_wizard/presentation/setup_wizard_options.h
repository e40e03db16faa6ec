#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

#include "core/widgets/window_control.h"
#include "features/setup_wizard/domain/recovery_key_notice.h"

class QWidget;

namespace shelvora {

// What the setup wizard needs beyond AppConfig: the window, the system dialogs and browser, the
// logo store and the recovery key. Unset hooks use the system's (dialogs, browser) or do nothing.
struct SetupWizardOptions {
    WindowControl window = WindowControl::inert();
    // Answers the chosen folder, or an empty text when cancelled.
    std::function<QString(QWidget* parent, const QString& title)> chooseFolder;
    // Answers the chosen picture file, or an empty text when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& filter)> chooseImageFile;
    // Whether the browser opened the address.
    std::function<bool(const QString& url)> openUrl;
    // The organization logo store: the stored logo, and storing a picked one (answers its path).
    std::function<std::optional<std::filesystem::path>()> logoPath;
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path& picture)> saveLogo;
    // The installation's recovery key for the completion page of a local setup.
    std::function<RecoveryKeyNotice()> recoveryKey;
    // The cloud service's sign-up page ("Register Organization").
    QString registerUrl;
};

}  // namespace shelvora
