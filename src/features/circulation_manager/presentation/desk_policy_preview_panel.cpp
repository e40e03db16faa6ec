#include "features/circulation_manager/presentation/desk_policy_preview_panel.h"

#include <QColor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "core/localization/circulation_desk_texts.h"
#include "core/widgets/localization_scope.h"
#include "features/circulation_manager/domain/desk_lookup_status.h"
#include "features/circulation_manager/domain/desk_queue_rules.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kWarningColour = "#EF6C00";
constexpr const char* kBlockedColour = "#D32F2F";

bool policyItemAllowed(const Json& item) {
    const auto allowed = item.find("allowed");
    return allowed != item.end() && allowed->is_boolean() && allowed->get<bool>();
}

bool policyItemHasWarnings(const Json& item) {
    const auto warnings = item.find("warnings");
    return warnings != item.end() && warnings->is_array() && !warnings->empty();
}

QString verdictTint(bool blocked, int percent) {
    QColor colour(QLatin1String(blocked ? kBlockedColour : kWarningColour));
    colour.setAlphaF(percent / 100.0);
    return colour.name(QColor::HexArgb);
}

}  // namespace

std::vector<Json> policyAttentionItems(const std::optional<Json>& eligibility) {
    std::vector<Json> attention;
    if (!eligibility || !eligibility->is_object()) return attention;
    const auto items = eligibility->find("items");
    if (items == eligibility->end() || !items->is_array()) return attention;
    for (const Json& item : *items) {
        if (item.is_object() && (!policyItemAllowed(item) || policyItemHasWarnings(item))) attention.push_back(item);
    }
    return attention;
}

std::string policyPreviewItemLabel(const Json& previewItem) {
    return desk_status::firstText(previewItem, {"title", "accessionNumber", "barcode"});
}

std::string policyPreviewReason(const Json& previewItem) {
    const std::string warnings =
        desk_queue::joinedWarnings(previewItem, appLanguageFromCode(LocalizationScope::currentLanguage()));
    if (!warnings.empty()) return warnings;
    return desk_status::firstText(previewItem, {"matchedExceptionRule"});
}

DeskPolicyPreviewPanel::DeskPolicyPreviewPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("desk-policy-preview"));
    _rows = new QVBoxLayout(this);
    _rows->setContentsMargins(14, 10, 14, 10);
    _rows->setSpacing(6);
    hide();
}

void DeskPolicyPreviewPanel::showItems(const std::vector<Json>& items) {
    while (QLayoutItem* row = _rows->takeAt(0)) {
        if (QLayout* line = row->layout()) {
            while (QLayoutItem* part = line->takeAt(0)) {
                delete part->widget();
                delete part;
            }
        }
        delete row;
    }
    const auto& texts = circulationDeskTexts(LocalizationScope::current());
    // A light wash of the verdict's colour (red while anything is blocked) reads on both the
    // light and the dark page.
    const bool anyBlocked = std::any_of(items.begin(), items.end(), [](const Json& item) { return !policyItemAllowed(item); });
    setStyleSheet(QStringLiteral("#desk-policy-preview { background: %1; border: 1px solid %2; border-radius: 12px; }"
                                 "#desk-policy-preview QLabel { background: transparent; border: none; }")
                      .arg(verdictTint(anyBlocked, 8), verdictTint(anyBlocked, 35)));
    for (const Json& item : items) {
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        const std::string label = policyPreviewItemLabel(item);
        auto* name = new QLabel(label.empty() ? LocalizationScope::text(texts.item) : QString::fromStdString(label), this);
        name->setObjectName(QStringLiteral("desk-policy-preview-item"));
        name->setStyleSheet(QStringLiteral("QLabel { font-weight: 700; }"));
        const std::string reasonText = policyPreviewReason(item);
        auto* reason = new QLabel(reasonText.empty() ? LocalizationScope::text(texts.blockedByCirculationRules)
                                                     : QString::fromStdString(reasonText),
                                  this);
        reason->setObjectName(QStringLiteral("desk-policy-preview-reason"));
        reason->setWordWrap(true);
        reason->setAlignment(reasonAlignment());
        reason->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: 700; font-size: 12px; }")
                                  .arg(QLatin1String(policyItemAllowed(item) ? kWarningColour : kBlockedColour)));
        line->addWidget(name, 0);
        line->addWidget(reason, 1);
        _rows->addLayout(line);
    }
    setVisible(!items.empty());
}

// A wrapped label takes its direction from its own text, so an English warning on an Arabic desk
// would drift to the start side: the end side is set absolutely from the panel's direction.
Qt::Alignment DeskPolicyPreviewPanel::reasonAlignment() const {
    const Qt::Alignment end = layoutDirection() == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight;
    return Qt::AlignAbsolute | end | Qt::AlignVCenter;
}

void DeskPolicyPreviewPanel::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() != QEvent::LayoutDirectionChange) return;
    for (QLabel* reason : findChildren<QLabel*>(QStringLiteral("desk-policy-preview-reason"))) {
        reason->setAlignment(reasonAlignment());
    }
}

}  // namespace shelvora

#include "moc_desk_policy_preview_panel.cpp"
