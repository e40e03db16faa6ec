// The member form's work: the save, the numbering and e-mail settings, and the photo.
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include "core/services/image_compression_service.h"
#include "core/services/interfaces/member_service.h"
#include "core/services/profile_image_service.h"
#include "core/utils/guarded_files.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "features/dashboard/presentation/profile_camera_capture_dialog.h"
#include "features/members/domain/member_field_validation.h"
#include "features/members/domain/member_row_actions.h"
#include "features/members/presentation/member_form_dialog.h"
#include "features/members/presentation/member_form_texts_access.h"
#include "features/members/presentation/member_generation_settings_dialogs.h"
#include "features/setup_wizard/presentation/widgets/logo_adjust_dialog.h"
#include "platform/camera.h"
#include "platform/qt_image_codec.h"
#include "platform/profile_picture_store.h"

namespace shelvora {

namespace {

// Pictures larger than this are refused before they are read.
constexpr qint64 kMemberPhotoMaxBytes = LogoLimits::kMaxFileBytes;

std::string memberFormToday() {
    const QDate today = QDate::currentDate();
    return memberDateToIso(CalendarDate{today.year(), today.month(), today.day()});
}

// A new photo under a file name of its own: the member's earlier file stays until a save succeeds.
std::optional<std::string> storeMemberPhoto(const QByteArray& picture, bool cloud, const std::string& stem) {
    ProfileImageSaveOptions options;
    options.deleteExisting = false;
    options.versioned = true;
    return storeProfilePicture(picture, cloud, stem, options);
}

void discardMemberPhoto(const std::string& path) {
    QtImageCodec codec;
    ImageCompressionService compression(codec);
    ProfileImageService(compression).deleteProfileImage(path);
}

}  // namespace

void MemberFormDialog::save() {
    MemberFormState& state = *_state;
    if (_saving || !state.dirty()) return;
    if (auto problem = state.saveProblem()) {
        state.notice.reset();
        state.errorMessage = problem->message;
        if (problem->tab) state.tabIndex = *problem->tab;
        refresh();
        return;
    }
    _saving = true;
    state.errorMessage.reset();
    state.notice.reset();
    refresh();
    const bool adding = !state.isEditing();
    const Member member = state.memberToSave();
    const auto upload = state.uploadPath();
    auto collection = adding ? state.financialCollection(memberFormToday()) : std::nullopt;
    if (collection) (*collection)["actor_id"] = _services.actorKey;
    const char* action = adding ? "create" : "update";
    SupportLogger::action("MembersPage", action);
    SupportLogger::log(std::string("MembersPage: profile image upload ") + (upload ? "requested" : "skipped") + " for " + action);
    auto members = _services.members;
    runInBackground(
        this,
        [members, member, upload, collection, adding] {
            return adding ? members->createMember(member, collection, upload) : members->updateMember(member, upload);
        },
        [this, action](Member saved) {
            SupportLogger::log(std::string("MembersPage: ") + action + " SUCCESS");
            saveSucceeded(saved);
        },
        [this](std::exception_ptr failure) {
            const std::string message = describeFailure(failure);
            SupportLogger::error("MembersPage", "save", message);
            _saving = false;
            _state->errorMessage = message;
            refresh();
            emit saveFinished(false);
        });
}

void MemberFormDialog::saveSucceeded(const Member& member) {
    _saving = false;
    if (_state->isEditing()) {
        // Only now does the new photo replace the member's earlier one.
        const auto earlier = _state->inputs().member->profileImage;
        if (_stagedImage && earlier && !earlier->empty() && *earlier != *_stagedImage) {
            if (_services.discardPicture) {
                _services.discardPicture(*earlier);
            } else {
                discardMemberPhoto(*earlier);
            }
        }
        _stagedImage.reset();
        _saved = member;
        emit saveFinished(true);
        accept();
        return;
    }
    // The photo now belongs to the created member.
    _stagedImage.reset();
    if (_callbacks.onMemberCreated) _callbacks.onMemberCreated(member);
    _state->resetForNextMember(memberFormText(&MemberFormTexts::memberCreated).toStdString());
    rebuildPages();
    refreshMemberIdSettings(std::nullopt);
    emit saveFinished(true);
}

void MemberFormDialog::reject() {
    if (_saving) return;
    discardStagedImage();
    QDialog::reject();
}

void MemberFormDialog::discardStagedImage() {
    if (!_stagedImage) return;
    const std::string path = *_stagedImage;
    _stagedImage.reset();
    if (_services.discardPicture) {
        _services.discardPicture(path);
    } else {
        discardMemberPhoto(path);
    }
}

// --- Settings ----------------------------------------------------------------------------------

void MemberFormDialog::refreshMemberIdSettings(const std::optional<std::string>& memberTypeId) {
    if (_state->isEditing() || !_services.members) return;
    const int request = _state->beginMemberIdSettingsRequest();
    auto members = _services.members;
    const std::string tenant = _state->tenantId();
    const std::optional<std::string> typeId = memberTypeId ? memberTypeId : _state->memberTypeId;
    runInBackground(
        this, [members, tenant, typeId] { return members->getMemberIdSettings(tenant, typeId); },
        [this, request](MemberIdSettingsPreview preview) {
            if (!_state->applyMemberIdSettings(request, preview)) return;
            refresh();
            if (_callbacks.onMemberIdSettingsChanged) _callbacks.onMemberIdSettingsChanged(preview);
            emit memberIdSettingsApplied();
        },
        [](std::exception_ptr failure) {
            SupportLogger::error("MembersPage", "refreshMemberIdSettings", failureLogText(failure));
        });
}

void MemberFormDialog::openMemberIdSettings() {
    const MemberType type = _state->type();
    std::optional<MemberIdSettings> edited;
    if (_services.editIdSettings) {
        edited = _services.editIdSettings(this, _state->memberIdSettings().settings, type);
    } else {
        MemberIdSettingsDialog dialog(_state->memberIdSettings().settings, type, this);
        dialog.exec();
        edited = dialog.result();
    }
    if (!edited) return;
    const int request = _state->beginMemberIdSettingsRequest();
    SupportLogger::action("MembersPage", "save member id settings");
    auto members = _services.members;
    const std::string tenant = _state->tenantId();
    runInBackground(
        this, [members, tenant, typeId = type.id, settings = *edited] { return members->saveMemberIdSettings(typeId, settings, tenant); },
        [this, request](MemberIdSettingsPreview preview) {
            if (!_state->applyMemberIdSettings(request, preview)) return;
            if (_callbacks.onMemberIdSettingsChanged) _callbacks.onMemberIdSettingsChanged(preview);
            SupportLogger::log("MembersPage: member id settings SUCCESS");
            refresh();
            emit memberIdSettingsApplied();
        },
        [this](std::exception_ptr failure) {
            const std::string message = describeFailure(failure);
            SupportLogger::error("MembersPage", "memberIdSettings", message);
            _state->errorMessage = message;
            refresh();
        });
}

void MemberFormDialog::openMemberEmailSettings() {
    const MemberType type = _state->type();
    std::optional<MemberEmailSettings> edited;
    if (_services.editEmailSettings) {
        edited = _services.editEmailSettings(this, _state->memberEmailSettings().settings, type);
    } else {
        MemberEmailSettingsDialog dialog(_state->memberEmailSettings().settings, type, this);
        dialog.exec();
        edited = dialog.result();
    }
    if (!edited) return;
    SupportLogger::action("MembersPage", "save member email settings");
    auto members = _services.members;
    const std::string tenant = _state->tenantId();
    runInBackground(
        this, [members, tenant, typeId = type.id, settings = *edited] { return members->saveMemberEmailSettings(typeId, settings, tenant); },
        [this](MemberEmailSettingsPreview preview) {
            _state->applyMemberEmailSettings(preview);
            if (_callbacks.onMemberEmailSettingsChanged) _callbacks.onMemberEmailSettingsChanged(preview);
            SupportLogger::log("MembersPage: member email settings SUCCESS");
            refresh();
        },
        [this](std::exception_ptr failure) {
            const std::string message = describeFailure(failure);
            SupportLogger::error("MembersPage", "memberEmailSettings", message);
            _state->notice.reset();
            _state->errorMessage = message;
            refresh();
        });
}

// --- Photo -------------------------------------------------------------------------------------

void MemberFormDialog::pickImage() {
    if (_picking || _saving) return;
    setFocus();
    _picking = true;
    _state->errorMessage.reset();
    refresh();
    SupportLogger::action("MembersPage", "pickProfileImage");
    const QString file = _services.chooseImageFile
                             ? _services.chooseImageFile(this)
                             : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                            QStringLiteral("Images (*.jpg *.jpeg *.png *.webp)"));
    if (file.trimmed().isEmpty()) {
        SupportLogger::log("MembersPage: pickProfileImage CANCELLED");
    } else {
        // Only a regular file, read to at most its cap: a device or FIFO never grows or blocks the read.
        const auto read = guarded_files::readRegularFile(std::filesystem::path(file.toStdString()),
                                                         static_cast<std::size_t>(kMemberPhotoMaxBytes), true);
        if (!read.bytes) {
            SupportLogger::error("MembersPage", "pickProfileImage", "the file is too large or cannot be read");
            _state->errorMessage = memberFormText(&MemberFormTexts::unableToProcessImage).toStdString();
        } else {
            applyImageBytes(QByteArray::fromStdString(*read.bytes));
            SupportLogger::log("MembersPage: pickProfileImage SUCCESS");
        }
    }
    _picking = false;
    refresh();
}

void MemberFormDialog::captureImage() {
    if (_capturing || _saving) return;
    setFocus();
    _capturing = true;
    _state->errorMessage.reset();
    refresh();
    SupportLogger::action("MembersPage", "captureProfileImage");
    auto provider = _services.camera ? _services.camera : makeQtCameraProvider();
    QPointer<MemberFormDialog> self(this);
    provider->availableCameras([self, provider](const std::vector<CameraDescription>& cameras) {
        if (!self) return;
        if (cameras.empty()) {
            self->_state->errorMessage = memberFormText(&MemberFormTexts::noCamera).toStdString();
        } else {
            ProfileCameraCaptureDialog dialog(provider, self);
            dialog.exec();
            if (!self) return;
            if (dialog.result()) {
                self->applyImageBytes(*dialog.result());
                SupportLogger::log("MembersPage: captureProfileImage SUCCESS");
            }
        }
        self->_capturing = false;
        self->refresh();
    });
}

void MemberFormDialog::applyImageBytes(const QByteArray& bytes) {
    std::optional<QByteArray> crop;
    if (_services.adjustPicture) {
        crop = _services.adjustPicture(this, bytes);
    } else {
        LogoAdjustDialog dialog(bytes, this, memberFormText(&MemberFormTexts::adjustProfileImage),
                                memberFormText(&MemberFormTexts::adjustProfileImageText));
        dialog.exec();
        crop = dialog.result();
    }
    if (!crop) return;
    const std::string stem = _state->isEditing()
                                 ? _state->inputs().member->id
                                 : "member_" + std::to_string(QDateTime::currentMSecsSinceEpoch());
    std::function<std::optional<std::string>(const QByteArray&, bool, const std::string&)> store = storeMemberPhoto;
    if (_services.storePicture) store = _services.storePicture;
    // Compressing and writing the picture runs on a worker.
    runInBackground(this, [store, picture = *crop, cloud = _services.cloud, stem] { return store(picture, cloud, stem); },
                    [this](std::optional<std::string> path) {
                        if (!path) return;
                        discardStagedImage();
                        _stagedImage = path;
                        _state->setImage(*path);
                        refresh();
                        emit photoApplied();
                    });
}

}  // namespace shelvora
