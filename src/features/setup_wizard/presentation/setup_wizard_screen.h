#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// The first-run setup wizard (features/setup_wizard): the step lists and Continue rules are plain
// functions in domain/setup_steps (also the country search, the time-zone choices cached per
// minute, the logo crop geometry); the screen and its pages are in presentation (pages under
// steps/, the country picker, logo dialog and endpoint editor under widgets/). Every edit and
// every forward move goes through the wizard's SetupSaveQueue: saves run off the UI thread one
// after another, typing coalesces to the newest values, and a move waits behind the edits typed
// before it. The backup folder is checked by core/services/backup_configuration through
// BackupService::saveConfiguration (LocalBackupService). Its texts are one table per language
// (core/localization/setup_wizard_texts_*.cpp) reached through AppLocalizations::setupWizard().

#include <QWidget>

#include <cstddef>

#include "features/setup_wizard/domain/setup_steps.h"
#include "features/setup_wizard/presentation/setup_step_view.h"
#include "features/setup_wizard/presentation/setup_wizard_options.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace shelvora {

class AppConfig;
class AppConfigNotifier;
class BrandButton;
class SetupSaveQueue;

// The first-run setup wizard: the steps of the chosen mode (8 local, 5 cloud) in one card with a
// progress bar, Back and Continue. Continue follows each step's rule; a forward move saves the
// administrator and organization off the UI thread (Continue is disabled meanwhile) and moves
// only when they are stored. Setup is marked complete on arriving at the completion page, after
// both are stored with the password's hash; "Go to Sign In" opens the login screen in its place.
class SetupWizardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowWidth = 1000;
    static constexpr int kWindowHeight = 700;

    SetupWizardScreen(AppConfig& config, SetupWizardOptions options, QWidget* parent = nullptr);
    ~SetupWizardScreen() override;

    std::size_t currentIndex() const { return _index; }
    SetupStep currentStep() const;
    std::size_t stepCount() const;
    SetupStepView* currentStepView() const { return _stepView; }
    bool isMoving() const { return _moving; }
    bool isFinishing() const { return _finishing; }
    QString windowTitleText() const;

    // Continue and Back (also bound to the buttons and to Enter / Alt+Left).
    void nextPage();
    void previousPage();
    // The completion page's "Go to Sign In".
    void finishSetup();

    BrandButton* continueButton() const { return _continue; }
    QPushButton* backButton() const { return _back; }
    QLabel* validationMessage() const { return _message; }
    QProgressBar* progressBar() const { return _progress; }
    SetupSaveQueue* saves() const { return _saves; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void showStep();
    void refreshActions();
    void updateTitle();
    void resizeWindow();
    void layoutCard();
    void moveFailed(const QString& message);

    AppConfig& _config;
    SetupWizardOptions _options;
    AppConfigNotifier* _notifier = nullptr;
    SetupSaveQueue* _saves = nullptr;
    SetupStepContext _context;
    std::size_t _index = 0;
    int _shownKey = -1;
    bool _moving = false;
    bool _finishing = false;
    bool _styledDark = false;  // the theme the card's colours were set for

    QFrame* _card = nullptr;
    QProgressBar* _progress = nullptr;
    QScrollArea* _scroll = nullptr;
    SetupStepView* _stepView = nullptr;
    QWidget* _actions = nullptr;
    QPushButton* _back = nullptr;
    QLabel* _message = nullptr;
    BrandButton* _continue = nullptr;
    QWidget* _busyOverlay = nullptr;
};

}  // namespace shelvora
