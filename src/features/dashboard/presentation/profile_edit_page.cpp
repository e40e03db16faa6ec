#include "features/dashboard/presentation/profile_edit_page.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/auth_service.h"
#include "core/services/profile_image_service.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/phone_number_utils.h"
#include "core/utils/guarded_files.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "features/auth/domain/login_rules.h"
#include "features/auth/presentation/sign_in_icons.h"
#include "features/dashboard/presentation/profile_camera_capture_dialog.h"
#include "features/setup_wizard/presentation/widgets/country_code_picker.h"
#include "features/setup_wizard/presentation/widgets/logo_adjust_dialog.h"
#include "platform/camera.h"
#include "platform/profile_picture_store.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

const ProfileAboutTexts& profileTexts() { return LocalizationScope::current().profileAbout(); }
QString p8(std::string_view text) { return LocalizationScope::text(text); }

std::string modeName(AppMode mode) { return mode == AppMode::Cloud ? "cloud" : "local"; }

QString profileServiceText(AppMode mode, const std::optional<std::string>& message, std::string_view fallback,
                           const std::optional<std::string>& code) {
    const std::optional<std::string> given =
        message && !trim(*message).empty() ? message : std::optional<std::string>(std::string(fallback));
    return QString::fromStdString(loginServiceMessage(mode, LocalizationScope::current().language(), given, fallback, code));
}

QLineEdit* profileField(QWidget* parent, const char* name, bool obscured = false) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumHeight(44);
    if (obscured) edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QLabel* fieldLabel(QWidget* parent, std::string_view text) {
    auto* label = new QLabel(p8(text), parent);
    label->setFont(AppTheme::textFont(12, QFont::Bold));
    return label;
}

QFrame* sectionCard(QWidget* parent) {
    auto* card = new QFrame(parent);
    AppTheme::setCard(card);
    return card;
}

std::optional<std::string> defaultSavePicture(const QByteArray& picture, bool isCloud, const std::string& id) {
    return storeProfilePicture(picture, isCloud, id);
}

}  // namespace

ProfileEditPage::ProfileEditPage(AppConfig& config, ProfileEditPageOptions options, QWidget* parent)
    : QWidget(parent), _config(config), _options(std::move(options)) {
    setObjectName(QStringLiteral("profileEditPage"));
    _values = profileFormFromSession(config);
    build();
    _savedSignature = profileSignature(_values);
    // Attached after filling, so filling is not an edit. A message from the check before a save
    // (a blank name, a short or mismatched password) goes once its section is edited.
    for (auto* edit : {_name, _designation, _phone}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { editedProfile(); });
    }
    for (auto* edit : {_currentPassword, _newPassword, _confirmPassword}) {
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (_passwordCheckShown) _passwordError.reset();
            _passwordCheckShown = false;
            readInputs();
        });
    }
    connect(_address, &QPlainTextEdit::textChanged, this, [this] { editedProfile(); });
    refresh();
}

void ProfileEditPage::build() {
    const ProfileAboutTexts& t = profileTexts();
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 10, 16, 0);
    auto* back = new QPushButton(QStringLiteral("←  ") + p8(t.back), this);
    back->setObjectName(QStringLiteral("profile-back"));
    AppTheme::setButtonVariant(back, ButtonVariant::Text);
    connect(back, &QPushButton::clicked, this, [this] {
        if (_options.onBack) _options.onBack();
    });
    bar->addWidget(back);
    bar->addStretch(1);
    page->addLayout(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(28, 12, 28, 32);
    bodyRow->setSpacing(22);

    auto* profile = sectionCard(body);
    auto* profileColumn = new QVBoxLayout(profile);
    profileColumn->setContentsMargins(24, 22, 24, 22);
    profileColumn->setSpacing(8);
    auto* head = new QHBoxLayout;
    _avatar = new QLabel(profile);
    _avatar->setObjectName(QStringLiteral("profile-avatar"));
    _avatar->setFixedSize(76, 76);
    auto* headText = new QVBoxLayout;
    _headerName = new QLabel(profile);
    _headerName->setFont(AppTheme::textFont(22, QFont::Bold));
    auto* chips = new QHBoxLayout;
    auto* roleLabel = new QLabel(p8(t.role), profile);
    roleLabel->setStyleSheet(QStringLiteral("QLabel { border: 1px solid rgba(148,163,184,0.5); border-radius: 10px; padding: 2px 10px; }"));
    _roleChip = new QLabel(profile);
    _roleChip->setObjectName(QStringLiteral("profile-role"));
    _roleChip->setStyleSheet(QStringLiteral("QLabel { background: rgba(20,184,166,0.16); color: #0d9488; border-radius: 10px; padding: 2px 10px; font-weight: bold; }"));
    chips->addWidget(roleLabel);
    chips->addWidget(_roleChip);
    chips->addStretch(1);
    auto* pictureButtons = new QHBoxLayout;
    _chooseImage = new QPushButton(p8(t.chooseImage), profile);
    _chooseImage->setObjectName(QStringLiteral("profile-choose-image-action"));
    _camera = new QPushButton(p8(t.camera), profile);
    _camera->setObjectName(QStringLiteral("profile-camera-action"));
    for (auto* button : {_chooseImage, _camera}) {
        AppTheme::setButtonVariant(button, ButtonVariant::Secondary);
        button->setMinimumHeight(40);
        pictureButtons->addWidget(button);
    }
    pictureButtons->addStretch(1);
    connect(_chooseImage, &QPushButton::clicked, this, &ProfileEditPage::pickProfileImage);
    connect(_camera, &QPushButton::clicked, this, &ProfileEditPage::captureProfileImage);
    headText->addWidget(_headerName);
    headText->addLayout(chips);
    headText->addLayout(pictureButtons);
    head->addWidget(_avatar, 0, Qt::AlignTop);
    head->addSpacing(14);
    head->addLayout(headText, 1);
    profileColumn->addLayout(head);
    _profileBanner = new QLabel(profile);
    _profileBanner->setObjectName(QStringLiteral("profile-status"));
    _profileBanner->setWordWrap(true);
    profileColumn->addWidget(_profileBanner);

    _name = profileField(profile, "profile-name");
    field_limits::limitField(_name, "Name", field_bounds::TextKind::Name);
    _name->setText(QString::fromStdString(_values.name));
    _email = profileField(profile, "profile-email");
    field_limits::limitField(_email, "E-mail", field_bounds::TextKind::Email);
    _email->setText(QString::fromStdString(_values.email));
    _email->setEnabled(false);
    _designation = profileField(profile, "profile-designation");
    field_limits::limitField(_designation, "Designation", field_bounds::TextKind::Name);
    _designation->setText(QString::fromStdString(_values.designation));
    _country = new CountryCodePicker(_values.country, [this](const Country& country) {
        _values.country = country;
        _country->setCountry(country);
        refresh();
    }, profile);
    _phone = profileField(profile, "profile-phone");
    field_limits::limitField(_phone, "Phone", field_bounds::TextKind::Phone);
    _phone->setText(QString::fromStdString(_values.phone));
    _address = new QPlainTextEdit(profile);
    field_limits::limitField(_address, "Address", field_bounds::TextKind::PostalAddress);
    _address->setObjectName(QStringLiteral("profile-address"));
    _address->setTabChangesFocus(true);
    _address->setFixedHeight(84);
    _address->setPlainText(QString::fromStdString(_values.address));
    profileColumn->addWidget(fieldLabel(profile, t.name));
    profileColumn->addWidget(_name);
    profileColumn->addWidget(fieldLabel(profile, t.email));
    profileColumn->addWidget(_email);
    profileColumn->addWidget(fieldLabel(profile, t.designation));
    profileColumn->addWidget(_designation);
    auto* phoneGrid = new QGridLayout;
    phoneGrid->setHorizontalSpacing(16);
    phoneGrid->addWidget(fieldLabel(profile, t.code), 0, 0);
    phoneGrid->addWidget(fieldLabel(profile, t.phone), 0, 1);
    phoneGrid->addWidget(_country, 1, 0);
    phoneGrid->addWidget(_phone, 1, 1);
    phoneGrid->setColumnMinimumWidth(0, 132);
    phoneGrid->setColumnStretch(1, 1);
    profileColumn->addLayout(phoneGrid);
    profileColumn->addWidget(fieldLabel(profile, t.address));
    profileColumn->addWidget(_address);
    _saveProfile = new QPushButton(p8(t.saveProfile), profile);
    _saveProfile->setObjectName(QStringLiteral("profile-save"));
    _saveProfile->setMinimumHeight(48);
    connect(_saveProfile, &QPushButton::clicked, this, &ProfileEditPage::saveProfile);
    profileColumn->addWidget(_saveProfile, 0, Qt::AlignRight);

    auto* password = sectionCard(body);
    password->setFixedWidth(360);
    auto* passwordColumn = new QVBoxLayout(password);
    passwordColumn->setContentsMargins(22, 22, 22, 22);
    passwordColumn->setSpacing(8);
    auto* passwordTitle = new QLabel(QStringLiteral("🛡  ") + p8(t.changePassword), password);
    passwordTitle->setFont(AppTheme::textFont(18, QFont::Bold));
    passwordColumn->addWidget(passwordTitle);
    _passwordBanner = new QLabel(password);
    _passwordBanner->setObjectName(QStringLiteral("password-status"));
    _passwordBanner->setWordWrap(true);
    passwordColumn->addWidget(_passwordBanner);
    _currentPassword = profileField(password, "profile-current-password", true);
    _newPassword = profileField(password, "profile-new-password", true);
    _newPassword->setPlaceholderText(p8(t.newPasswordHint));
    _confirmPassword = profileField(password, "profile-confirm-password", true);
    for (QLineEdit* secret : {_currentPassword, _newPassword, _confirmPassword}) field_limits::limitField(secret, "Password", field_bounds::TextKind::Name);
    passwordColumn->addWidget(fieldLabel(password, t.currentPassword));
    passwordColumn->addWidget(_currentPassword);
    passwordColumn->addWidget(fieldLabel(password, t.newPassword));
    passwordColumn->addWidget(_newPassword);
    passwordColumn->addWidget(fieldLabel(password, t.confirmPassword));
    passwordColumn->addWidget(_confirmPassword);
    _savePassword = new QPushButton(p8(t.savePassword), password);
    _savePassword->setObjectName(QStringLiteral("password-save"));
    _savePassword->setMinimumHeight(48);
    connect(_savePassword, &QPushButton::clicked, this, &ProfileEditPage::savePassword);
    passwordColumn->addWidget(_savePassword, 0, Qt::AlignRight);
    passwordColumn->addStretch(1);

    bodyRow->addWidget(profile, 1, Qt::AlignTop);
    bodyRow->addWidget(password, 0, Qt::AlignTop);
    scroll->setWidget(body);
    page->addWidget(scroll, 1);
}

void ProfileEditPage::editedProfile() {
    if (_profileCheckShown) _profileError.reset();
    _profileCheckShown = false;
    readInputs();
}

void ProfileEditPage::readInputs() {
    _values.name = _name->text().toStdString();
    _values.designation = _designation->text().toStdString();
    _values.phone = _phone->text().toStdString();
    _values.address = _address->toPlainText().toStdString();
    refresh();
}

bool ProfileEditPage::hasProfileChanges() const { return profileSignature(_values) != _savedSignature; }

QString ProfileEditPage::profileStatus() const { return _profileError.value_or(_profileMessage.value_or(QString())); }
QString ProfileEditPage::passwordStatus() const { return _passwordError.value_or(_passwordMessage.value_or(QString())); }

void ProfileEditPage::refresh() {
    const ProfileAboutTexts& t = profileTexts();
    const QString name = QString::fromStdString(trim(_values.name));
    _headerName->setText(name.isEmpty() ? p8(t.yourName) : name);
    _roleChip->setText(QString::fromStdString(profileDisplayRole(_config.sessionRole(), _config.mode())));
    const auto banner = [](QLabel* label, const std::optional<QString>& error, const std::optional<QString>& message) {
        label->setVisible(error || message);
        label->setText(error ? *error : message.value_or(QString()));
        label->setStyleSheet(error ? QStringLiteral("QLabel { color: #ef4444; background: rgba(239,68,68,0.12); border-radius: 10px; padding: 10px; }")
                                   : QStringLiteral("QLabel { color: #0d9488; background: rgba(20,184,166,0.12); border-radius: 10px; padding: 10px; }"));
    };
    banner(_profileBanner, _profileError, _profileMessage);
    banner(_passwordBanner, _passwordError, _passwordMessage);
    _saveProfile->setEnabled(!_savingProfile && hasProfileChanges());
    _saveProfile->setText(_savingProfile ? QStringLiteral("…") : p8(t.saveProfile));
    const bool passwordTyped =
        !_currentPassword->text().isEmpty() || !_newPassword->text().isEmpty() || !_confirmPassword->text().isEmpty();
    _savePassword->setEnabled(!_savingPassword && passwordTyped);
    _savePassword->setText(_savingPassword ? QStringLiteral("…") : p8(t.savePassword));
    _chooseImage->setEnabled(!_savingProfile && !_capturingImage);
    _camera->setEnabled(!_savingProfile && !_pickingImage);
    _chooseImage->setText(p8(_pickingImage ? t.opening : t.chooseImage));
    _camera->setText(p8(_capturingImage ? t.opening : t.camera));
    const QColor muted = QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).text);
    _chooseImage->setIcon(QIcon(SignInIcons::image(18, muted)));
    _camera->setIcon(QIcon(SignInIcons::camera(18, muted)));
    refreshAvatar();
}

void ProfileEditPage::refreshAvatar() {
    const int size = 76;
    QPixmap canvas(size * devicePixelRatio(), size * devicePixelRatio());
    canvas.setDevicePixelRatio(devicePixelRatio());
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, size, size));
    painter.fillPath(circle, QColor::fromRgba(AppColors::brandTeal));
    QImage picture;
    if (_values.localImagePath) picture.load(QString::fromStdString(*_values.localImagePath));
    if (!picture.isNull()) {
        painter.setClipPath(circle);
        painter.drawImage(QRectF(0, 0, size, size), picture.scaled(size * 2, size * 2, Qt::KeepAspectRatioByExpanding,
                                                                    Qt::SmoothTransformation));
    } else {
        const QString name = QString::fromStdString(trim(_values.name));
        painter.setPen(Qt::white);
        painter.setFont(AppTheme::textFont(30, QFont::Bold));
        painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, name.isEmpty() ? QStringLiteral("A") : name.left(1).toUpper());
    }
    painter.end();
    _avatar->setPixmap(canvas);
}

void ProfileEditPage::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Save)) {
        saveProfile();
        return;
    }
    if (event->key() == Qt::Key_Escape && _options.onBack) {
        _options.onBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- Saving ----------------------------------------------------------------------------------------

void ProfileEditPage::saveProfile() {
    if (_savingProfile || !hasProfileChanges()) return;
    const ProfileAboutTexts& t = profileTexts();
    if (trim(_values.name).empty()) {
        _profileError = p8(t.nameRequired);
        _profileCheckShown = true;
        refresh();
        return;
    }
    _savingProfile = true;
    _profileMessage.reset();
    _profileError.reset();
    _profileCheckShown = false;
    refresh();
    const AppMode mode = _config.mode();
    SupportLogger::action("ProfileEditPage", "saveProfile", "mode=" + modeName(mode));
    ProfileUpdate update{
        .address = trim(_values.address),
        .countryIso = toLowerAscii(_values.country.code),
        .countryName = _values.country.name,
        .designation = trim(_values.designation),
        .dialingCode = _values.country.dialingCode,
        .name = trim(_values.name),
        .phone = stripExplicitDialingCode(_values.phone, _values.country.dialingCode),
        .profileImagePath = _values.localImagePath,
    };
    auto auth = _options.auth ? _options.auth() : dynamic_cast<ServiceBackendManager&>(_config.backendManager()).auth();
    AppConfig& config = _config;
    const ProfileFormValues submitted = _values;
    runInBackground(
        this,
        [auth, update, &config, submitted, mode] {
            if (!auth) throw std::runtime_error("No profile service is available.");
            ServiceResult<LmsUser> result = auth->updateProfile(update);
            if (!result.success || !result.data) return result;
            const LmsUser& user = *result.data;
            // Only the profile fields change; the session keeps its user id, role, rights and
            // libraries (a refresh without them would clear them).
            std::vector<LibraryAccess> accesses;
            for (const auto& [id, access] : config.sessionLibraryAccess()) accesses.push_back(access);
            config.setSessionUser({
                .userId = config.sessionUserId(),
                .name = user.name,
                .email = user.email ? user.email : std::optional(trim(submitted.email)),
                .designation = user.designation,
                .phone = user.phone,
                .dialingCode = user.dialingCode ? user.dialingCode : std::optional(submitted.country.dialingCode),
                .country = user.country ? user.country : std::optional(submitted.country.name),
                .countryIso = toLowerAscii(user.countryIso.value_or(submitted.country.code)),
                .address = user.address,
                .profileImage = user.profileImage ? user.profileImage : submitted.localImagePath,
                .role = config.sessionRole(),
                .roleName = config.sessionRoleName(),
                .permissions = config.sessionPermissions(),
                .libraryIds = config.sessionLibraryIds(),
                .libraryAccess = accesses,
            });
            (void)mode;
            return result;
        },
        [this, mode](ServiceResult<LmsUser> result) {
            const ProfileAboutTexts& texts = profileTexts();
            _savingProfile = false;
            if (!result.success || !result.data) {
                SupportLogger::log("ProfileEditPage: saveProfile FAILED code=" + result.errorCode.value_or("") +
                                   "; message=" + result.message.value_or(""));
                _profileError = profileServiceText(mode, result.message, texts.updateFailed, result.errorCode);
            } else {
                SupportLogger::log("ProfileEditPage: saveProfile SUCCESS mode=" + modeName(mode));
                _profileMessage = p8(texts.profileUpdated);
                if (result.data->profileImage) {
                    const std::string& image = *result.data->profileImage;
                    if (startsWith(image, "http://") || startsWith(image, "https://")) _values.remoteImageUrl = image;
                }
                _savedSignature = profileSignature(_values);
            }
            refresh();
        },
        [this, mode](std::exception_ptr failure) {
            SupportLogger::error("ProfileEditPage", "saveProfile", failureLogText(failure), "mode=" + modeName(mode));
            _savingProfile = false;
            _profileError = p8(profileTexts().updateFailed);
            refresh();
        });
}

void ProfileEditPage::savePassword() {
    if (_savingPassword) return;
    const ProfileAboutTexts& t = profileTexts();
    const std::string current = _currentPassword->text().toStdString();
    const std::string next = _newPassword->text().toStdString();
    const std::string confirm = _confirmPassword->text().toStdString();
    if (current.empty() && next.empty() && confirm.empty()) return;
    std::optional<QString> problem;
    if (current.empty()) {
        problem = p8(t.currentPasswordRequired);
    } else if (!passwordLengthAccepted(next)) {
        problem = p8(t.passwordLength);
    } else if (next != confirm) {
        problem = p8(t.passwordMismatch);
    }
    if (problem) {
        // An earlier success message stays, hidden behind the error.
        _passwordError = problem;
        _passwordCheckShown = true;
        refresh();
        return;
    }
    _savingPassword = true;
    _passwordMessage.reset();
    _passwordError.reset();
    _passwordCheckShown = false;
    refresh();
    const AppMode mode = _config.mode();
    SupportLogger::action("ProfileEditPage", "changePassword", "mode=" + modeName(mode));
    auto auth = _options.auth ? _options.auth() : dynamic_cast<ServiceBackendManager&>(_config.backendManager()).auth();
    runInBackground(
        this,
        [auth, current, next] {
            if (!auth) throw std::runtime_error("No profile service is available.");
            return auth->changePassword(current, next);
        },
        [this, mode](ServiceResult<NoData> result) {
            const ProfileAboutTexts& texts = profileTexts();
            _savingPassword = false;
            if (result.success) {
                SupportLogger::log("ProfileEditPage: changePassword SUCCESS mode=" + modeName(mode));
                for (auto* edit : {_currentPassword, _newPassword, _confirmPassword}) edit->clear();
                _passwordMessage = profileServiceText(mode, result.message, texts.passwordChanged, result.errorCode);
            } else {
                SupportLogger::log("ProfileEditPage: changePassword FAILED code=" + result.errorCode.value_or("") +
                                   "; message=" + result.message.value_or(""));
                _passwordError = profileServiceText(mode, result.message, texts.changeFailed, result.errorCode);
            }
            refresh();
        },
        [this, mode](std::exception_ptr failure) {
            SupportLogger::error("ProfileEditPage", "changePassword", failureLogText(failure), "mode=" + modeName(mode));
            _savingPassword = false;
            _passwordError = p8(profileTexts().changeFailed);
            refresh();
        });
}

// --- Picture ---------------------------------------------------------------------------------------

void ProfileEditPage::pickProfileImage() {
    if (_pickingImage || _capturingImage || _savingProfile) return;
    setFocus();
    _pickingImage = true;
    _profileMessage.reset();
    _profileError.reset();
    refresh();
    SupportLogger::action("ProfileEditPage", "pickProfileImage");
    const QString file = _options.chooseImageFile
                             ? _options.chooseImageFile(this)
                             : QFileDialog::getOpenFileName(this, p8(profileTexts().chooseImage), QString(),
                                                            QStringLiteral("Images (*.jpg *.jpeg *.png *.webp)"));
    if (!file.trimmed().isEmpty()) {
        // Refused before anything is decoded: only a regular file, read to at most its cap, so a
        // device or FIFO never grows or blocks the read.
        const auto read = guarded_files::readRegularFile(std::filesystem::path(file.toStdString()),
                                                         kMaxProfilePictureBytes, true);
        if (read.refusal == guarded_files::ReadRefusal::TooLarge) {
            _profileError = p8(profileTexts().pictureTooLarge);
        } else {
            if (read.bytes) {
                applyProfileImageBytes(QByteArray::fromStdString(*read.bytes));
                SupportLogger::log("ProfileEditPage: pickProfileImage SUCCESS");
            } else {
                SupportLogger::error("ProfileEditPage", "pickProfileImage", "not a regular readable file");
                _profileError = p8(profileTexts().updateFailed);
            }
        }
    }
    _pickingImage = false;
    refresh();
}

void ProfileEditPage::captureProfileImage() {
    if (_capturingImage || _pickingImage || _savingProfile) return;
    setFocus();
    _capturingImage = true;
    _profileMessage.reset();
    _profileError.reset();
    refresh();
    SupportLogger::action("ProfileEditPage", "captureProfileImage");
    auto provider = _options.camera ? _options.camera : makeQtCameraProvider();
    std::optional<QByteArray> picture;
    if (_options.capturePicture) {
        picture = _options.capturePicture(this, provider);
    } else {
        ProfileCameraCaptureDialog dialog(provider, this);
        dialog.exec();
        picture = dialog.result();
    }
    if (picture) {
        if (picture->size() > static_cast<qsizetype>(kMaxProfilePictureBytes)) {
            _profileError = p8(profileTexts().pictureTooLarge);
        } else {
            applyProfileImageBytes(*picture);
            SupportLogger::log("ProfileEditPage: captureProfileImage SUCCESS");
        }
    }
    _capturingImage = false;
    refresh();
}

void ProfileEditPage::applyProfileImageBytes(const QByteArray& bytes) {
    const ProfileAboutTexts& t = profileTexts();
    std::optional<QByteArray> crop;
    if (_options.adjustPicture) {
        crop = _options.adjustPicture(this, bytes);
    } else {
        LogoAdjustDialog dialog(bytes, this, p8(t.adjustTitle), p8(t.adjustDescription));
        dialog.exec();
        crop = dialog.result();
    }
    if (!crop) return;
    auto save = _options.savePicture ? _options.savePicture : defaultSavePicture;
    const bool cloud = _config.mode() == AppMode::Cloud;
    const std::string id = profileImageId();
    runInBackground(this, [save, picture = *crop, cloud, id] { return save(picture, cloud, id); },
                    [this](std::optional<std::string> path) {
                        if (!path) return;
                        _values.localImagePath = path;
                        _values.remoteImageUrl.reset();
                        ++_values.imageRevision;
                        _profileMessage.reset();
                        _profileError.reset();
                        refresh();
                    });
}

std::string ProfileEditPage::profileImageId() const {
    if (_config.mode() == AppMode::Local) {
        if (auto id = _config.sessionUserId(); id && !isBlank(*id)) return *id;
    }
    return fallbackProfileImageId(_config);
}

}  // namespace shelvora

#include "moc_profile_edit_page.cpp"
