#pragma once

#include <QDialog>
#include <QTime>

#include <functional>
#include <optional>

#include "core/services/backup_configuration.h"
#include "features/settings/presentation/recovery_key_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace shelvora {

template <typename T>
class AppSelectField;
struct DatabaseBackupTexts;

// Edits a copy of the backup settings. Accepting answers the edited copy (edited()); "Save
// settings" is enabled only while it differs from the settings the dialog opened with. Numbers
// out of range stay in the copy: the engine refuses them when the page saves.
class BackupSettingsDialog : public QDialog {
    Q_OBJECT
public:
    using ChooseFolder = std::function<std::optional<QString>(QWidget* parent, const QString& title)>;
    using PickTime = std::function<std::optional<QTime>(QWidget* parent, QTime start)>;

    BackupSettingsDialog(const BackupConfiguration& initial, const DatabaseBackupTexts& texts, ChooseFolder chooseFolder,
                         PickTime pickTime, QWidget* parent = nullptr);

    const BackupConfiguration& edited() const { return _edited; }
    QPushButton* saveButton() const { return _save; }
    QLineEdit* intervalField() const { return _interval; }
    QLineEdit* retentionField() const { return _retention; }
    AppSelectField<BackupFrequency>* frequencyField() const { return _frequency; }
    AppSelectField<int>* dayField() const { return _day; }
    void browse();
    void pickTime();
    // Adds the recovery key section (administrators): a button that asks for the password, then
    // shows the key.
    void offerRecoveryKey(RecoveryKeyDialog::Reveal reveal);
    void openRecoveryKey();

private:
    void apply();  // shows and hides fields, enables Save

    const BackupConfiguration _initial;
    BackupConfiguration _edited;
    const DatabaseBackupTexts& _texts;
    ChooseFolder _chooseFolder;
    PickTime _pickTime;
    QCheckBox* _enabled;
    AppSelectField<BackupType>* _type;
    AppSelectField<BackupFrequency>* _frequency;
    QWidget* _intervalRow;
    QLineEdit* _interval;
    QWidget* _dayTimeRow;
    QWidget* _dayBox;
    AppSelectField<int>* _day;
    QPushButton* _time;
    QLineEdit* _location;
    QLineEdit* _retention;
    QPushButton* _save;
    QWidget* _content = nullptr;
    QVBoxLayout* _form = nullptr;
    RecoveryKeyDialog::Reveal _reveal;
};

}  // namespace shelvora
