#include "features/settings/presentation/software_update_page.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/status_icons.h"
#include "features/settings/presentation/software_release_notes_list.h"
#include "features/settings/presentation/software_update_dialogs.h"
#include "features/settings/presentation/software_update_progress.h"
#include "features/settings/presentation/software_update_visuals.h"

namespace shelvora {

namespace {

using LocalizationScope::text;

constexpr int kTileSize = 44;
constexpr int kTileIconSize = 24;
constexpr int kButtonHeight = 48;

QString shownValue(const std::optional<std::string>& value) {
    if (!value || QString::fromStdString(*value).trimmed().isEmpty()) return QString::fromUtf8(SoftwareUpdatePage::kNoValue);
    return QString::fromStdString(*value);
}

}  // namespace

SoftwareUpdatePage::SoftwareUpdatePage(SoftwareUpdatePageOptions options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("softwareUpdatePage"));
    build();
    restyle();
    check();
}

std::shared_ptr<SoftwareUpdateBackend> SoftwareUpdatePage::backend() {
    if (!_backend) _backend = _options.createBackend ? _options.createBackend() : createSoftwareUpdateBackend();
    return _backend;
}

QWidget* SoftwareUpdatePage::valueRow(const QString& objectName, QLabel** label, QLabel** value, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(objectName);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    *label = new QLabel(row);
    (*label)->setObjectName(QStringLiteral("valueLabel"));
    AppTheme::setTextRole(*label, TextRole::BodyMedium);
    layout->addWidget(*label);
    layout->addStretch();
    *value = new QLabel(row);
    (*value)->setObjectName(QStringLiteral("valueText"));
    (*value)->setTextFormat(Qt::PlainText);  // versions come from the release service
    (*value)->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    AppTheme::setTextRole(*value, TextRole::BodyLarge);
    (*value)->setStyleSheet(QStringLiteral("font-weight: 700;"));
    layout->addWidget(*value);
    return row;
}

void SoftwareUpdatePage::build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The page header: only the way back for now.
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pageHeader"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 12, 16, 4);
    _back = new QToolButton(header);
    _back->setObjectName(QStringLiteral("backButton"));
    _back->setIconSize(QSize(20, 20));
    _back->setCursor(Qt::PointingHandCursor);
    connect(_back, &QToolButton::clicked, this, &SoftwareUpdatePage::closeRequested);
    headerLayout->addWidget(_back);
    headerLayout->addStretch();
    root->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("pageScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    root->addWidget(scroll, 1);

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(24, 8, 24, 24);

    // No drop shadow on this card: a shadow effect would stop the "Update now" button inside it
    // from drawing its content, which has an effect of its own.
    _card = new QFrame(body);
    _card->setObjectName(QStringLiteral("softwareUpdateCard"));
    AppTheme::setCard(_card);
    _card->setMaximumWidth(kCardMaxWidth);
    _card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* cardLayout = new QVBoxLayout(_card);
    cardLayout->setContentsMargins(28, 24, 28, 24);
    cardLayout->setSpacing(16);

    // Title row.
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(14);
    _tile = new QLabel(_card);
    _tile->setObjectName(QStringLiteral("pageIconTile"));
    _tile->setFixedSize(kTileSize, kTileSize);
    _tile->setAlignment(Qt::AlignCenter);
    titleRow->addWidget(_tile);
    _title = new QLabel(_card);
    _title->setObjectName(QStringLiteral("pageTitle"));
    AppTheme::setTextRole(_title, TextRole::TitleLarge);
    titleRow->addWidget(_title);
    _checkingSpinner = new BusySpinner(18, QColor::fromRgba(AppColors::brandTeal), _card);
    _checkingSpinner->setObjectName(QStringLiteral("checkingIndicator"));
    titleRow->addWidget(_checkingSpinner);
    titleRow->addStretch();
    cardLayout->addLayout(titleRow);

    cardLayout->addWidget(valueRow(QStringLiteral("currentVersionRow"), &_currentLabel, &_currentValue, _card));

    _errorLabel = new QLabel(_card);
    _errorLabel->setObjectName(QStringLiteral("checkFailedText"));
    _errorLabel->setWordWrap(true);
    cardLayout->addWidget(_errorLabel);

    _upToDateLabel = new QLabel(_card);
    _upToDateLabel->setObjectName(QStringLiteral("upToDateText"));
    _upToDateLabel->setWordWrap(true);
    AppTheme::setTextRole(_upToDateLabel, TextRole::BodyLarge);
    cardLayout->addWidget(_upToDateLabel);

    _releaseSection = new QWidget(_card);
    _releaseSection->setObjectName(QStringLiteral("releaseSection"));
    auto* releaseLayout = new QVBoxLayout(_releaseSection);
    releaseLayout->setContentsMargins(0, 0, 0, 0);
    releaseLayout->setSpacing(12);
    releaseLayout->addWidget(valueRow(QStringLiteral("latestVersionRow"), &_latestLabel, &_latestValue, _releaseSection));
    _whatsNewHeading = new QLabel(_releaseSection);
    _whatsNewHeading->setObjectName(QStringLiteral("whatsNewHeading"));
    AppTheme::setTextRole(_whatsNewHeading, TextRole::TitleMedium);
    releaseLayout->addWidget(_whatsNewHeading);
    _notesFrame = new QFrame(_releaseSection);
    _notesFrame->setObjectName(QStringLiteral("notesFrame"));
    _notesLayout = new QVBoxLayout(_notesFrame);
    _notesLayout->setContentsMargins(16, 14, 4, 14);
    releaseLayout->addWidget(_notesFrame);
    _progressView = new SoftwareUpdateProgress(std::nullopt, _releaseSection);
    releaseLayout->addWidget(_progressView);
    cardLayout->addWidget(_releaseSection);

    // Buttons.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    _checkButton = new QPushButton(_card);
    _checkButton->setObjectName(QStringLiteral("checkForUpdatesButton"));
    connect(_checkButton, &QPushButton::clicked, this, &SoftwareUpdatePage::check);
    buttons->addWidget(_checkButton);
    _laterButton = new QPushButton(_card);
    _laterButton->setObjectName(QStringLiteral("updateLaterButton"));
    connect(_laterButton, &QPushButton::clicked, this, &SoftwareUpdatePage::postpone);
    buttons->addWidget(_laterButton);

    auto* updateContent = new QWidget;
    auto* updateLayout = new QHBoxLayout(updateContent);
    updateLayout->setContentsMargins(0, 0, 0, 0);
    updateLayout->setSpacing(10);
    _updateIcon = new QLabel(updateContent);
    _updateIcon->setPixmap(SoftwareUpdateIcons::update(18, Qt::white));
    updateLayout->addWidget(_updateIcon);
    _updateSpinner = new BusySpinner(18, Qt::white, updateContent);
    _updateSpinner->setObjectName(QStringLiteral("updateNowSpinner"));
    updateLayout->addWidget(_updateSpinner);
    _updateText = new QLabel(updateContent);
    _updateText->setObjectName(QStringLiteral("updateNowText"));
    _updateText->setStyleSheet(QStringLiteral("color: white; font-size: 15px; font-weight: 700;"));
    updateLayout->addWidget(_updateText);
    _updateButton = AppDesignTokens::tealGradientButton(
        updateContent, nullptr, updateButtonOptions(kButtonHeight, QStringLiteral("updateNowButton")),
        _card);
    _updateButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    buttons->addWidget(_updateButton);
    buttons->addStretch();
    cardLayout->addSpacing(4);
    cardLayout->addLayout(buttons);

    // The card takes the width there is, up to its maximum, and stays centred beyond that.
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(_card, 1000);
    centre->addStretch(1);
    bodyLayout->addLayout(centre);
    bodyLayout->addStretch();
    scroll->setWidget(body);
}

void SoftwareUpdatePage::restyle() {
    _dark = AppTheme::isDarkActive();
    const AppColors::ThemeColors& colours = AppColors::forTheme(_dark);
    const QColor teal = QColor::fromRgba(AppColors::brandTeal);
    _tile->setStyleSheet(QStringLiteral("background-color: %1; border-radius: %2px;")
                             .arg(cssColour(AppColors::withOpacity(AppColors::brandTeal, _dark ? 0.18 : 0.12)))
                             .arg(AppRadii::control));
    _tile->setPixmap(SoftwareUpdateIcons::update(kTileIconSize, teal));
    _errorLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 600;")
                                   .arg(QColor::fromRgba(AppColors::error).name()));
    _notesFrame->setStyleSheet(QStringLiteral("QFrame#notesFrame { background-color: %1; border: 1px solid %2;"
                                              " border-radius: %3px; }")
                                   .arg(cssColour(QColor::fromRgba(colours.raisedSurface)),
                                        cssColour(QColor::fromRgba(colours.border)))
                                   .arg(AppRadii::control));
    styleOutlinedButton(_checkButton, _dark);
    styleOutlinedButton(_laterButton, _dark);
    _checkButton->setIcon(QIcon(StatusIcons::restart(18, teal)));
    _laterButton->setIcon(QIcon(SoftwareUpdateIcons::later(18, teal)));
    _back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack, nullptr, _back));
    if (_notes) {
        // Its dividers take the theme's hairline colour when built.
        _notesLayout->removeWidget(_notes);
        delete _notes;
        _notes = nullptr;
    }
    refresh();
}

void SoftwareUpdatePage::refresh() {
    const AppLocalizations& l = LocalizationScope::current();
    const bool updateAvailable = _release && _release->updateAvailable;
    const bool busy = _installing || _postponing;

    _back->setToolTip(text(l.softwareUpdate_back()));
    _back->setAccessibleName(text(l.softwareUpdate_back()));
    _title->setText(text(l.softwareUpdate_title()));
    _checkingSpinner->setVisible(_checking);
    _currentLabel->setText(text(l.softwareUpdate_currentVersion()));
    _currentValue->setText(_release ? shownValue(_release->currentVersion) : QString::fromUtf8(kNoValue));

    // At most one status: the failure, "up to date", or the update with its notes. Nothing while
    // a check is running and nothing is known yet.
    const bool showError = _error.has_value();
    const bool showRelease = !showError && updateAvailable;
    const bool showUpToDate = !showError && !showRelease && !_checking;
    _errorLabel->setText(text(l.softwareUpdate_checkFailed()));
    _errorLabel->setVisible(showError);
    _upToDateLabel->setText(text(l.softwareUpdate_upToDate()));
    _upToDateLabel->setVisible(showUpToDate);
    _releaseSection->setVisible(showRelease);
    if (showRelease) {
        _latestLabel->setText(text(l.softwareUpdate_latestVersion()));
        _latestValue->setText(shownValue(_release->latestVersion));
        _whatsNewHeading->setText(text(l.softwareUpdate_whatsNew()));
        if (!_notes || _notes->release() != *_release) {
            if (_notes) {
                _notesLayout->removeWidget(_notes);
                delete _notes;
            }
            _notes = new SoftwareReleaseNotesList(*_release, _notesFrame);
            _notesLayout->addWidget(_notes);
        }
        _progressView->setVisible(_installing);
        _progressView->setProgress(_progress);
    }

    _checkButton->setText(text(l.softwareUpdate_checkForUpdates()));
    _checkButton->setEnabled(!_checking && !busy);

    _laterButton->setText(text(l.softwareUpdate_updateLater()));
    _laterButton->setVisible(updateAvailable && !_release->requiredUpdate());
    _laterButton->setEnabled(!busy);
    if (_postponing && !_laterSpinner) {
        _laterSpinner = new ButtonIconSpinner(_laterButton, QColor::fromRgba(AppColors::brandTeal));
    } else if (!_postponing && _laterSpinner) {
        delete _laterSpinner;
        _laterSpinner = nullptr;
    }

    _updateButton->setVisible(updateAvailable);
    _updateButton->setOnTap(busy ? std::function<void()>() : [this] { install(); });
    _updateText->setText(_installing ? text(l.softwareUpdate_preparing()) : text(l.softwareUpdate_updateNow()));
    _updateIcon->setVisible(!_installing);
    _updateSpinner->setVisible(_installing);
    _updateButton->updateGeometry();
}

void SoftwareUpdatePage::check() {
    _checking = true;
    _error.reset();
    refresh();
    std::shared_ptr<SoftwareUpdateBackend> service;
    try {
        service = backend();
    } catch (const std::exception& failure) {
        _error = failure.what();
    } catch (...) {
        _error = describeFailure(std::current_exception());
    }
    if (!service) {
        if (!_error) _error = "The update service is unavailable.";
        _checking = false;
        refresh();
        return;
    }
    runInBackground(
        this, [service] { return service->check(); },
        [this](SoftwareReleaseInfo release) {
            _release = std::move(release);
            _checking = false;
            refresh();
        },
        [this](std::exception_ptr failure) {
            _error = describeFailure(failure);
            _checking = false;
            refresh();
        },
        softwareUpdateBackground(&_checks));
}

void SoftwareUpdatePage::install() {
    if (!_release || _installing || _postponing) return;
    QPointer<SoftwareUpdatePage> self(this);
    confirmSoftwareUpdate(this, [self](bool confirmed) {
        if (confirmed && self) self->startInstall();
    });
}

void SoftwareUpdatePage::startInstall() {
    if (!_release || !_backend || _installing || _postponing) return;
    _installing = true;
    _progress.reset();
    _error.reset();
    refresh();

    const std::uint64_t token = _installs.next();
    auto onProgress = progressOnUiThread(this, [this, token](double fraction) {
        if (!_installs.isNewest(token) || !_installing) return;
        _progress = fraction;
        _progressView->setProgress(fraction);
    });
    std::shared_ptr<SoftwareUpdateBackend> service = _backend;
    runInBackground(
        this, [service, release = *_release, onProgress] { service->install(release, onProgress); },
        [this, token] {
            // The installer now closes the application; until it does the page is idle again.
            if (!_installs.isNewest(token)) return;
            _installing = false;
            refresh();
        },
        [this, token](std::exception_ptr failure) {
            if (!_installs.isNewest(token)) return;
            _error = describeFailure(failure);
            _installing = false;
            refresh();
        },
        softwareUpdateBackground());
}

void SoftwareUpdatePage::postpone() {
    if (!_release || _release->requiredUpdate() || _installing || _postponing || !_backend) return;
    _postponing = true;
    refresh();
    std::shared_ptr<SoftwareUpdateBackend> service = _backend;
    runInBackground(
        this, [service] { service->remindLater(); },
        [this] {
            _postponing = false;
            refresh();
            SnackBar::showMessage(this, text(LocalizationScope::current().softwareUpdate_postponed()));
            emit closeRequested();
        },
        [this](std::exception_ptr) {
            _postponing = false;
            refresh();
            SnackBar::showMessage(this, text(LocalizationScope::current().softwareUpdate_postponeFailed()));
        },
        softwareUpdateBackground());
}

void SoftwareUpdatePage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) refresh();  // the notes list redoes its own texts
    if (event->type() == QEvent::PaletteChange && AppTheme::isDarkActive() != _dark) restyle();
    if (event->type() == QEvent::LayoutDirectionChange) {
        _back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack, nullptr, _back));
    }
}

}  // namespace shelvora

#include "moc_software_update_page.cpp"
