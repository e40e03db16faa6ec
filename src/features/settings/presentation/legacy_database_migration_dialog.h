#pragma once

#include <QDialog>

#include "features/settings/presentation/legacy_database_migration_page.h"

namespace shelvora {

class AppConfig;

// The migration page as the Database page shows it: a modal dialog 960 wide and as high as the
// window less 64. A click outside never closes it; the page's close button and Esc do, except while
// the page is working. It is accepted when the user completes a finished migration.
class LegacyDatabaseMigrationDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 960;
    static constexpr int kWindowMargin = 64;

    // The page's own close and completion are the dialog's; the other options reach the page as given.
    LegacyDatabaseMigrationDialog(AppConfig& config, LegacyDatabaseMigrationPageOptions options, QWidget* parent);

    LegacyDatabaseMigrationPage* page() const { return _page; }
    // Refused while the page works; the window's close button comes here too.
    void reject() override;

private:
    LegacyDatabaseMigrationPage* _page = nullptr;
};

}  // namespace shelvora
