#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/database/legacy_migration/legacy_migration_models.h"
#include "core/widgets/file_path_dialogs.h"

class QVBoxLayout;
class QPushButton;

namespace shelvora {

class AppConfig;
struct LegacyMigrationTexts;

namespace legacy_migration {
class LegacyMigrationService;
}

struct LegacyDatabaseMigrationPageOptions {
    // The close button; the page refuses it while work runs.
    std::function<void()> onClose;
    // The file questions (tests answer them with fixture files); none: the platform dialog.
    OpenPathPicker pickFile;
    // A new service for each action; none: the installed copy tool and the per-user working folder.
    std::function<legacy_migration::LegacyMigrationService()> makeService;
};

// "Database Version Migration": the administrator chooses the previous library program's database
// (and, optionally, archives of its images), the page analyses a safe copy of it in the background
// and shows what was recognised: the database model, the record counts and every finding with its
// severity. Leaving the page removes the analysis's working files.
class LegacyDatabaseMigrationPage : public QWidget {
    Q_OBJECT
public:
    LegacyDatabaseMigrationPage(AppConfig& config, LegacyDatabaseMigrationPageOptions options = {},
                                QWidget* parent = nullptr);
    ~LegacyDatabaseMigrationPage() override;

    bool isBusy() const { return _busy; }
    const std::optional<legacy_migration::LegacyMigrationSession>& session() const { return _session; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct ProgressRelay;

    void render();
    void buildMigrationList(QVBoxLayout* layout, const LegacyMigrationTexts& texts);
    void pickAndAnalyze();
    void analyzePath(const std::string& path);
    void pickImagesZip(legacy_migration::LegacyMigrationArea area);
    void clearImagesZip(legacy_migration::LegacyMigrationArea area);
    void discard();
    void retry();
    void showProgress(const legacy_migration::LegacyMigrationProgress& progress);
    legacy_migration::LegacyMigrationService makeService() const;
    void discardInBackground();

    AppConfig& _config;
    LegacyDatabaseMigrationPageOptions _options;
    std::optional<legacy_migration::LegacyMigrationSession> _session;
    std::optional<legacy_migration::LegacyMigrationProgress> _progress;
    std::optional<std::string> _error;
    std::optional<std::string> _sourcePath;
    std::optional<std::string> _coverImagesZipPath;
    std::optional<std::string> _profileImagesZipPath;
    bool _busy = false;
    std::shared_ptr<ProgressRelay> _relay;
    QPushButton* _close = nullptr;
    QWidget* _body = nullptr;
};

}  // namespace shelvora
