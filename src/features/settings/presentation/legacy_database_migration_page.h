#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/database/legacy_migration/legacy_migration_models.h"
#include "core/widgets/file_path_dialogs.h"

class QVBoxLayout;
class QHBoxLayout;
class QLayout;
class QPushButton;

namespace shelvora {

class AppConfig;
struct LegacyMigrationTexts;
struct TypedConfirmationTexts;

namespace legacy_migration {
class LegacyMigrationService;
struct LegacyMigrationRequest;
}

struct LegacyDatabaseMigrationPageOptions {
    // The close button; the page refuses it while work runs.
    std::function<void()> onClose;
    // The file questions (tests answer them with fixture files); none: the platform dialog.
    OpenPathPicker pickFile;
    SavePathPicker pickSavePath;
    // A new service for each action; none: the local store, the installed copy tool, the full
    // conversion and the per-user working folder.
    std::function<legacy_migration::LegacyMigrationService()> makeService;
    // The yes/no questions before a migration (none: a message box); true only for the confirming button.
    std::function<bool(QWidget* parent, const QString& title, const QString& text, const QString& cancel,
                       const QString& confirm)>
        confirm;
    // The typed-code question before a replacement (none: the typed confirmation dialog).
    std::function<bool(QWidget* parent, const TypedConfirmationTexts& texts)> confirmCode;
    // Called off the UI thread before a preview: the built-in member types exist before any is
    // matched (none: the configured member type service).
    std::function<void(const std::string& tenantId)> prepareMemberTypes;
    // "Complete Migration": the migration is over and the caller refreshes what it shows.
    std::function<void()> onComplete;
};

// "Database Version Migration": the administrator chooses the previous library program's database
// (and, optionally, archives of its images), the page analyses a safe copy of it in the background,
// shows what was recognised and a preview of what the chosen data areas would migrate, then runs
// the migration the library allows (plain into an empty library, merge, replace, or a
// reconciliation of an earlier run) and shows its result. Leaving the page removes the analysis's
// working files.
class LegacyDatabaseMigrationPage : public QWidget {
    Q_OBJECT
public:
    LegacyDatabaseMigrationPage(AppConfig& config, LegacyDatabaseMigrationPageOptions options = {},
                                QWidget* parent = nullptr);
    ~LegacyDatabaseMigrationPage() override;

    bool isBusy() const { return _busy; }
    const std::optional<legacy_migration::LegacyMigrationSession>& session() const { return _session; }
    const std::optional<legacy_migration::LegacyMigrationPreview>& preview() const { return _preview; }
    const std::optional<legacy_migration::LegacyMigrationResult>& result() const { return _result; }
    const std::set<legacy_migration::LegacyMigrationArea>& areas() const { return _areas; }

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
    void changeArea(legacy_migration::LegacyMigrationArea area, bool selected);
    void refreshPreview();
    void previewInBackground(bool prepareMemberTypes);
    void addActions(QLayout* actions, QWidget* column, const LegacyMigrationTexts& texts);
    enum class Run { migrate, merge, replace, reconcile };
    void migrate();
    void mergeAndMigrate();
    void replaceAndMigrate();
    void reconcileMigration();
    void runMigration(Run run);
    void exportReport();
    void completeMigration();
    bool ask(const QString& title, const QString& message, const QString& confirm);
    legacy_migration::LegacyMigrationRequest request(bool withBackupLocation) const;
    void showProgress(const legacy_migration::LegacyMigrationProgress& progress);
    legacy_migration::LegacyMigrationService makeService() const;
    void discardInBackground();

    AppConfig& _config;
    LegacyDatabaseMigrationPageOptions _options;
    std::optional<legacy_migration::LegacyMigrationSession> _session;
    std::optional<legacy_migration::LegacyMigrationPreview> _preview;
    std::optional<legacy_migration::LegacyMigrationResult> _result;
    std::optional<legacy_migration::LegacyMigrationProgress> _progress;
    std::optional<std::string> _error;
    std::optional<std::string> _sourcePath;
    std::optional<std::string> _coverImagesZipPath;
    std::optional<std::string> _profileImagesZipPath;
    std::set<legacy_migration::LegacyMigrationArea> _areas;
    bool _busy = false;
    std::shared_ptr<ProgressRelay> _relay;
    QPushButton* _close = nullptr;
    QWidget* _body = nullptr;
};

}  // namespace shelvora
