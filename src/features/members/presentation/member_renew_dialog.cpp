#include "features/members/presentation/member_renew_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/widgets/reading_side.h"
#include "features/members/domain/member_field_validation.h"
#include "features/members/domain/member_form_state.h"
#include "features/members/presentation/member_form_texts_access.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

// A caption above a value, as the two information cards show them.
QWidget* renewInfoCard(std::string_view MemberFormTexts::*caption, const QString& value, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(card);
    layout->addWidget(new QLabel(memberFormText(caption).toUpper(), card));
    auto* shown = new QLabel(value.trimmed().isEmpty() ? QStringLiteral("-") : value, card);
    QFont font = shown->font();
    font.setBold(true);
    shown->setFont(font);
    shown->setAlignment(readingSideAlignment());
    layout->addWidget(shown);
    return card;
}

}  // namespace

MemberRenewDialog::MemberRenewDialog(MemberRenewalOffer offer, QString currencyCode, QString currentExpiry,
                                     QWidget* parent)
    : QDialog(parent), _offer(std::move(offer)) {
    setObjectName(QStringLiteral("member-renew-dialog"));
    setWindowTitle(memberFormText(&MemberFormTexts::renewMembership));
    _choice.collectFee = _offer.mayCollect;
    _choice.libraryId = _offer.defaultLibrary;
    auto* layout = new QVBoxLayout(this);
    auto* question = new QLabel(memberFormText(&MemberFormTexts::renewQuestion), this);
    QFont bold = question->font();
    bold.setBold(true);
    question->setFont(bold);
    layout->addWidget(question);
    auto* name = new QLabel(_offer.memberName.empty() ? QStringLiteral("-") : QString::fromStdString(_offer.memberName), this);
    name->setAlignment(readingSideAlignment());
    layout->addWidget(name);
    auto* cards = new QHBoxLayout;
    cards->addWidget(renewInfoCard(&MemberFormTexts::currentPlan, QString::fromStdString(_offer.planName), this), 1);
    cards->addWidget(renewInfoCard(&MemberFormTexts::currentExpiry, currentExpiry, this), 1);
    layout->addLayout(cards);

    if (_offer.fee.state == MemberPlanFee::State::Unreadable) {
        auto* unreadable = new QLabel(memberFormText(&MemberFormTexts::renewalFeeUnreadable), this);
        unreadable->setObjectName(QStringLiteral("member-renew-fee-unreadable"));
        unreadable->setWordWrap(true);
        layout->addWidget(unreadable);
    } else if (_offer.fee.collectible()) {
        const QString second = _offer.mayCollect
                                   ? currencyCode + QStringLiteral(" ") + QString::fromStdString(memberFeeText(_offer.fee.minor))
                                   : memberFormText(&MemberFormTexts::noPaymentPermission);
        _collect = new QCheckBox(memberFormText(&MemberFormTexts::collectRenewalFee) + QStringLiteral("\n") + second, this);
        _collect->setObjectName(QStringLiteral("member-renew-collect"));
        _collect->setChecked(_choice.collectFee);
        _collect->setEnabled(_offer.mayCollect);
        connect(_collect, &QCheckBox::toggled, this, [this](bool on) {
            _choice.collectFee = on;
            refresh();
        });
        layout->addWidget(_collect);
        _details = new QWidget(this);
        auto* details = new QVBoxLayout(_details);
        details->setContentsMargins(0, 0, 0, 0);
        details->addWidget(new QLabel(memberFormText(&MemberFormTexts::collectionLibrary), _details));
        _library = new QComboBox(_details);
        for (const auto& library : _offer.libraries) {
            _library->addItem(QString::fromStdString(library.name), QString::fromStdString(library.id));
        }
        _library->setCurrentIndex(_library->findData(QString::fromStdString(_choice.libraryId.value_or(""))));
        connect(_library, &QComboBox::activated, this, [this] {
            _choice.libraryId = _library->currentData().toString().toStdString();
            refresh();
        });
        details->addWidget(_library);
        details->addWidget(new QLabel(memberFormText(&MemberFormTexts::paymentMethod), _details));
        _method = new QComboBox(_details);
        for (const auto& key : memberPaymentMethods()) _method->addItem(memberPaymentMethodLabel(key), QString::fromStdString(key));
        connect(_method, &QComboBox::activated, this, [this] {
            const std::string key = _method->currentData().toString().toStdString();
            _choice.method = key.empty() ? "cash" : key;
        });
        details->addWidget(_method);
        _reference = new QLineEdit(_details);
        field_limits::limitField(_reference, "Payment reference", field_bounds::TextKind::Name);
        _reference->setPlaceholderText(memberFormText(&MemberFormTexts::paymentReference));
        connect(_reference, &QLineEdit::textEdited, this, [this](const QString& text) { _choice.reference = text.toStdString(); });
        details->addWidget(_reference);
        layout->addWidget(_details);
    }
    _problem = new QLabel(this);
    _problem->setObjectName(QStringLiteral("member-renew-problem"));
    _problem->setWordWrap(true);
    _problem->setStyleSheet(QStringLiteral("color: #c62828;"));
    layout->addWidget(_problem);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(memberFormText(&MemberFormTexts::cancel), this);
    cancel->setAutoDefault(false);
    _confirm = new QPushButton(memberFormText(&MemberFormTexts::renewMembership), this);
    _confirm->setObjectName(QStringLiteral("member-renew-confirm"));
    _confirm->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_confirm, &QPushButton::clicked, this, &MemberRenewDialog::confirm);
    buttons->addWidget(cancel);
    buttons->addWidget(_confirm);
    layout->addLayout(buttons);
    refresh();
}

void MemberRenewDialog::confirm() {
    const QDate today = QDate::currentDate();
    MemberRenewalAnswer answer =
        confirmMemberRenewal(_choice, memberDateToIso(CalendarDate{today.year(), today.month(), today.day()}));
    if (answer.kind == MemberRenewalAnswer::Kind::NeedsLibrary) {
        // A silent refusal leaves staff guessing: say what is missing.
        _problem->setText(memberFormText(_offer.libraries.empty() ? &MemberFormTexts::renewalNoMemberLibrary
                                                                   : &MemberFormTexts::renewalNeedsLibrary));
        _problem->show();
        return;
    }
    _answer = std::move(answer);
    accept();
}

void MemberRenewDialog::refresh() {
    if (_details) _details->setVisible(_choice.collectFee);
    if (!_choice.collectFee || (_choice.libraryId && !_choice.libraryId->empty())) _problem->clear();
    _problem->setVisible(!_problem->text().isEmpty());
}

bool confirmMemberPasswordReset(QWidget* parent, const QString& memberName) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("member-password-reset-dialog"));
    dialog.setWindowTitle(memberFormText(&MemberFormTexts::resetPasswordTitle));
    auto* layout = new QVBoxLayout(&dialog);
    auto* message = new QLabel(memberFormFormat(&MemberFormTexts::resetPasswordMessage, memberName), &dialog);
    message->setWordWrap(true);
    layout->addWidget(message);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(memberFormText(&MemberFormTexts::cancel), &dialog);
    cancel->setAutoDefault(false);
    auto* confirm = new QPushButton(memberFormText(&MemberFormTexts::resetPasswordConfirm), &dialog);
    confirm->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace shelvora

#include "moc_member_renew_dialog.cpp"
