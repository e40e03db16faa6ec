#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "features/dashboard/domain/profile_form.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace shelvora {

class AppConfig;
class AuthService;
class CameraProvider;
class CountryCodePicker;

// What the profile page reaches outside itself; unset hooks use the application's facilities.
struct ProfileEditPageOptions {
    std::function<std::shared_ptr<AuthService>()> auth;
    // Null: the platform's cameras.
    std::shared_ptr<CameraProvider> camera;
    // Asks for one picture file; an empty text cancels.
    std::function<QString(QWidget* parent)> chooseImageFile;
    // Opens the camera dialog and answers the captured bytes.
    std::function<std::optional<QByteArray>(QWidget* parent, std::shared_ptr<CameraProvider>)> capturePicture;
    // Lets the user crop the picture to a square; nothing when closed.
    std::function<std::optional<QByteArray>(QWidget* parent, const QByteArray& picture)> adjustPicture;
    // Stores the cropped picture (off the UI thread) and answers its path.
    std::function<std::optional<std::string>(const QByteArray& picture, bool isCloud, const std::string& id)> savePicture;
    std::function<void()> onBack;
};

// The signed-in user's own profile: name, designation, phone with its country code, address and
// picture (from a file or the camera, cropped square), and a password change. Saves run off the
// UI thread; "Save Profile" is enabled only while something saveable changed.
class ProfileEditPage : public QWidget {
    Q_OBJECT
public:
    ProfileEditPage(AppConfig& config, ProfileEditPageOptions options, QWidget* parent = nullptr);

    void saveProfile();
    void savePassword();
    void pickProfileImage();
    void captureProfileImage();
    // Crops, stores and shows picture bytes (the common end of picking and capturing).
    void applyProfileImageBytes(const QByteArray& bytes);

    bool hasProfileChanges() const;
    bool isSavingProfile() const { return _savingProfile; }
    bool isSavingPassword() const { return _savingPassword; }
    const ProfileFormValues& values() const { return _values; }
    QString profileStatus() const;
    QString passwordStatus() const;
    QLineEdit* nameField() const { return _name; }
    QLineEdit* emailField() const { return _email; }
    QLineEdit* phoneField() const { return _phone; }
    QLineEdit* currentPasswordField() const { return _currentPassword; }
    QLineEdit* newPasswordField() const { return _newPassword; }
    QLineEdit* confirmPasswordField() const { return _confirmPassword; }
    QPushButton* saveProfileButton() const { return _saveProfile; }
    QPushButton* savePasswordButton() const { return _savePassword; }
    QPushButton* chooseImageButton() const { return _chooseImage; }
    QPushButton* cameraButton() const { return _camera; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void readInputs();
    void editedProfile();
    void refresh();
    void refreshAvatar();
    std::string profileImageId() const;

    AppConfig& _config;
    ProfileEditPageOptions _options;
    ProfileFormValues _values;
    std::string _savedSignature;
    bool _pickingImage = false;
    bool _capturingImage = false;
    bool _savingProfile = false;
    bool _savingPassword = false;
    std::optional<QString> _profileMessage, _profileError, _passwordMessage, _passwordError;
    // The error shown is the check before a save, which goes once the section is edited.
    bool _profileCheckShown = false;
    bool _passwordCheckShown = false;

    QLabel* _avatar = nullptr;
    QLabel* _headerName = nullptr;
    QLabel* _roleChip = nullptr;
    QLabel* _profileBanner = nullptr;
    QLabel* _passwordBanner = nullptr;
    QLineEdit* _name = nullptr;
    QLineEdit* _email = nullptr;
    QLineEdit* _designation = nullptr;
    CountryCodePicker* _country = nullptr;
    QLineEdit* _phone = nullptr;
    QPlainTextEdit* _address = nullptr;
    QLineEdit* _currentPassword = nullptr;
    QLineEdit* _newPassword = nullptr;
    QLineEdit* _confirmPassword = nullptr;
    QPushButton* _chooseImage = nullptr;
    QPushButton* _camera = nullptr;
    QPushButton* _saveProfile = nullptr;
    QPushButton* _savePassword = nullptr;
};

}  // namespace shelvora
