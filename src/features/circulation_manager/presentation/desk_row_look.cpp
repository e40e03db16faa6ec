#include "features/circulation_manager/presentation/desk_row_look.h"

#include <nlohmann/json.hpp>

#include "core/localization/circulation_desk_texts.h"
#include "core/localization/stored_value_names.h"
#include "core/widgets/bidi_text.h"
#include "core/utils/clock.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/copy_viewer_fields.h"
#include "core/domain/circulation/circulation_overdue_policy.h"
#include "features/circulation_manager/domain/desk_lookup_status.h"
#include "features/circulation_manager/domain/return_queue_helpers.h"
#include "features/circulation_manager/presentation/desk_widgets.h"
#include "features/members/presentation/member_status_pill.h"

namespace shelvora {

namespace {
QString deskText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A stored status ("available", "under_repair", "reserved") as the librarian's language names it;
// a status of the library's own stays as stored.
QString storedStatusName(const CirculationDeskTexts& texts, const QString& stored, bool isMember) {
    if (isMember) return memberStatusPillLook(stored, false).label;
    const std::string value = stored.toStdString();
    if (const auto name = copyChoiceName(value, LocalizationScope::current().language())) {
        return QString::fromStdString(*name);
    }
    const std::string normalized = desk_status::normalizeStatus(value);
    if (normalized == "reserved" || normalized == "on_hold" || normalized == "hold") return deskText(texts.optReserved);
    if (normalized == "missing") return deskText(texts.optMissing);
    if (normalized == "reference" || normalized == "reference_only") return deskText(texts.optReferenceOnly);
    // Any other status the store keeps ("renewed", "in_transit") by its name in the list of statuses.
    if (const auto name = knownStoredValueName(StoredVocabulary::CopyStatus, value, LocalizationScope::current().language())) {
        return deskText(*name);
    }
    return stored;
}
}  // namespace

DeskRowLook::DeskRowLook(const CirculationDeskTexts& texts, std::string currency, std::string datePattern,
                         std::shared_ptr<const CirculationOverduePolicy> policy)
    : _texts(texts),
      _currency(std::move(currency)),
      _datePattern(std::move(datePattern)),
      _policy(std::move(policy)),
      _now(systemClockInstance().now()) {}

DeskRowLook::Status DeskRowLook::status(const nlohmann::ordered_json& row, bool isMember) const {
    Status look;
    look.overdue = !isMember && desk_status::isOverdue(row, *_policy, _now);
    look.issued = !isMember && desk_status::itemStatusGroup(row) == "issued";
    look.label = QString::fromStdString(desk_status::statusLabel(row, isMember, look.overdue, _currency,
                                                                 std::string(_texts.fineCaption),
                                                                 std::string(_texts.ok)));
    if (!look.issued) look.label = statusName(look.label, isMember);
    // The sign and amount keep their order after an Arabic caption ("$32.00", not "32.00$").
    if (look.issued && look.overdue) {
        look.label = deskText(_texts.fineCaption) + leftToRightRun(QString::fromStdString(desk_status::fineAmountText(row, _currency)));
    }
    const auto colours = desk_status::toneColours(desk_status::tone(row, isMember, look.overdue));
    look.chip = QColor::fromRgb(colours.chip);
    if (colours.tintPercent > 0) look.tint = desk_widgets::withAlpha(colours.tint, colours.tintPercent);
    if (look.issued) {
        look.subLabel = deskText(look.overdue ? _texts.overdue : _texts.issued);
        const std::string due = desk_status::firstText(row, {"activeDueAt"});
        look.tooltip = due.empty() ? deskText(_texts.returnDateNotSet)
                                   : deskText(_texts.expectedReturn) + dateOnly(nlohmann::ordered_json(due));
    }
    return look;
}

QString DeskRowLook::statusName(const QString& stored, bool isMember) const {
    return storedStatusName(_texts, stored, isMember);
}

QString DeskRowLook::dateOnly(const nlohmann::ordered_json& value) const {
    return QString::fromStdString(circulationDateDisplay(value, _datePattern));
}

}  // namespace shelvora
