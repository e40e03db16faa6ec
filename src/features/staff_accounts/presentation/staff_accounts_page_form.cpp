#include "features/staff_accounts/presentation/staff_accounts_page_form.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_theme.h"
#include "core/utils/date_formatter.h"
#include "core/utils/guarded_files.h"
#include "core/utils/support_logger.h"
#include "core/widgets/text_box_height.h"
#include "core/widgets/async_task.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/hover_image_preview.h"
#include "core/widgets/required_field_label.h"
#include "core/widgets/table_icons.h"
#include "core/widgets/width_watch.h"
#include "features/auth/domain/login_rules.h"
#include "features/dashboard/domain/profile_form.h"
#include "features/member_types/presentation/member_catalogue_header.h"
#include "features/member_types/presentation/member_catalogue_ui.h"
#include "features/setup_wizard/presentation/widgets/country_code_picker.h"
#include "features/setup_wizard/presentation/widgets/logo_adjust_dialog.h"
#include "features/staff_accounts/presentation/staff_accounts_page_cells.h"
#include "platform/profile_picture_store.h"
#include "core/services/local_password_rule.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

constexpr const char* kStaffFormSource = "StaffAccountsPage";
constexpr const char* kNoRolesValue = "__no_roles__";

using staff_accounts::StaffFormProblem;

QString staffProblemText(StaffFormProblem problem) {
    switch (problem) {
        case StaffFormProblem::NameRequired: return staffText(&StaffAccountTexts::nameRequired);
        case StaffFormProblem::EmailInvalid: return staffText(&StaffAccountTexts::emailInvalid);
        case StaffFormProblem::NoRoles: return staffText(&StaffAccountTexts::noRoles);
        case StaffFormProblem::RoleRequired: return staffText(&StaffAccountTexts::roleRequired);
        case StaffFormProblem::LibraryRequired: return staffText(&StaffAccountTexts::libraryRequired);
        case StaffFormProblem::PhoneHasDialingCode: return staffText(&StaffAccountTexts::phoneHasDialingCode);
        case StaffFormProblem::PasswordRequired: return staffText(&StaffAccountTexts::passwordRequired);
        case StaffFormProblem::PasswordLength: return staffText(&StaffAccountTexts::passwordLength);
        case StaffFormProblem::None: break;
    }
    return {};
}

std::optional<QDate> staffIsoDate(const std::string& text) {
    const QDate date = QDate::fromString(QString::fromStdString(text), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

std::optional<QDate> staffCalendarPick(QWidget* parent, QDate initial, QDate first, QDate last) {
    QDialog picker(parent);
    picker.setWindowTitle(staffText(&StaffAccountTexts::dateOfJoining));
    auto* layout = new QVBoxLayout(&picker);
    auto* calendar = new QCalendarWidget(&picker);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    layout->addWidget(calendar);
    QObject::connect(calendar, &QCalendarWidget::activated, &picker, &QDialog::accept);
    if (picker.exec() != QDialog::Accepted) return std::nullopt;
    return calendar->selectedDate();
}

QWidget* staffFieldBox(QWidget* parent, const QString& label, bool required, QWidget* field) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new RequiredFieldLabel(label, required, box));
    field->setParent(box);
    column->addWidget(field);
    return box;
}

QLineEdit* staffLineEdit(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumHeight(40);
    return edit;
}

}  // namespace

StaffAccountFormDialog::StaffAccountFormDialog(std::optional<StaffAccount> account, std::vector<StaffRole> roles,
                                               std::vector<Library> libraries, Country defaultCountry,
                                               StaffFormContext context, StaffSaveCallback onSave,
                                               StaffFormHooks hooks, QWidget* parent)
    : QDialog(parent), _account(std::move(account)), _roles(std::move(roles)), _libraries(std::move(libraries)),
      _context(std::move(context)), _onSave(std::move(onSave)), _hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("staff-account-form"));
    setModal(true);
    const auto initial =
        staff_accounts::initialStaffFormValues(_account, _roles, _libraries, defaultCountry, _context.today);
    _country = initial.country;
    _roleId = initial.roleId;
    _statusValue = initial.status;
    _libraryIds = initial.libraryIds;
    _profileImagePath = initial.profileImagePath;
    _dateOfJoining = initial.dateOfJoining;
    build();
    _name->setText(QString::fromStdString(initial.name));
    _email->setText(QString::fromStdString(initial.email));
    _employeeId->setText(QString::fromStdString(initial.employeeId));
    _phone->setText(QString::fromStdString(initial.phone));
    _designation->setText(QString::fromStdString(initial.designation));
    _baseline = staff_accounts::staffFormSignature(values());
    // Attached after filling, so filling is not an edit.
    for (QLineEdit* edit : {_name, _email, _employeeId, _phone, _designation, _date, _password}) {
        if (!edit) continue;
        connect(edit, &QLineEdit::textChanged, this, [this] {
            clearMessages();
            refresh();
        });
    }
    refresh();
}

StaffAccountFormDialog::~StaffAccountFormDialog() = default;

void StaffAccountFormDialog::build() {
    const bool adding = !_account;
    setMinimumWidth(360);
    resize(760, 720);
    setMaximumSize(760, 760);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 18);
    outer->setSpacing(12);
    _close = addCatalogueDialogHeader(this, outer, staffText(adding ? &StaffAccountTexts::addStaff : &StaffAccountTexts::editStaff),
                                      nullptr, 0);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("staff-form-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 6, 0);
    column->setSpacing(14);

    auto* avatarRow = new QHBoxLayout;
    avatarRow->setSpacing(16);
    _avatarHost = new QWidget(body);
    _avatarHost->setFixedSize(68, 68);
    auto* avatarLayout = new QVBoxLayout(_avatarHost);
    avatarLayout->setContentsMargins(0, 0, 0, 0);
    avatarRow->addWidget(_avatarHost);
    _chooseImage = new QPushButton(staffText(&StaffAccountTexts::chooseImage), body);
    _chooseImage->setObjectName(QStringLiteral("staff-form-choose-image"));
    _chooseImage->setAutoDefault(false);
    _chooseImage->setStyleSheet(catalogueOutlinedButtonStyle());
    connect(_chooseImage, &QPushButton::clicked, this, &StaffAccountFormDialog::pickImage);
    avatarRow->addWidget(_chooseImage);
    avatarRow->addStretch(1);
    column->addLayout(avatarRow);

    _name = staffLineEdit("staff-form-name");
    _email = staffLineEdit("staff-form-email");
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    _employeeId = staffLineEdit("staff-form-staff-id");
    _phone = staffLineEdit("staff-form-phone");
    _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    _designation = staffLineEdit("staff-form-designation");
    _date = staffLineEdit("staff-form-date");
    field_limits::limitField(_name, "Name", field_bounds::TextKind::Name);
    field_limits::limitField(_email, "E-mail", field_bounds::TextKind::Email);
    field_limits::limitField(_employeeId, "Staff ID", field_bounds::TextKind::Name);
    field_limits::limitField(_phone, "Phone", field_bounds::TextKind::Phone);
    field_limits::limitField(_designation, "Designation", field_bounds::TextKind::Name);
    _date->setReadOnly(true);
    _date->setCursor(Qt::PointingHandCursor);
    _date->addAction(ControlIcons::icon(ControlIcons::calendar(18, QColor(0x64, 0x74, 0x8b))), QLineEdit::TrailingPosition);
    _date->installEventFilter(this);

    // The dialing code sits inside the number's box, before the number, in every direction.
    auto* phoneBox = new QFrame;
    phoneBox->setObjectName(QStringLiteral("staff-form-phone-box"));
    auto* phoneRow = new QHBoxLayout(phoneBox);
    phoneRow->setContentsMargins(0, 0, 0, 0);
    phoneRow->setSpacing(6);
    QPointer<StaffAccountFormDialog> self(this);
    _picker = new CountryCodePicker(_country, [self](const Country& country) {
        if (self) self->chooseCountry(country);
    }, phoneBox);
    _picker->setObjectName(QStringLiteral("staff-form-country"));
    phoneRow->addWidget(_picker);
    phoneRow->addWidget(_phone, 1);
    phoneBox->setLayoutDirection(Qt::LeftToRight);

    AppSelectFieldOptions roleOptions;
    roleOptions.hideLabel = true;
    roleOptions.label = staffText(&StaffAccountTexts::role);
    // As tall as the typed boxes of the grid (at least their 40 pixels).
    roleOptions.height = std::max(40, textBoxHeight(this));
    std::vector<AppSelectItem<std::string>> roleItems;
    if (_roles.empty()) {
        roleItems.push_back({kNoRolesValue, staffText(&StaffAccountTexts::noRoles)});
    } else {
        for (const auto& role : _roles) roleItems.push_back({role.id, QString::fromStdString(role.name)});
    }
    _role = new AppSelectField<std::string>(roleOptions, std::move(roleItems),
                                            _roles.empty() ? std::optional<std::string>(kNoRolesValue) : _roleId,
                                            [self](std::optional<std::string> value) {
                                                if (self && value) self->chooseRole(*value);
                                            });
    _role->setObjectName(QStringLiteral("staff-form-role"));
    AppSelectFieldOptions statusOptions = roleOptions;
    statusOptions.label = staffText(&StaffAccountTexts::status);
    _status = new AppSelectField<std::string>(statusOptions,
                                              {{"active", staffText(&StaffAccountTexts::active)},
                                               {"restricted", staffText(&StaffAccountTexts::restricted)},
                                               {"blocked", staffText(&StaffAccountTexts::blocked)}},
                                              _statusValue, [self](std::optional<std::string> value) {
                                                  if (self) self->chooseStatus(value.value_or(""));
                                              });
    _status->setObjectName(QStringLiteral("staff-form-status"));

    _fieldBoxes = {
        staffFieldBox(body, staffText(&StaffAccountTexts::name), true, _name),
        staffFieldBox(body, staffText(&StaffAccountTexts::email), true, _email),
        staffFieldBox(body, staffText(&StaffAccountTexts::staffId), false, _employeeId),
        staffFieldBox(body, staffText(&StaffAccountTexts::contactNumber), false, phoneBox),
        staffFieldBox(body, staffText(&StaffAccountTexts::designation), false, _designation),
        staffFieldBox(body, staffText(&StaffAccountTexts::dateOfJoining), false, _date),
        staffFieldBox(body, staffText(&StaffAccountTexts::role), false, _role),
        staffFieldBox(body, staffText(&StaffAccountTexts::status), false, _status),
    };
    if (adding) {
        _password = staffLineEdit("staff-form-password");
        field_limits::limitField(_password, "Password", LocalPasswordRule::kMaxLength);
        _password->setEchoMode(QLineEdit::Password);
        _fieldBoxes.push_back(staffFieldBox(body, staffText(&StaffAccountTexts::temporaryPassword), true, _password));
    }
    auto* fields = new QWidget(body);
    _grid = new QGridLayout(fields);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(14);
    _grid->setVerticalSpacing(12);
    column->addWidget(fields);
    WidthWatch::follow(fields, [self](int width) {
        if (self) self->layoutFields(width);
    });
    layoutFields(fields->width() > 0 ? fields->width() : 700);

    auto* librariesTitle = new QLabel(staffText(&StaffAccountTexts::librariesTheyCanManage), body);
    librariesTitle->setStyleSheet(QStringLiteral("font-weight:700;"));
    column->addWidget(librariesTitle);
    auto* chips = new QWidget(body);
    chips->setObjectName(QStringLiteral("staff-form-libraries"));
    auto* flow = new FlowLayout(chips, 8, 8);
    for (const auto& library : _libraries) {
        QPushButton* chip = makeCatalogueChip(QString::fromStdString(library.name), _libraryIds.count(library.id) > 0, chips);
        chip->setProperty("libraryId", QString::fromStdString(library.id));
        const std::string id = library.id;
        connect(chip, &QPushButton::clicked, this, [this, id] { toggleLibrary(id); });
        flow->addWidget(chip);
        _chips.push_back(chip);
    }
    column->addWidget(chips);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto* footer = new QWidget(this);
    auto* footerGrid = new QGridLayout(footer);
    footerGrid->setContentsMargins(0, 4, 0, 0);
    footerGrid->setHorizontalSpacing(12);
    footerGrid->setVerticalSpacing(10);
    _message = new StaffFooterMessage(footer);
    _cancel = new QPushButton(staffText(&StaffAccountTexts::cancel), footer);
    _cancel->setObjectName(QStringLiteral("staff-form-cancel"));
    _cancel->setAutoDefault(false);
    _cancel->setStyleSheet(catalogueOutlinedButtonStyle());
    connect(_cancel, &QPushButton::clicked, this, &StaffAccountFormDialog::reject);
    _save = new QPushButton(staffText(&StaffAccountTexts::save), footer);
    _save->setObjectName(QStringLiteral("staff-form-save"));
    _save->setAutoDefault(false);
    _save->setIcon(ControlIcons::icon(ControlIcons::check(16, Qt::white)));
    AppTheme::setButtonVariant(_save, ButtonVariant::Primary);
    connect(_save, &QPushButton::clicked, this, &StaffAccountFormDialog::submit);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    buttons->addWidget(_cancel);
    buttons->addWidget(_save);
    QPointer<QWidget> footerGuard(footer);
    WidthWatch::follow(footer, [this, footerGrid, buttons, footerGuard](int width) {
        if (!footerGuard) return;
        footerGrid->removeWidget(_message);
        footerGrid->removeItem(buttons);
        if (width >= 520) {
            footerGrid->addWidget(_message, 0, 0);
            footerGrid->addLayout(buttons, 0, 1);
            footerGrid->setColumnStretch(0, 1);
        } else {
            footerGrid->addWidget(_message, 0, 0, 1, 2);
            footerGrid->addLayout(buttons, 1, 0, 1, 2);
        }
    });
    footerGrid->addWidget(_message, 0, 0);
    footerGrid->addLayout(buttons, 0, 1);
    footerGrid->setColumnStretch(0, 1);
    outer->addWidget(footer);
    refreshAvatar();
}

void StaffAccountFormDialog::layoutFields(int width) {
    const int columns = width >= 620 ? 2 : 1;
    if (columns == _columns) return;
    _columns = columns;
    for (QWidget* box : _fieldBoxes) _grid->removeWidget(box);
    for (std::size_t i = 0; i < _fieldBoxes.size(); ++i) {
        const int index = static_cast<int>(i);
        _grid->addWidget(_fieldBoxes[i], index / columns, index % columns);
    }
    for (int c = 0; c < 2; ++c) _grid->setColumnStretch(c, c < columns ? 1 : 0);
}

staff_accounts::StaffFormValues StaffAccountFormDialog::values() const {
    staff_accounts::StaffFormValues values;
    values.adding = !_account;
    values.name = _name->text().toStdString();
    values.email = _email->text().toStdString();
    values.employeeId = _employeeId->text().toStdString();
    values.country = _country;
    values.phone = _phone->text().toStdString();
    values.designation = _designation->text().toStdString();
    values.dateOfJoining = _dateOfJoining;
    values.roleId = _roleId;
    values.status = _statusValue;
    values.libraryIds = _libraryIds;
    values.password = _password ? _password->text().toStdString() : std::string();
    values.profileImagePath = _profileImagePath;
    values.avatarVersion = _avatarVersion;
    return values;
}

bool StaffAccountFormDialog::hasChanges() const { return staff_accounts::staffFormSignature(values()) != _baseline; }

bool StaffAccountFormDialog::canSubmit() const { return hasChanges() && !_libraryIds.empty(); }

QString StaffAccountFormDialog::message() const { return _message->text(); }

bool StaffAccountFormDialog::messageIsError() const { return _message->isError(); }

void StaffAccountFormDialog::clearMessages() {
    _error.clear();
    _success.clear();
}

void StaffAccountFormDialog::setError(const QString& text) {
    _error = text;
    _success.clear();
    refresh();
}

void StaffAccountFormDialog::refresh() {
    const bool idle = !_saving;
    _close->setEnabled(idle);
    _cancel->setEnabled(idle);
    _chooseImage->setEnabled(idle);
    _date->setEnabled(idle);
    _role->setEnabled(idle && !_roles.empty());
    _status->setEnabled(idle);
    for (QPushButton* chip : _chips) chip->setEnabled(idle);
    _save->setEnabled(idle && canSubmit());
    showCatalogueButtonBusy(_save, _saving);
    _date->setText(_dateOfJoining && !_dateOfJoining->empty()
                       ? QString::fromStdString(DateFormatter::formatDateOnly(*_dateOfJoining, _context.datePattern))
                       : QString());
    _message->showMessage(_error.isEmpty() ? _success : _error, !_error.isEmpty());
}

void StaffAccountFormDialog::refreshAvatar() {
    QPixmap picture;
    std::string identity = "staff-avatar";
    if (_profileImagePath) {
        picture = staffLocalPicture(*_profileImagePath);
        identity = *_profileImagePath;
    }
    if (picture.isNull() && _account && _account->profileImage) {
        const std::string& stored = *_account->profileImage;
        if (!stored.starts_with("http")) picture = staffLocalPicture(stored);
        identity = stored;
    }
    for (QWidget* old : _avatarHost->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) old->deleteLater();
    _avatar = new QLabel;
    _avatar->setObjectName(QStringLiteral("staff-form-avatar"));
    _avatar->setFixedSize(68, 68);
    _avatar->setAlignment(Qt::AlignCenter);
    _avatar->setProperty("avatarIdentity", QString::fromStdString(identity + "-" + std::to_string(_avatarVersion)));
    _avatar->setStyleSheet(QStringLiteral("QLabel{background:rgba(20,184,166,0.14);border-radius:34px;}"));
    if (picture.isNull()) {
        _avatar->setPixmap(TableIcons::person(34, QColor(0x0f, 0x76, 0x6e)));
    } else {
        _avatar->setPixmap(staffClippedPicture(picture, 68, 34));
    }
    QWidget* shown = _avatar;
    if (!picture.isNull()) shown = new HoverImagePreview(picture, _avatar, {.previewSize = 220, .cornerRadius = 20});
    _avatarHost->layout()->addWidget(shown);
    if (_account && _account->profileImage && _account->profileImage->starts_with("http") && !_profileImagePath) {
        loadCataloguePhoto(this, _avatar, QString::fromStdString(*_account->profileImage), 68, true, &_photoCache);
    }
}

bool StaffAccountFormDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _date && event->type() == QEvent::MouseButtonRelease && _date->isEnabled()) {
        pickDate();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void StaffAccountFormDialog::reject() {
    if (_saving) return;
    QDialog::reject();
}

void StaffAccountFormDialog::chooseRole(const std::string& roleId) {
    if (_saving || _roles.empty()) return;
    _roleId = roleId;
    _role->setValue(roleId);
    clearMessages();
    refresh();
}

void StaffAccountFormDialog::chooseStatus(const std::string& status) {
    if (_saving) return;
    _statusValue = status.empty() ? "active" : status;
    _status->setValue(_statusValue);
    clearMessages();
    refresh();
}

void StaffAccountFormDialog::chooseCountry(const Country& country) {
    _country = country;
    _picker->setCountry(country);
    clearMessages();
    refresh();
}

void StaffAccountFormDialog::toggleLibrary(const std::string& libraryId) {
    if (_saving) return;
    clearMessages();
    if (!_libraryIds.erase(libraryId)) _libraryIds.insert(libraryId);
    for (QPushButton* chip : _chips) {
        chip->setChecked(_libraryIds.count(chip->property("libraryId").toString().toStdString()) > 0);
    }
    if (_libraryIds.empty()) _error = staffText(&StaffAccountTexts::libraryRequired);
    refresh();
}

void StaffAccountFormDialog::pickDate() {
    if (_saving) return;
    const QDate today = staffIsoDate(_context.today).value_or(QDate::currentDate());
    const QDate initial = staffIsoDate(_dateOfJoining.value_or("")).value_or(today);
    const QDate first(1970, 1, 1);
    const QDate last = staffIsoDate(staff_accounts::lastJoiningDate(_context.today)).value_or(today.addDays(3650));
    const auto picked = _hooks.pickDate ? _hooks.pickDate(this, initial, first, last)
                                        : staffCalendarPick(this, initial, first, last);
    if (!picked || !picked->isValid()) return;
    _dateOfJoining = picked->toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    clearMessages();
    refresh();
}

void StaffAccountFormDialog::pickImage() {
    if (_saving) return;
    const std::string detail = "staff=" + (_account ? _account->id : std::string("new"));
    SupportLogger::action(kStaffFormSource, "pickStaffImage", detail);
    try {
        const QString file = _hooks.chooseImageFile
                                 ? _hooks.chooseImageFile(this)
                                 : QFileDialog::getOpenFileName(this, staffText(&StaffAccountTexts::chooseImage), QString(),
                                                                QStringLiteral("Images (*.jpg *.jpeg *.png *.webp)"));
        if (file.trimmed().isEmpty()) return;
        // Only a regular file, read to at most its cap, so a device or FIFO never blocks the read.
        const auto read = guarded_files::readRegularFile(std::filesystem::path(file.toStdString()),
                                                         kMaxProfilePictureBytes, true);
        if (!read.bytes) throw std::runtime_error("not a regular readable picture file");
        const QByteArray bytes = QByteArray::fromStdString(*read.bytes);
        std::optional<QByteArray> crop;
        if (_hooks.adjustPicture) {
            crop = _hooks.adjustPicture(this, bytes);
        } else {
            LogoAdjustDialog dialog(bytes, this, staffText(&StaffAccountTexts::adjustTitle),
                                    staffText(&StaffAccountTexts::adjustText));
            dialog.exec();
            crop = dialog.result();
        }
        if (!crop) return;
        storePicture(*crop);
    } catch (const std::exception& failure) {
        SupportLogger::error(kStaffFormSource, "pickStaffImage", failure.what(), detail);
        setError(staffText(&StaffAccountTexts::saveFailed));
    }
}

void StaffAccountFormDialog::storePicture(const QByteArray& picture) {
    // An edited account keeps its id as the stem; a new one gets a stem of its own, the same for
    // every pick in this form.
    if (!_account && _newImageStem.empty()) _newImageStem = staff_accounts::newStaffImageStem();
    const std::string stem = _account ? _account->id : _newImageStem;
    const std::string detail = "staff=" + (_account ? _account->id : std::string("new"));
    auto save = _hooks.savePicture ? _hooks.savePicture
                                   : [](const QByteArray& bytes, bool cloud, const std::string& name) {
                                         return storeProfilePicture(bytes, cloud, name);
                                     };
    const bool cloud = _context.cloud;
    runInBackground(
        this, [save, picture, cloud, stem] { return save(picture, cloud, stem); },
        [this](std::optional<std::string> path) {
            if (!path) return;
            SupportLogger::log("StaffAccountsPage: pickStaffImage SUCCESS");
            _profileImagePath = path;
            ++_avatarVersion;
            clearMessages();
            refreshAvatar();
            refresh();
        },
        [this, detail](std::exception_ptr failure) {
            SupportLogger::error(kStaffFormSource, "pickStaffImage", failureLogText(failure), detail);
            setError(staffText(&StaffAccountTexts::saveFailed));
        });
}

void StaffAccountFormDialog::submit() {
    if (_saving || !hasChanges()) return;
    const auto current = values();
    if (const auto problem = staff_accounts::checkStaffForm(current, !_roles.empty());
        problem != StaffFormProblem::None) {
        setError(staffProblemText(problem));
        return;
    }
    _saving = true;
    clearMessages();
    refresh();
    QPointer<StaffAccountFormDialog> self(this);
    _onSave(current, [self](StaffSaveResponse response) {
        if (self) self->answered(std::move(response));
    });
}

void StaffAccountFormDialog::answered(StaffSaveResponse response) {
    _saving = false;
    if (response.account) {
        _saved = response.account;
        _success = staffText(_account ? &StaffAccountTexts::updated : &StaffAccountTexts::created);
        _error.clear();
        refresh();
        _save->setEnabled(false);
        QPointer<StaffAccountFormDialog> self(this);
        QTimer::singleShot(_hooks.successDelayMs, this, [self] {
            if (self) self->accept();
        });
        return;
    }
    _error = response.message.trimmed().isEmpty() ? staffText(&StaffAccountTexts::saveFailed) : response.message;
    _success.clear();
    refresh();
}

// --- Reset password ------------------------------------------------------------------------------

ResetStaffPasswordDialog::ResetStaffPasswordDialog(const StaffAccount& account, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("staff-reset-password"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 18);
    column->setSpacing(12);
    auto* title = new QLabel(staffText(&StaffAccountTexts::resetPassword), this);
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    column->addWidget(title);
    auto* lead = new QLabel(staffText(&StaffAccountTexts::resetLead).arg(QString::fromStdString(account.name)), this);
    lead->setObjectName(QStringLiteral("staff-reset-lead"));
    lead->setWordWrap(true);
    lead->setFixedWidth(420);
    column->addWidget(lead);
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("staff-reset-error"));
    _error->setStyleSheet(QStringLiteral("color:#dc2626;font-weight:700;"));
    _error->setWordWrap(true);
    _error->hide();
    column->addWidget(_error);
    _password = new QLineEdit(this);
    field_limits::limitField(_password, "Password", LocalPasswordRule::kMaxLength);
    _password->setObjectName(QStringLiteral("staff-reset-field"));
    _password->setEchoMode(QLineEdit::Password);
    _password->setMinimumHeight(40);
    column->addWidget(new RequiredFieldLabel(staffText(&StaffAccountTexts::temporaryPassword), false, this));
    column->addWidget(_password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(staffText(&StaffAccountTexts::cancel), this);
    _cancel->setObjectName(QStringLiteral("staff-reset-cancel"));
    _cancel->setAutoDefault(false);
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    _save = new QPushButton(staffText(&StaffAccountTexts::save), this);
    _save->setObjectName(QStringLiteral("staff-reset-save"));
    _save->setAutoDefault(false);
    AppTheme::setButtonVariant(_save, ButtonVariant::Primary);
    buttons->addWidget(_cancel);
    buttons->addWidget(_save);
    column->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save, &QPushButton::clicked, this, &ResetStaffPasswordDialog::submit);
    connect(_password, &QLineEdit::returnPressed, this, &ResetStaffPasswordDialog::submit);
    connect(_password, &QLineEdit::textChanged, this, [this] {
        _error->clear();
        _error->hide();
        _save->setEnabled(!_password->text().isEmpty());
    });
    _save->setEnabled(false);
}

QString ResetStaffPasswordDialog::error() const { return _error->isHidden() ? QString() : _error->text(); }

void ResetStaffPasswordDialog::submit() {
    const std::string password = _password->text().toStdString();
    if (password.empty()) return;
    if (!passwordLengthAccepted(password)) {
        _error->setText(staffText(&StaffAccountTexts::passwordLength));
        _error->show();
        return;
    }
    _result = password;
    accept();
}

}  // namespace shelvora

#include "moc_staff_accounts_page_form.cpp"
