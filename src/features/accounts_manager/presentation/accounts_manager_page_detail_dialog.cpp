#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/localization/accounts_desk_texts.h"
#include "core/localization/financial_document_texts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "features/accounts_manager/domain/accounts_desk_rules.h"
#include "features/accounts_manager/presentation/accounts_manager_page_dialog_parts.h"
#include "features/accounts_manager/presentation/accounts_manager_page_dialogs.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
namespace desk = accounts_desk;
using accounts_dialog_parts::text;

QString detailText(const std::string& value) { return QString::fromStdString(value); }

QString detailIdText(const Json& map) { return detailText(desk::textField(map, "id")); }

// A small label over a selectable bold value.
QWidget* detailCell(QWidget* parent, std::string_view label, const std::string& value) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* caption = new QLabel(text(label), box);
    caption->setStyleSheet(QStringLiteral("font-size:12px;color:palette(placeholder-text);"));
    auto* shown = new QLabel(detailText(value.empty() ? std::string("—") : value), box);
    shown->setObjectName(QStringLiteral("account-detail-value"));
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shown->setStyleSheet(QStringLiteral("font-weight:700;"));
    column->addWidget(caption);
    column->addWidget(shown);
    return box;
}

QLabel* detailHeading(QWidget* parent, std::string_view title) {
    auto* label = new QLabel(text(title), parent);
    label->setObjectName(QStringLiteral("account-detail-detailHeading"));
    label->setStyleSheet(QStringLiteral("font-size:15px;font-weight:800;margin-top:8px;"));
    return label;
}

// A payment or document line: the optional icon, the title over the subtitle, then the trailing part.
QWidget* accountDetailRow(QWidget* parent, const QPixmap& icon, const QString& title, const QString& subtitle,
                   QWidget* trailing) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("account-detail-row"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 10, 0, 10);
    line->setSpacing(12);
    if (!icon.isNull()) {
        auto* leading = new QLabel(row);
        leading->setPixmap(icon);
        line->addWidget(leading, 0, Qt::AlignTop);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* titleLabel = new QLabel(title, row);
    titleLabel->setStyleSheet(QStringLiteral("font-weight:600;"));
    titleLabel->setWordWrap(true);
    auto* subtitleLabel = new QLabel(subtitle, row);
    subtitleLabel->setWordWrap(true);
    subtitleLabel->setStyleSheet(QStringLiteral("color:palette(placeholder-text);"));
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    line->addLayout(texts, 1);
    if (trailing) {
        trailing->setParent(row);
        line->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    return row;
}

QPushButton* detailChip(QWidget* parent, std::string_view label, const char* name) {
    auto* button = new QPushButton(text(label), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(true);
    button->setChecked(true);
    accounts_dialog_parts::outlineButton(button);
    return button;
}

}  // namespace

AccountDetailDialog::AccountDetailDialog(Json data, std::string currency, AccountsDeskContext context, QWidget* parent)
    : QDialog(parent), _data(std::move(data)), _currency(std::move(currency)), _context(std::move(context)) {
    const AccountsDeskTexts& t = accountsDeskUiTexts();
    const auto& documentTexts = financialDocumentScreenTexts(LocalizationScope::current().language());
    const std::string locale = AccountsDeskContext::locale().toStdString();
    const Json record = _data.is_object() && _data.contains("item") && _data["item"].is_object() ? _data["item"] : Json::object();
    setModal(true);
    setObjectName(QStringLiteral("account-detail-dialog"));
    setWindowTitle(text(t.recordDetails));
    resize(760, 720);
    setMaximumSize(760, 720);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 12, 12);
    auto* title = new QLabel(text(t.recordDetails), this);
    title->setStyleSheet(QStringLiteral("font-size:20px;font-weight:800;"));
    header->addWidget(title, 1);
    _close = new QPushButton(this);
    _close->setObjectName(QStringLiteral("account-detail-close"));
    _close->setIcon(ControlIcons::icon(ControlIcons::close(18, palette().text().color())));
    _close->setToolTip(text(t.close));
    _close->setAccessibleName(text(t.close));
    _close->setFlat(true);
    connect(_close, &QPushButton::clicked, this, &AccountDetailDialog::reject);
    header->addWidget(_close);
    root->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    root->addWidget(divider);

    QVBoxLayout* column = accounts_dialog_parts::scrollingColumn(this, root, 20, 8);
    QWidget* body = column->parentWidget();

    // The summary cells, two to a line.
    auto* summary = new QGridLayout;
    summary->setHorizontalSpacing(24);
    summary->setVerticalSpacing(16);
    std::vector<std::pair<std::string_view, std::string>> cells = {
        {t.reference, desk::firstText(record, {"invoice_number", "reference"})},
        {t.memberParty, desk::firstText(record, {"party_name", "party_name_snapshot"})},
        {t.date, desk::firstText(record, {"invoice_date", "transaction_date"})},
        {t.status, desk::statusLabel(t, desk::textField(record, "status"))},
        {t.description, desk::textField(record, "description")},
        {t.amount, desk::moneyText(record.contains("total_minor") ? record["total_minor"] : record.value("amount_minor", Json(0)),
                                   desk::textField(record, "currency_code"), _currency, locale)}};
    if (desk::textField(record, "donation_kind") == "item") {
        cells.push_back({t.title, desk::textField(record, "item_title")});
        cells.push_back({t.materialType, desk::textField(record, "item_type")});
        cells.push_back({t.quantity, desk::textField(record, "quantity")});
    }
    cells.push_back({t.responsibleStaff, desk::firstText(record, {"responsible_staff", "updated_by", "created_by"})});
    cells.push_back({t.source, desk::textField(record, "source_type")});
    for (std::size_t i = 0; i < cells.size(); ++i) {
        summary->addWidget(detailCell(body, cells[i].first, cells[i].second), static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    summary->setColumnStretch(0, 1);
    summary->setColumnStretch(1, 1);
    column->addLayout(summary);

    // Payment history, only when there are payments.
    const auto payments = desk::mapsOf(record.contains("payments") ? record["payments"] : _data.value("payments", Json()));
    if (!payments.empty()) {
        column->addWidget(detailHeading(body, t.paymentHistory));
        for (const Json& payment : payments) {
            auto* trailing = new QWidget(body);
            auto* line = new QHBoxLayout(trailing);
            line->setContentsMargins(0, 0, 0, 0);
            auto* amount = new QLabel(detailText(desk::moneyText(payment.value("amount_minor", Json(0)),
                                                        desk::textField(payment, "currency_code"), _currency, locale)),
                                      trailing);
            amount->setStyleSheet(QStringLiteral("font-weight:800;"));
            line->addWidget(amount);
            const std::string status = desk::textField(payment, "status");
            if (_context.holds("accounts.payment.reverse") && status != "reversed") {
                auto* reverse = new QPushButton(trailing);
                reverse->setObjectName(QStringLiteral("account-reverse-payment"));
                reverse->setIcon(ControlIcons::icon(ControlIcons::refresh(18, QColor(0xC6, 0x28, 0x28))));
                reverse->setToolTip(text(t.reversePayment));
                reverse->setAccessibleName(text(t.reversePayment));
                reverse->setFlat(true);
                const std::string paymentId = desk::textField(payment, "id");
                connect(reverse, &QPushButton::clicked, this, [this, paymentId] { reversePayment(paymentId); });
                line->addWidget(reverse);
                _reverseButtons[detailText(paymentId)] = reverse;
            }
            const QString titleText = detailText(desk::textField(payment, "payment_date")) + QStringLiteral(" · ") +
                                      detailText(desk::textField(payment, "method"));
            column->addWidget(accountDetailRow(body, {}, titleText, detailText(desk::statusLabel(t, status)), trailing));
        }
    }

    // Documents.
    column->addWidget(detailHeading(body, documentTexts.documents));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(16);
    _signature = detailChip(body, documentTexts.includeSignature, "account-include-signature");
    _stamp = detailChip(body, documentTexts.includeStamp, "account-include-stamp");
    chips->addWidget(_signature);
    chips->addWidget(_stamp);
    chips->addStretch();
    column->addLayout(chips);
    const auto documents = desk::mapsOf(record.contains("documents") ? record["documents"] : _data.value("documents", Json()));
    if (documents.empty()) {
        auto* none = new QLabel(text(documentTexts.noDocuments), body);
        none->setObjectName(QStringLiteral("account-no-documents"));
        column->addWidget(none);
    }
    const AppLanguage language = LocalizationScope::current().language();
    for (const Json& document : documents) {
        auto* trailing = new QWidget(body);
        auto* line = new QHBoxLayout(trailing);
        line->setContentsMargins(0, 0, 0, 0);
        auto* printButton = new QPushButton(text(documentTexts.regenerateAndPrint), trailing);
        printButton->setObjectName(QStringLiteral("account-document-print"));
        accounts_dialog_parts::outlineButton(printButton);
        auto* downloadButton = new QPushButton(text(documentTexts.downloadPdf), trailing);
        downloadButton->setObjectName(QStringLiteral("account-document-download"));
        accounts_dialog_parts::outlineButton(downloadButton);
        downloadButton->setIcon(ControlIcons::icon(ControlIcons::download(16, palette().buttonText().color())));
        connect(printButton, &QPushButton::clicked, this, [this, document] { print(document, false); });
        connect(downloadButton, &QPushButton::clicked, this, [this, document] { print(document, true); });
        line->addWidget(printButton);
        line->addWidget(downloadButton);
        _documentButtons[detailIdText(document)] = {printButton, downloadButton};
        column->addWidget(accountDetailRow(body, ControlIcons::copy(20, palette().text().color()),
                                    detailText(desk::textField(document, "document_number")),
                                    detailText(desk::documentTypeLabel(language, desk::textField(document, "document_type"))),
                                    trailing));
    }

    // Audit history.
    column->addWidget(detailHeading(body, t.auditHistory));
    const auto events = desk::mapsOf(_data.value("events", Json()));
    if (events.empty()) {
        auto* none = new QLabel(text(t.noEvents), body);
        none->setObjectName(QStringLiteral("account-no-events"));
        column->addWidget(none);
    }
    for (const Json& event : events) {
        QString subtitle = detailText(desk::textField(event, "occurred_at")) + QStringLiteral(" · ") + text(t.responsibleStaff) +
                           QStringLiteral(": ") +
                           detailText(desk::firstText(event, {"responsible_staff", "responsible_by", "actor_id"}, "—"));
        const std::string reason = desk::textField(event, "reason");
        if (!reason.empty()) subtitle += QStringLiteral("\n") + detailText(reason);
        column->addWidget(accountDetailRow(body, ControlIcons::infoCircle(20, palette().text().color()),
                                    detailText(desk::eventLabel(t, desk::textField(event, "event_type"))), subtitle, nullptr));
    }
    column->addStretch();
    refresh();
}

QPushButton* AccountDetailDialog::printButton(const QString& id) const {
    const auto it = _documentButtons.find(id);
    return it == _documentButtons.end() ? nullptr : it->second.first;
}

QPushButton* AccountDetailDialog::downloadButton(const QString& id) const {
    const auto it = _documentButtons.find(id);
    return it == _documentButtons.end() ? nullptr : it->second.second;
}

QPushButton* AccountDetailDialog::reverseButton(const QString& paymentId) const {
    const auto it = _reverseButtons.find(paymentId);
    return it == _reverseButtons.end() ? nullptr : it->second;
}

void AccountDetailDialog::refresh() {
    const bool idle = _busyId.isEmpty();
    const auto& documentTexts = financialDocumentScreenTexts(LocalizationScope::current().language());
    _close->setEnabled(idle);
    _signature->setEnabled(idle);
    _stamp->setEnabled(idle);
    for (auto& [id, buttons] : _documentButtons) {
        buttons.first->setEnabled(idle);
        buttons.second->setEnabled(idle);
        accounts_dialog_parts::setButtonBusy(buttons.first, id == _busyId && !idle, text(documentTexts.regenerateAndPrint),
                                             text(documentTexts.regenerateAndPrint));
    }
}

void AccountDetailDialog::print(const Json& document, bool download) {
    if (!_busyId.isEmpty()) return;
    _busyId = detailIdText(document);
    refresh();
    AccountDocumentChoices choices;
    choices.includeSignature = _signature->isChecked();
    choices.includeStamp = _stamp->isChecked();
    choices.download = download;
    regenerateAndPrintAccountDocument(this, _context.documents, document, choices, [this] {
        _busyId.clear();
        refresh();
    });
}

void AccountDetailDialog::reversePayment(const std::string& paymentId) {
    if (!_busyId.isEmpty() || _reverse) return;
    _reverse = new AccountReasonDialog(AccountReasonDialog::Mode::reversePayment, "invoice", paymentId, _context, this);
    _reverse->setAttribute(Qt::WA_DeleteOnClose);
    connect(_reverse, &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted) accept();
    });
    _reverse->open();
}

void AccountDetailDialog::reject() {
    if (!_busyId.isEmpty()) return;
    QDialog::reject();
}

TransactionDetailDialog::TransactionDetailDialog(const Json& transaction, const std::string& currency, QWidget* parent)
    : QDialog(parent) {
    const AccountsDeskTexts& t = accountsDeskUiTexts();
    const std::string locale = AccountsDeskContext::locale().toStdString();
    setModal(true);
    setObjectName(QStringLiteral("transaction-detail-dialog"));
    setWindowTitle(text(t.transactionDetails));
    auto* root = new QVBoxLayout(this);
    auto* title = new QLabel(text(t.transactionDetails), this);
    title->setStyleSheet(QStringLiteral("font-size:20px;font-weight:800;"));
    root->addWidget(title);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setFixedWidth(680);
    auto* grid = new QGridLayout(body);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(16);
    std::vector<std::pair<std::string_view, std::string>> cells = {
        {t.date, desk::textField(transaction, "transaction_date")},
        {t.transactionType, desk::textField(transaction, "transaction_type")},
        {t.direction, desk::statusLabel(t, desk::textField(transaction, "direction"))},
        {t.status, desk::statusLabel(t, desk::textField(transaction, "status"))},
        {t.memberParty, desk::textField(transaction, "party_name_snapshot")},
        {t.amount, desk::moneyText(transaction.value("amount_minor", Json(0)), desk::textField(transaction, "currency_code"),
                                   currency, locale)},
        {t.description, desk::textField(transaction, "description")}};
    if (desk::textField(transaction, "donation_kind") == "item") {
        cells.push_back({t.materialType, desk::textField(transaction, "item_type")});
        cells.push_back({t.title, desk::textField(transaction, "item_title")});
        cells.push_back({t.quantity, desk::textField(transaction, "quantity")});
    }
    cells.push_back({t.reference, desk::textField(transaction, "reference")});
    cells.push_back({t.source, desk::textField(transaction, "source_type")});
    cells.push_back({t.responsibleStaff, desk::firstText(transaction, {"responsible_staff", "responsible_by"})});
    cells.push_back({t.recordedAt, desk::textField(transaction, "occurred_at")});
    for (std::size_t i = 0; i < cells.size(); ++i) {
        QWidget* shown = detailCell(body, cells[i].first, cells[i].second);
        shown->setFixedWidth(300);
        grid->addWidget(shown, static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    scroll->setWidget(body);
    scroll->setMinimumWidth(700);
    root->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* close = new QPushButton(text(t.close), this);
    close->setObjectName(QStringLiteral("transaction-detail-close"));
    AppTheme::setButtonVariant(close, ButtonVariant::Text);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(close);
    root->addLayout(actions);
    resize(740, 560);
}

}  // namespace shelvora
