#include "features/dashboard/presentation/profile_camera_capture_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/localization_scope.h"
#include "features/auth/presentation/sign_in_icons.h"
#include "platform/camera.h"

namespace shelvora {

namespace {
const ProfileAboutTexts& cameraTexts() { return LocalizationScope::current().profileAbout(); }
}  // namespace

ProfileCameraCaptureDialog::ProfileCameraCaptureDialog(std::shared_ptr<CameraProvider> provider, QWidget* parent)
    : QDialog(parent), _provider(std::move(provider)) {
    setObjectName(QStringLiteral("profile_camera_dialog"));
    setModal(true);
    setMaximumWidth(520);
    setMinimumWidth(420);
    const ProfileAboutTexts& t = cameraTexts();
    setWindowTitle(LocalizationScope::text(t.captureTitle));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 18, 22, 20);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(LocalizationScope::text(t.captureTitle), this);
    title->setFont(AppTheme::textFont(18, QFont::Bold));
    _close = new QToolButton(this);
    _close->setText(QStringLiteral("✕"));
    _close->setToolTip(LocalizationScope::text(t.close));
    connect(_close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(title, 1);
    header->addWidget(_close);
    column->addLayout(header);

    _preview = new QStackedWidget(this);
    _preview->setFixedHeight(320);
    _preview->setStyleSheet(QStringLiteral("QStackedWidget { background: rgba(15,23,42,0.85); border-radius: 16px; }"));
    auto* spinnerPage = new QWidget(_preview);
    auto* spinnerRow = new QVBoxLayout(spinnerPage);
    spinnerRow->addWidget(new BusySpinner(32, QColor(0x14, 0xB8, 0xA6), spinnerPage), 0, Qt::AlignCenter);
    auto* errorPage = new QWidget(_preview);
    auto* errorColumn = new QVBoxLayout(errorPage);
    errorColumn->addStretch(1);
    auto* off = new QLabel(errorPage);
    off->setPixmap(SignInIcons::camera(40, QColor(0xEF, 0x44, 0x44)));
    off->setAlignment(Qt::AlignCenter);
    _errorLabel = new QLabel(errorPage);
    _errorLabel->setObjectName(QStringLiteral("camera-error"));
    _errorLabel->setAlignment(Qt::AlignCenter);
    _errorLabel->setWordWrap(true);
    _errorLabel->setStyleSheet(QStringLiteral("color: #f8fafc; font-weight: bold;"));
    auto* explanation = new QLabel(LocalizationScope::text(t.cameraBlocked), errorPage);
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignCenter);
    explanation->setStyleSheet(QStringLiteral("color: #cbd5e1;"));
    _retry = new QPushButton(LocalizationScope::text(t.retryCamera), errorPage);
    _retry->setObjectName(QStringLiteral("camera-retry"));
    connect(_retry, &QPushButton::clicked, this, [this] { initialize(true); });
    errorColumn->addWidget(off);
    errorColumn->addWidget(_errorLabel);
    errorColumn->addWidget(explanation);
    errorColumn->addWidget(_retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);
    _live = new QWidget(_preview);
    new QVBoxLayout(_live);
    _preview->addWidget(spinnerPage);
    _preview->addWidget(errorPage);
    _preview->addWidget(_live);
    column->addWidget(_preview);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    _cancel = new QPushButton(LocalizationScope::text(t.cancel), this);
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    _capture = new QPushButton(this);
    _capture->setObjectName(QStringLiteral("camera-capture"));
    _capture->setIcon(QIcon(SignInIcons::camera(18, Qt::white)));
    connect(_capture, &QPushButton::clicked, this, &ProfileCameraCaptureDialog::capture);
    footer->addWidget(_cancel);
    footer->addWidget(_capture);
    column->addLayout(footer);
    initialize();
}

ProfileCameraCaptureDialog::~ProfileCameraCaptureDialog() {
    *_alive = false;
    releaseCamera();
}

void ProfileCameraCaptureDialog::releaseCamera() {
    if (_controller) _controller->dispose();
    _controller.reset();
}

void ProfileCameraCaptureDialog::initialize(bool isRetry) {
    if (_capturing) return;
    releaseCamera();
    _initializing = true;
    _error.clear();
    refresh();
    if (isRetry) SupportLogger::action("ProfileEditPage", "retryCameraAccess");
    if (!_provider) {
        _initializing = false;
        _error = LocalizationScope::text(cameraTexts().noCamera);
        refresh();
        return;
    }
    std::weak_ptr<bool> alive = _alive;
    _provider->availableCameras([this, alive](const std::vector<CameraDescription>& cameras) {
        if (alive.expired() || !*alive.lock()) return;
        if (cameras.empty()) {
            SupportLogger::log("ProfileEditPage: cameraInitialize NO_CAMERA");
            _initializing = false;
            _error = LocalizationScope::text(cameraTexts().noCamera);
            refresh();
            return;
        }
        _controller = _provider->createController(cameras.front(), CameraResolutionPreset::Medium);
        CameraController* opening = _controller.get();
        opening->initialize([this, alive, opening](const QString& error) {
            if (alive.expired() || !*alive.lock() || _controller.get() != opening) return;
            _initializing = false;
            if (!error.isEmpty()) {
                SupportLogger::error("ProfileEditPage", "cameraInitialize", error.toStdString());
                releaseCamera();
                _error = LocalizationScope::text(cameraTexts().cameraOpenFailed);
            } else {
                QWidget* preview = _controller->createPreview(_live);
                _live->layout()->addWidget(preview);
            }
            refresh();
        });
    });
}

void ProfileCameraCaptureDialog::capture() {
    if (!_controller || !_controller->isInitialized() || _controller->isTakingPicture() || _capturing) return;
    _capturing = true;
    _error.clear();
    refresh();
    std::weak_ptr<bool> alive = _alive;
    _controller->takePicture([this, alive](const QByteArray& jpeg, const QString& error) {
        if (alive.expired() || !*alive.lock()) return;
        if (!error.isEmpty() || jpeg.isEmpty()) {
            SupportLogger::error("ProfileEditPage", "cameraCapture", error.toStdString());
            _capturing = false;
            _error = LocalizationScope::text(cameraTexts().captureFailed);
            refresh();
            return;
        }
        _result = jpeg;
        accept();
    });
}

void ProfileCameraCaptureDialog::refresh() {
    const ProfileAboutTexts& t = cameraTexts();
    const bool failed = !_error.isEmpty();
    _preview->setCurrentIndex(_initializing ? 0 : failed ? 1 : 2);
    _errorLabel->setText(_error);
    _capture->setText(LocalizationScope::text(_capturing ? t.capturing : t.capture));
    _capture->setEnabled(!_initializing && _error.isEmpty() && !_capturing && _controller);
    _close->setEnabled(!_capturing);
    _cancel->setEnabled(!_capturing);
    _retry->setEnabled(!_capturing);
    if (failed) _retry->setFocus();
}

}  // namespace shelvora

#include "moc_profile_camera_capture_dialog.cpp"
