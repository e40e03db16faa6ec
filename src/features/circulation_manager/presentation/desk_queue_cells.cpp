#include "features/circulation_manager/presentation/desk_queue_cells.h"

#include <QComboBox>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/localization/circulation_desk_texts.h"
#include "core/localization/service_message_localizer.h"
#include "core/widgets/bidi_text.h"
#include "core/widgets/localization_scope.h"
#include "features/circulation_manager/domain/circulation_row_text.h"
#include "features/circulation_manager/domain/desk_lookup_status.h"
#include "features/circulation_manager/presentation/circulation_dialog_texts.h"
#include "features/circulation_manager/presentation/desk_row_look.h"
#include "features/circulation_manager/presentation/desk_widgets.h"

namespace shelvora::desk_queue_cells {
namespace {

using Json = nlohmann::ordered_json;

QString queueCellText(std::string_view text) { return LocalizationScope::text(text); }

bool queueCellFlag(const Json& entry, const char* key) {
    const auto found = entry.find(key);
    return found != entry.end() && found->is_boolean() && found->get<bool>();
}

// A refused renewal's reasons (joined with " · ") each in the interface language when the message
// catalogue knows the sentence, else in the service's words.
std::string queueRefusalInLanguage(std::string_view reasons) {
    const AppLanguage language = appLanguageFromCode(LocalizationScope::currentLanguage());
    if (language == AppLanguage::English) return std::string(reasons);
    static constexpr std::string_view kJoin = " \u00B7 ";
    std::string said;
    while (true) {
        const std::size_t at = reasons.find(kJoin);
        const std::string_view part = reasons.substr(0, at);
        said += ServiceMessageLocalizer::translate(language, part).value_or(std::string(part));
        if (at == std::string_view::npos) break;
        said += kJoin;
        reasons.remove_prefix(at + kJoin.size());
    }
    return said;
}

// The readiness of an entry in the interface language; a refused renewal says the service's reason.
QString queueReadinessText(const desk_queue::EntryState& state, const DeskRowLook& look,
                           const CirculationDeskTexts& texts) {
    const QString detail = QString::fromStdString(state.reasonDetail);
    const QString status = look.statusName(detail, false);
    switch (state.reasonKind) {
        case desk_queue::EntryReason::None: return queueCellText(texts.readyForAction);
        case desk_queue::EntryReason::NotLinkedToTitle: return queueCellText(texts.notLinkedToTitle);
        case desk_queue::EntryReason::RenewalRefused:
            // "Blocked" is the desk's own word for a refusal the service gave no reason for.
            return detail.isEmpty() || detail == QLatin1String("Blocked")
                       ? queueCellText(texts.stateBlocked)
                       : QString::fromStdString(queueRefusalInLanguage(state.reasonDetail));
        case desk_queue::EntryReason::NoActiveLoan: return queueCellText(texts.noActiveLoanForItem);
        case desk_queue::EntryReason::AlreadyOnLoan: return queueCellText(texts.itemAlreadyOnLoan);
        case desk_queue::EntryReason::StatusRefused: return queueCellText(texts.itemStatusRefused).arg(status);
        case desk_queue::EntryReason::CheckStatus: return queueCellText(texts.checkItemStatus).arg(status);
    }
    return QString::fromStdString(state.reason);
}

}  // namespace

Frame frameOf(const std::string& mode, const DeskRowLook& look, bool busy, bool showCover) {
    return Frame{mode, busy, showCover, &look.texts(), look.currency(), look.datePattern()};
}

EntryCells entryCells(const Json& entry, const std::string& mode, const DeskRowLook& look,
                      const CirculationDeskTexts& texts) {
    EntryCells cells;
    cells.state = desk_queue::entryState(entry, mode);
    // A failure the service reported for the entry comes before the readiness reason.
    const std::string message = circulationRowText(entry, "queueMessage");
    cells.failed = !message.empty();
    cells.reason = cells.failed ? QString::fromStdString(message) : queueReadinessText(cells.state, look, texts);
    cells.title = desk_widgets::cellText(entry, {"title", "catalogTitle"});
    cells.accession = desk_widgets::cellText(entry, {"accessionNumber", "barcode"});
    cells.shelf = desk_status::isDigitalItem(entry) ? queueCellText(texts.digital)
                                                    : desk_widgets::cellText(entry, {"shelfLocation"});
    QString date = look.dateOnly(entry.value("returnDate", Json()));
    for (const char* key : {"expectedReturnDate", "dueAt", "dueDate"}) {
        if (!date.isEmpty() && date != QStringLiteral("-")) break;
        date = look.dateOnly(entry.value(key, Json()));
    }
    cells.date = date.isEmpty() ? QStringLiteral("-") : date;
    if (mode == "renew") {
        for (const char* key : {"currentDueAt", "activeLoanDueAt", "activeDueAt"}) {
            const QString current = look.dateOnly(entry.value(key, Json()));
            if (!current.isEmpty() && current != QStringLiteral("-")) {
                cells.currentDue = current;
                break;
            }
        }
    }
    cells.ticked = queueCellFlag(entry, "returnSelected");
    cells.tickable = mode == "return" || (mode == "renew" && queueCellFlag(entry, "renewAllowed"));
    return cells;
}

QString titleAndReasonHtml(const EntryCells& cells) {
    const bool ready = cells.state.ready && !cells.failed;
    // Title and reason each read in their own direction: under a Latin title an Arabic reason
    // took the title's direction and showed its full stop first.
    return QStringLiteral("<b>%1</b><br><span style='color:%2'>%3</span>")
        .arg(firstStrongRun(cells.title).toHtmlEscaped(), ready ? QStringLiteral("#616161") : QStringLiteral("#D32F2F"),
             firstStrongRun(cells.reason).toHtmlEscaped());
}

QString renewDatesHtml(const EntryCells& cells, const CirculationDeskTexts& texts) {
    QString html = QStringLiteral("<b>%1</b>").arg(cells.date.toHtmlEscaped());
    if (!cells.currentDue.isEmpty()) {
        html.prepend(queueCellText(texts.currentDueLine).arg(cells.currentDue).toHtmlEscaped() + QStringLiteral("<br>"));
    }
    return html;
}

QComboBox* dispositionField(const Json& entry, const CirculationDeskTexts& texts, bool busy, QWidget* parent) {
    auto* disposition = new QComboBox(parent);
    disposition->setObjectName(QStringLiteral("desk-queue-disposition"));
    disposition->setAccessibleName(queueCellText(texts.dispositionColumn));
    disposition->addItem(circulationText(CirculationText::conditionOk), QStringLiteral("ok"));
    disposition->addItem(circulationText(CirculationText::conditionLost), QStringLiteral("lost"));
    disposition->addItem(circulationText(CirculationText::conditionDamaged), QStringLiteral("damaged"));
    const QString condition = QString::fromStdString(circulationRowText(entry, "returnCondition"));
    disposition->setCurrentIndex(std::max(0, disposition->findData(condition.isEmpty() ? "ok" : condition)));
    disposition->setEnabled(!busy);
    return disposition;
}

}  // namespace shelvora::desk_queue_cells
