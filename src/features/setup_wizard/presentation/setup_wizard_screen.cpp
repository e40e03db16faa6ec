#include "features/setup_wizard/presentation/setup_wizard_screen.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/async_task.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/setup_wizard/presentation/setup_save_queue.h"
#include "features/setup_wizard/presentation/steps/api_endpoint_step.h"
#include "features/setup_wizard/presentation/steps/choice_steps.h"
#include "features/setup_wizard/presentation/steps/completion_step.h"
#include "features/setup_wizard/presentation/steps/org_details_step.h"
#include "features/setup_wizard/presentation/steps/password_setup_step.h"
#include "features/setup_wizard/presentation/steps/registration_step.h"
#include "features/setup_wizard/presentation/steps/system_settings_step.h"

namespace shelvora {
namespace {

constexpr int kWideCardFrom = 800;
constexpr int kCompactBelow = 600;
constexpr int kCardMaxWidth = 1000;
constexpr int kCardMaxHeight = 650;

const SetupWizardTexts& wizardTexts() { return LocalizationScope::current().setupWizard(); }

SetupStepView* createSetupStep(SetupStep step, SetupStepContext& context, QWidget* parent) {
    switch (step) {
        case SetupStep::Language: return new LanguageStep(context, parent);
        case SetupStep::Theme: return new ThemeStep(context, parent);
        case SetupStep::Mode: return new ModeStep(context, parent);
        case SetupStep::Registration: return new RegistrationStep(context, parent);
        case SetupStep::OrgDetails: return new OrgDetailsStep(context, parent);
        case SetupStep::SystemSettings: return new SystemSettingsStep(context, parent);
        case SetupStep::PasswordSetup: return new PasswordSetupStep(context, parent);
        case SetupStep::ApiEndpoint: return new ApiEndpointStep(context, parent);
        case SetupStep::Completion: return new CompletionStep(context, parent);
    }
    return nullptr;
}

}  // namespace

SetupWizardScreen::SetupWizardScreen(AppConfig& config, SetupWizardOptions options, QWidget* parent)
    : QWidget(parent),
      _config(config),
      _options(std::move(options)),
      _saves(new SetupSaveQueue(this)),
      _context{config, *_saves, _options, [this] { finishSetup(); }} {
    setObjectName(QStringLiteral("setupWizardScreen"));
    SupportLogger::log("SetupWizardScreen: Entering setup wizard.");

    _card = new QFrame(this);
    _card->setObjectName(QStringLiteral("setup_wizard_card"));
    auto* column = new QVBoxLayout(_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _progress = new QProgressBar(_card);
    _progress->setObjectName(QStringLiteral("setup_progress"));
    _progress->setTextVisible(false);
    _progress->setFixedHeight(4);
    _progress->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 2px; background: %1; }"
                                            "QProgressBar::chunk { border-radius: 2px; background: %2; }")
                                 .arg(AppColors::withOpacity(AppColors::brandTeal, 0.15).name(QColor::HexArgb),
                                      QColor::fromRgba(AppColors::brandTeal).name()));
    _scroll = new QScrollArea(_card);
    _scroll->setObjectName(QStringLiteral("setup_step_area"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);

    _actions = new QWidget(_card);
    _actions->setObjectName(QStringLiteral("setup_actions"));
    auto* bar = new QHBoxLayout(_actions);
    bar->setContentsMargins(24, 12, 24, 20);
    _back = new QPushButton(_actions);
    _back->setObjectName(QStringLiteral("setup_back_button"));
    _back->setMinimumHeight(48);
    AppTheme::setButtonVariant(_back, ButtonVariant::Secondary);
    connect(_back, &QPushButton::clicked, this, &SetupWizardScreen::previousPage);
    _message = new QLabel(_actions);
    _message->setObjectName(QStringLiteral("setup_validation_message"));
    _message->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _message->setWordWrap(true);
    QFont italic = AppTheme::textFont(13);
    italic.setItalic(true);
    _message->setFont(italic);
    QColor red = QColor::fromRgba(AppColors::error);
    red.setAlphaF(0.8);
    _message->setStyleSheet(QStringLiteral("color: %1;").arg(red.name(QColor::HexArgb)));
    _continue = AppDesignTokens::tealGradientButton(QString(), nullptr,
                                                    {.disabledBackgroundColor = QColor(0xD1, 0xD5, 0xDB),
                                                     .height = 48,
                                                     .width = 200,
                                                     .key = QStringLiteral("setup_continue_button")},
                                                    _actions);
    _continue->setFocusPolicy(Qt::StrongFocus);
    _continue->setIconSize(QSize(18, 18));
    _back->setIconSize(QSize(18, 18));
    bar->addWidget(_back);
    bar->addWidget(_message, 1);
    bar->addWidget(_continue);

    auto* progressRow = new QHBoxLayout;
    progressRow->setContentsMargins(24, 20, 24, 8);
    progressRow->addWidget(_progress);
    column->addLayout(progressRow);
    column->addWidget(_scroll, 1);
    column->addWidget(_actions);

    _notifier = new AppConfigNotifier(config, this);
    connect(_notifier, &AppConfigNotifier::changed, this, &SetupWizardScreen::refresh);
    refresh();
    // The splash hid the window; the wizard brings it back in its own form once it is in place.
    QTimer::singleShot(0, this, [this] { resizeWindow(); });
}

SetupWizardScreen::~SetupWizardScreen() = default;

SetupStep SetupWizardScreen::currentStep() const {
    const auto steps = setupStepsFor(_config.mode());
    return steps[clampSetupStepIndex(_index, steps.size())];
}

std::size_t SetupWizardScreen::stepCount() const { return setupStepsFor(_config.mode()).size(); }

QString SetupWizardScreen::windowTitleText() const {
    const SetupWizardTexts& t = wizardTexts();
    return LocalizationScope::text(_config.mode() == AppMode::Cloud ? t.windowTitleCloud : t.windowTitleLocal);
}

void SetupWizardScreen::refresh() {
    _index = clampSetupStepIndex(_index, stepCount());
    showStep();
    if (_stepView) _stepView->refreshFromConfig();
    refreshActions();
    updateTitle();
}

void SetupWizardScreen::showStep() {
    const AppMode mode = _config.mode();
    const int key = setupStepKey(_index, mode);
    if (key == _shownKey && _stepView) return;
    _shownKey = key;
    // A page is made anew on each arrival, so it reads AppConfig again.
    SetupStepView* next = createSetupStep(currentStep(), _context, nullptr);
    next->setObjectName(QStringLiteral("setup_step_") + QString::number(key));
    if (QWidget* old = _scroll->takeWidget()) old->deleteLater();
    _stepView = next;
    _scroll->setWidget(next);
    _scroll->verticalScrollBar()->setValue(0);
    // The incoming page fades in.
    auto* fade = new QGraphicsOpacityEffect(next);
    next->setGraphicsEffect(fade);
    auto* animation = new QPropertyAnimation(fade, "opacity", next);
    animation->setDuration(300);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QPropertyAnimation::finished, next, [next] { next->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SetupWizardScreen::refreshActions() {
    const SetupWizardTexts& t = wizardTexts();
    const auto steps = setupStepsFor(_config.mode());
    const SetupStep step = currentStep();
    const SetupWizardValues values = SetupWizardValues::of(_config);
    const bool allowed = canContinue(step, values);

    _progress->setRange(0, static_cast<int>(steps.size()));
    _progress->setValue(static_cast<int>(_index + 1));
    _progress->setAccessibleName(LocalizationScope::text(t.progress));
    _actions->setVisible(step != SetupStep::Completion);
    _back->setVisible(_index > 0);
    // The arrows point the reading direction: in Arabic "Back" points right.
    _back->setText(LocalizationScope::text(t.back));
    _back->setIcon(ControlIcons::icon(ControlIcons::arrowBack(18, Qt::white, layoutDirection())));
    _continue->setText(LocalizationScope::text(isFinalizeSetupStep(_index, steps.size()) ? t.finalizeSetup : t.continueLabel));
    _continue->setIcon(ControlIcons::icon(ControlIcons::chevronForward(18, Qt::white, layoutDirection())));
    _continue->setOnTap(allowed && !_moving ? std::function<void()>([this] { nextPage(); }) : nullptr);
    _back->setEnabled(!_moving);
    QString message;
    if (!allowed && showsCredentialsMessage(step, values)) {
        // Names what is still missing, so the user need not hunt for it.
        QStringList labels;
        for (const AdminField field : missingAdminFields(values)) {
            switch (field) {
                case AdminField::Name: labels << LocalizationScope::text(t.fullName); break;
                case AdminField::Designation: labels << LocalizationScope::text(t.designation); break;
                case AdminField::Email: labels << LocalizationScope::text(t.emailAddress); break;
                case AdminField::Phone: labels << LocalizationScope::text(t.phoneNumber); break;
            }
        }
        message = LocalizationScope::text(t.enterMissingCredentials)
                      .arg(labels.join(LocalizationScope::text(t.fieldListSeparator)));
    }
    _message->setText(message);
    const bool compact = width() < kCompactBelow;
    _continue->setFixedWidth(compact ? std::max(120, width() - 200) : 200);
    _continue->setFixedHeight(compact ? 44 : 48);
}

void SetupWizardScreen::nextPage() {
    if (_moving || _finishing) return;
    const auto steps = setupStepsFor(_config.mode());
    const std::size_t count = steps.size();
    const SetupStep step = currentStep();
    if (!canContinue(step, SetupWizardValues::of(_config))) return;
    if (_index + 1 >= count) {
        finishSetup();
        return;
    }
    const SetupStep target = steps[_index + 1];
    const bool local = _config.mode() == AppMode::Local;
    _moving = true;
    refreshActions();
    AppConfig& c = _config;
    _saves->postThen(
        [&c, step, target, local] {
            if (step == SetupStep::PasswordSetup) c.commitPasswordForLogin();
            try {
                c.saveBusinessData();
            } catch (const std::exception& failure) {
                // Cloud mode keeps no administrator here; only local setup depends on this save.
                if (local) throw;
                SupportLogger::error("SetupWizardScreen", "saveBusinessData", failure.what());
            }
            // Setup counts as complete only once the administrator and organization are stored.
            if (target == SetupStep::Completion) {
                c.setSetupComplete(true);
                c.fetchBranding();
            }
        },
        [this, target] {
            _moving = false;
            ++_index;
            SupportLogger::log("SetupWizardScreen: Moving to step " + std::to_string(_index) + " (" +
                               std::string(setupStepTypeName(target)) + ")");
            refresh();
            if (_continue->isVisible() && _continue->hasTapAction()) _continue->setFocus();
            else if (_stepView) _stepView->setFocus();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error("SetupWizardScreen", "nextPage", failureLogText(failure));
            moveFailed(QString::fromStdString(describeFailure(failure)));
        });
}

void SetupWizardScreen::moveFailed(const QString& message) {
    _moving = false;
    refreshActions();
    showAppNotification(this, LocalizationScope::text(wizardTexts().errorPrefix) + message, AppNotificationType::error);
}

void SetupWizardScreen::previousPage() {
    if (_moving || _finishing || _index == 0) return;
    --_index;
    SupportLogger::log("SetupWizardScreen: Returning to step " + std::to_string(_index));
    refresh();
}

void SetupWizardScreen::finishSetup() {
    if (_finishing) return;
    _finishing = true;
    // A modal cover: nothing on the page takes a click or a key until the finish ends.
    _busyOverlay = new QWidget(this);
    _busyOverlay->setObjectName(QStringLiteral("setup_finish_progress"));
    _busyOverlay->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 90);"));
    _busyOverlay->setGeometry(rect());
    auto* centre = new QVBoxLayout(_busyOverlay);
    centre->addWidget(new BusySpinner(40, QColor::fromRgba(AppColors::brandTeal), _busyOverlay), 0, Qt::AlignCenter);
    _busyOverlay->show();
    _busyOverlay->setFocus();
    SupportLogger::log("SetupWizardScreen: Navigating to login after finalized setup...");
    AppConfig& c = _config;
    _saves->postThen(
        [&c] {
            // Reached only through the completion page, which stored everything before setup
            // was marked; a setup still unmarked stores the profile first.
            if (!c.isSetupComplete()) {
                c.saveBusinessData();
                c.setSetupComplete(true);
            }
        },
        [this] {
            if (ScreenStack* stack = ScreenStack::of(this)) {
                stack->replaceWithRoute(this, QString::fromLatin1(AppRoutes::login));
                return;
            }
            _finishing = false;
            delete _busyOverlay;
        },
        [this](std::exception_ptr failure) {
            _finishing = false;
            delete _busyOverlay;
            showAppNotification(this,
                                LocalizationScope::text(wizardTexts().errorPrefix) + QString::fromStdString(describeFailure(failure)),
                                AppNotificationType::error);
        });
}

void SetupWizardScreen::updateTitle() {
    try {
        if (_options.window.updateTitle) _options.window.updateTitle(windowTitleText());
    } catch (const std::exception& failure) {
        SupportLogger::error("SetupWizardScreen", "updateTitle", failure.what());
    }
}

void SetupWizardScreen::resizeWindow() {
    try {
        if (_options.window.setToNormal) {
            _options.window.setToNormal(windowTitleText(), false, QSize(kWindowWidth, kWindowHeight));
        }
    } catch (const std::exception& failure) {
        SupportLogger::error("SetupWizardScreen", "resizeWindow", failure.what());
    }
}

void SetupWizardScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        refreshActions();
        updateTitle();
    }
    // The arrows of Back and Continue turn with the reading direction.
    if (event->type() == QEvent::LayoutDirectionChange) refreshActions();
    // A theme chosen on the theme page recolours the card at once, under the new text colours.
    if (event->type() == QEvent::PaletteChange && _styledDark != AppTheme::isDarkActive()) {
        layoutCard();
        update();
    }
}

void SetupWizardScreen::keyPressEvent(QKeyEvent* event) {
    // Enter moves on wherever a control leaves it unhandled; Alt+Left goes back.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        if (_actions->isVisible() && _continue->hasTapAction()) {
            nextPage();
            return;
        }
    }
    if (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier) {
        previousPage();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SetupWizardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCard();
    refreshActions();
    if (_busyOverlay) _busyOverlay->setGeometry(rect());
}

void SetupWizardScreen::layoutCard() {
    const bool wide = width() >= kWideCardFrom;
    const bool dark = AppTheme::isDarkActive();
    const AppColors::ThemeColors& colours = AppColors::forTheme(dark);
    _styledDark = dark;
    if (wide) {
        const int cardWidth = std::min(kCardMaxWidth, width() - 20);
        const int cardHeight = std::min(kCardMaxHeight, height() - 40);
        _card->setGeometry((width() - cardWidth) / 2, 20, cardWidth, cardHeight);
        _card->setStyleSheet(QStringLiteral("#setup_wizard_card { background: %1; border: 1px solid %2; border-radius: 24px; }")
                                 .arg(QColor::fromRgba(colours.surface).name(), QColor::fromRgba(colours.border).name()));
    } else {
        _card->setGeometry(rect());
        _card->setStyleSheet(QStringLiteral("#setup_wizard_card { background: %1; border: none; border-radius: 0; }")
                                 .arg(QColor::fromRgba(colours.surface).name()));
    }
}

void SetupWizardScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool dark = AppTheme::isDarkActive();
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, dark ? QColor(0x0B, 0x11, 0x21) : QColor(0xF0, 0xFD, 0xFA));
    gradient.setColorAt(1, dark ? QColor(0x13, 0x2A, 0x3A) : QColor(0xE2, 0xE8, 0xF0));
    painter.fillRect(rect(), gradient);
}

}  // namespace shelvora

#include "moc_setup_wizard_screen.cpp"
