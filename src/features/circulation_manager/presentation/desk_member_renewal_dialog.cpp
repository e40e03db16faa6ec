#include "features/circulation_manager/presentation/desk_member_renewal_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/circulation_desk_texts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/circulation_manager/domain/desk_member_rules.h"
#include "features/circulation_manager/presentation/desk_widgets.h"

namespace shelvora {
namespace {

QWidget* renewalInfoCard(const QString& caption, const std::string& value, bool highlight, const char* name) {
    auto* card = new QFrame;
    card->setObjectName(QString::fromLatin1(name));
    card->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 16px; }")
                            .arg(name, desk_widgets::borderColour().name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    auto* top = new QLabel(caption.toUpper());
    top->setStyleSheet(QStringLiteral("QLabel { color: #64748B; font-size: 11px; font-weight: 800; letter-spacing: 1px; }"));
    auto* text = new QLabel(QString::fromStdString(value.empty() ? "-" : value));
    text->setObjectName(QStringLiteral("desk-renewal-value"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("QLabel { font-weight: 800; %1 }")
                            .arg(highlight ? QStringLiteral("color: #E53935;") : QString()));
    column->addWidget(top);
    column->addWidget(text);
    return card;
}

}  // namespace

DeskMemberRenewalDialog::DeskMemberRenewalDialog(const nlohmann::ordered_json& member, std::function<void()> onRenew,
                                                 QWidget* parent)
    : QDialog(parent), _onRenew(std::move(onRenew)) {
    const auto& texts = circulationDeskTexts(LocalizationScope::current());
    const auto facts = desk_member::renewalFacts(member);
    setObjectName(QStringLiteral("desk-member-renewal"));
    setWindowTitle(LocalizationScope::text(texts.renewMembership));
    setModal(true);
    setMaximumWidth(560);
    auto* layout = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("\u21BB  ") + LocalizationScope::text(texts.renewMembership));
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    titleRow->addWidget(title, 1);
    _close = new QToolButton;
    _close->setText(QStringLiteral("\u2715"));
    _close->setToolTip(LocalizationScope::text(texts.close));
    _close->setAutoRaise(true);
    titleRow->addWidget(_close);
    layout->addLayout(titleRow);

    auto* memberRow = new QHBoxLayout;
    memberRow->addWidget(desk_widgets::memberPhoto(member, 44));
    auto* names = new QVBoxLayout;
    auto* name = new QLabel(QString::fromStdString(facts.name));
    name->setStyleSheet(QStringLiteral("QLabel { font-weight: 800; }"));
    names->addWidget(name);
    if (!facts.code.empty()) names->addWidget(new QLabel(QString::fromStdString(facts.code)));
    memberRow->addLayout(names, 1);
    layout->addLayout(memberRow);
    auto* cards = new QHBoxLayout;
    cards->addWidget(renewalInfoCard(LocalizationScope::text(texts.currentPlan), facts.plan, false, "desk-renewal-plan"));
    cards->addWidget(renewalInfoCard(LocalizationScope::text(texts.currentExpiry), facts.expiry, true, "desk-renewal-expiry"));
    layout->addLayout(cards);
    auto* note = new QLabel(LocalizationScope::text(texts.renewalNote));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(LocalizationScope::text(texts.cancel));
    _cancel->setObjectName(QStringLiteral("desk-renewal-cancel"));
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    _renew = new QPushButton;
    _renew->setObjectName(QStringLiteral("desk-renewal-renew"));
    _cancel->setAutoDefault(false);
    buttons->addWidget(_cancel);
    buttons->addWidget(_renew);
    layout->addLayout(buttons);
    connect(_close, &QToolButton::clicked, this, &QDialog::reject);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_renew, &QPushButton::clicked, this, [this] {
        if (_onRenew) _onRenew();
    });
    setRenewing(false);
}

void DeskMemberRenewalDialog::setRenewing(bool renewing) {
    const auto& texts = circulationDeskTexts(LocalizationScope::current());
    _renew->setText(renewing ? QStringLiteral("\u231B ") + LocalizationScope::text(texts.renewing)
                             : QStringLiteral("\u21BB ") + LocalizationScope::text(texts.renew));
    _renew->setEnabled(!renewing);
    _cancel->setEnabled(!renewing);
    _close->setEnabled(!renewing);
}

}  // namespace shelvora

#include "moc_desk_member_renewal_dialog.cpp"
