#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// The Migration Remap page (features/migration_remap/presentation) owns one
// MigrationRemapCoordinator per context key (MigrationRemapScope: mode, organization, library,
// staff id, user key, role); the coordinator's operations run on workers one at a time and its
// changes reach the page as one queued redraw. The findings table (MigrationRemapValuesTable)
// keeps its model while the rows stay, so a tick only updates the boxes. The dashboard's
// MigrationRemapAvailabilityController is the remap seam: it checks eligibility on a worker, the
// sidebar entry follows it, and closing the Database page checks again.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/widgets/file_path_dialogs.h"
#include "features/migration_remap/application/migration_remap_state.h"
#include "features/migration_remap/presentation/migration_remap_preview_dialog.h"
#include "features/migration_remap/presentation/migration_remap_scope.h"
#include "features/migration_remap/presentation/migration_remap_values_table.h"

class QDialog;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class AppConfigNotifier;
class LibraryService;
class MigrationRemapCoordinator;
class MigrationRemapReviewActionBar;
struct MigrationRemapTexts;

namespace legacy_migration {
class LegacyMigrationService;
}

struct MigrationRemapPageOptions {
    // Leaves the page; refused while an operation runs.
    std::function<void()> onBack;
    // The file questions (tests answer them); none: the platform dialogs.
    OpenPathPicker pickFile;
    SavePathPicker pickSavePath;
    // Shows a dialog of the page and waits for it; none: exec(). Tests answer it before it returns.
    std::function<void(QDialog& dialog)> runDialog;
    // The header's library service (tests).
    std::function<std::shared_ptr<LibraryService>()> library;
    // A coordinator for a scope; none: one over the local store and the legacy migration service.
    std::function<std::shared_ptr<MigrationRemapCoordinator>(const MigrationRemapScope&)> makeCoordinator;
    // The migration service whose copy tool reads the previous database for the local coordinator;
    // none: the installed tool and the per-user working folder.
    std::function<std::shared_ptr<legacy_migration::LegacyMigrationService>()> legacyService;
};

// "Migration Remap": an administrator corrects migrated records field by field after a completed
// migration from the previous library program. The page checks the migration history, takes the
// unchanged previous database or a prepared analysis file, shows the suggested mappings, runs the
// analysis, pages through the findings of collection records and members with a selection kept
// across pages, previews the chosen corrections behind a typed code, applies them and exports a
// review report. Nothing in the library's data changes until a preview is approved.
//
// The coordinator's operations run on workers, one at a time; its changes are drawn on the UI
// thread. A change of mode, organization, library, user or role gives a new coordinator; every
// continuation that finds the page closed or its context changed drops its result.
class MigrationRemapPage : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    explicit MigrationRemapPage(AppConfig& config, MigrationRemapPageOptions options = {}, QWidget* parent = nullptr);
    ~MigrationRemapPage() override;

    // What is drawn, and whether an operation runs (the page's own dispatch included).
    const MigrationRemapState& state() const { return _state; }
    bool isBusy() const { return _pending > 0 || _state.busy(); }
    MigrationRemapCoordinator* coordinator() const { return _coordinator.get(); }
    MigrationRemapValuesTable* valuesTable() const { return _valuesTable; }
    MigrationRemapReviewActionBar* actionBar() const { return _actionBar; }
    MigrationRemapPreviewDialog* previewDialog() const { return _previewDialog; }

    // The page's actions, as its controls run them.
    void load();
    void refresh();
    void choose(bool original);
    void analyze(bool recoverCollectionFields);
    void preview();
    void exportReport();
    void back();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void contextChanged();
    void buildCoordinator();
    // Runs one coordinator operation on a worker; `then` runs after it while the context stays.
    void run(std::function<void(MigrationRemapCoordinator&)> operation, std::function<void()> then = {});
    void stateChanged();
    void operationEnded();
    bool current(const std::string& key) const;
    void showDialog(QDialog& dialog);

    void render();
    void buildMain(QVBoxLayout* column, const MigrationRemapTexts& texts);
    void buildSource(QVBoxLayout* layout, QWidget* card, const MigrationRemapTexts& texts);
    void buildProgress(QVBoxLayout* layout, QWidget* card, const MigrationRemapTexts& texts);
    void buildHistory(QVBoxLayout* column, const MigrationRemapTexts& texts);
    void buildReview(QVBoxLayout* column, const MigrationRemapTexts& texts);
    // Only the table, pager and bar, when nothing else the page shows has changed (a tick).
    bool updateReviewOnly(const MigrationRemapState& previous);
    // Only the progress bar and its line, while an operation's counts move.
    bool updateProgressOnly(const MigrationRemapState& previous);
    MigrationRemapValuesTable::Selection reviewSelection();

    AppConfig& _config;
    MigrationRemapPageOptions _options;
    AppConfigNotifier* _notifier = nullptr;
    MigrationRemapScope _scope;
    std::shared_ptr<MigrationRemapCoordinator> _coordinator;
    MigrationRemapState _state;
    int _pending = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    QString _mappingTab = QStringLiteral("collection");
    QPointer<MigrationRemapPreviewDialog> _previewDialog;

    QVBoxLayout* _column = nullptr;
    QWidget* _body = nullptr;
    QWidget* _reviewHost = nullptr;
    MigrationRemapValuesTable* _valuesTable = nullptr;
    QWidget* _pager = nullptr;
    MigrationRemapReviewActionBar* _actionBar = nullptr;
};

}  // namespace shelvora
