// The reading-room page's in-house lending settings: the staff user's lookup preferences and the
// library's allocation policy.
#include <QPointer>
#include <QString>

#include "core/localization/reading_room_desk_texts.h"
#include "core/localization/reading_room_setup_texts.h"
#include "core/services/interfaces/reading_room_service.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "features/reading_room/domain/in_house_lending/in_house_lending_rules.h"
#include "features/reading_room/domain/reading_room_desk_rules.h"
#include "features/reading_room/presentation/reading_room_desk_widgets.h"
#include "features/reading_room/presentation/reading_room_in_house_settings.h"
#include "features/reading_room/presentation/reading_room_in_house_view.h"
#include "features/reading_room/presentation/reading_room_page.h"
#include "features/reading_room/presentation/reading_room_setup_widgets.h"

namespace shelvora {

namespace {
constexpr std::string_view kPreferencesLogSource = "ReadingRoomPage";
}  // namespace

std::string ReadingRoomPage::userKey() const {
    return _services.userKey ? QString::fromStdString(_services.userKey()).trimmed().toStdString() : std::string();
}

void ReadingRoomPage::loadInHouseLookupPreferences() {
    const std::string user = userKey();
    const auto service = serviceForWork();
    if (user.empty() || !service) return;
    const std::uint64_t context = _contextGeneration;
    QPointer<ReadingRoomPage> self(this);
    runInBackground(
        this, [service, tenant = tenant(), user] { return service->getInHouseLookupPreferences(tenant, user); },
        [self, context](std::optional<Json> stored) {
            if (!self || !self->isCurrentContext(context) || !stored) return;
            self->inHouseState().preferences = in_house_lending::mergeLookupPreferences(*stored);
            self->rebuild();
        },
        [](std::exception_ptr failure) {
            SupportLogger::error(kPreferencesLogSource, "load in-house lookup preferences", failureDetail(failure));
        });
}

void ReadingRoomPage::saveInHouseLookupPreferences(std::function<void()> done) {
    const std::string user = userKey();
    const auto service = serviceForWork();
    if (user.empty() || !service) {
        if (done) done();
        return;
    }
    const std::uint64_t context = _contextGeneration;
    QPointer<ReadingRoomPage> self(this);
    runInBackground(
        this,
        [service, tenant = tenant(), user, preferences = inHouseState().preferences] {
            service->saveInHouseLookupPreferences(tenant, user, preferences);
        },
        [done] {
            if (done) done();
        },
        [self, context, done](std::exception_ptr failure) {
            SupportLogger::error(kPreferencesLogSource, "save in-house lookup preferences", failureDetail(failure));
            // The changed switches stay in effect on the page.
            if (self && self->isCurrentContext(context)) self->showNotice(std::string(reading_room_desk::deskTexts().actionFailed));
            if (done) done();
        });
}

void ReadingRoomPage::showInHouseLookupSettings(bool memberLookup, std::function<void()> done) {
    const std::uint64_t context = _contextGeneration;
    QPointer<ReadingRoomPage> self(this);
    ReadingRoomLookupSettingsDialog dialog(memberLookup, inHouseState().preferences,
                                           [self, context](const Json& preferences) {
                                               if (!self || !self->isCurrentContext(context)) return;
                                               self->inHouseState().preferences = preferences;
                                               self->rebuild();
                                           },
                                           this);
    dialog.exec();
    // Stored however the dialog closed, changed or not.
    if (!self || !isCurrentContext(context)) {
        if (done) done();
        return;
    }
    saveInHouseLookupPreferences(std::move(done));
}

void ReadingRoomPage::showInHousePolicySettings() {
    if (_busy || !canManageSettings() || _settings.empty()) return;
    const std::uint64_t context = _contextGeneration;
    QPointer<ReadingRoomPage> self(this);
    const bool required = reading_room_desk::readingRoomFlag(_settings.value("in_house_allocation_required", Json()), false);
    const auto service = serviceForWork();
    ReadingRoomAllocationPolicyDialog dialog(
        required,
        [service, tenant = tenant(), library = library()](bool value) -> Json {
            if (!service) throw std::runtime_error("No reading-room service.");
            return service->saveInHouseAllocationPolicy(tenant, library, value);
        },
        [self](const std::exception_ptr& failure) { return self ? self->actionMessage(failure) : std::string(); }, this);
    dialog.exec();
    if (!self || !isCurrentContext(context) || !dialog.saved()) return;
    _settings = *dialog.saved();
    _savedSettings = *dialog.saved();
    _error.reset();
    _message = std::string(reading_room_setup::setupTexts().settingsSaved);
    rebuild();
}

}  // namespace shelvora
