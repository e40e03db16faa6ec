#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "core/widgets/copy_icon_button.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/reading_side.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/table_action_menu.h"
#include "core/widgets/table_icons.h"
#include "core/utils/support_logger.h"
#include "features/member_types/data/member_request_actions.h"
#include "features/member_types/presentation/member_catalogue_header.h"
#include "features/member_types/presentation/member_catalogue_ui.h"
#include "features/member_types/presentation/member_requests_pages.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;
using T = MemberCatalogueTexts;
namespace Requests = ServiceRequestRules;

// A request type's or status's label in the interface language.
QString requestTypeText(std::string_view type) {
    const std::string english = Requests::typeLabel(type);
    const std::string_view shown = serviceRequestLabel(type, english, LocalizationScope::current().language());
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

QString requestStatusText(std::string_view status) {
    const std::string english = Requests::statusLabel(status);
    const std::string_view shown = serviceRequestLabel(status, english, LocalizationScope::current().language());
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

QString requestField(const Json& request, const char* key) {
    if (!request.is_object() || !request.contains(key) || !request[key].is_string()) return QStringLiteral("—");
    const QString text = QString::fromStdString(request[key].get<std::string>()).trimmed();
    return text.isEmpty() ? QStringLiteral("—") : text;
}

std::string requestId(const Json& request) {
    return request.is_object() && request.contains("id") && request["id"].is_string() ? request["id"].get<std::string>()
                                                                                   : "";
}

// A request time as the list shows it: the fixed date pattern, the user's time pattern, the
// organization's zone; "—" when absent.
QString requestTime(const Json& request, const char* key, const AppConfig& config) {
    const QString raw = requestField(request, key);
    if (raw == QStringLiteral("—")) return raw;
    const std::string shown =
        DateFormatter::formatIsoStringWithSettings(raw.toStdString(), config.timeFormat(), config.timezone(), "d/m/Y");
    return shown.empty() ? raw : QString::fromStdString(shown);
}

// A titled, framed panel of the review dialog.
QFrame* reviewPanel(const QString& title, QVBoxLayout** content) {
    auto* panel = new QFrame;
    AppTheme::setCard(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    if (!title.isEmpty()) {
        auto* heading = new QLabel(title, panel);
        heading->setStyleSheet(QStringLiteral("font-weight:800;"));
        column->addWidget(heading);
    }
    *content = column;
    return panel;
}

QLabel* selectableText(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The member's message: "details" then "message", else the subject, else "—".
QString requestMessage(const Json& request) {
    QString message = QStringLiteral("—");
    if (request.is_object() && request.contains("details") && request["details"].is_object()) {
        message = requestField(request["details"], "message");
    }
    if (message == QStringLiteral("—")) message = requestField(request, "message");
    if (message == QStringLiteral("—")) message = requestField(request, "subject");
    return message;
}

// How the review dialog was left.
enum class ReviewOutcome { Closed, Saved, ViewMember };

ReviewOutcome runReviewDialog(QWidget* parent, const Json& request, const std::shared_ptr<MemberRequestActions>& actions,
                              const AppConfig& config) {
    auto state = Requests::ReviewState::from(request);
    ReviewOutcome outcome = ReviewOutcome::Closed;
    bool saving = false;
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("service-request-review-dialog"));
    dialog.setWindowTitle(catalogueText(&T::reviewRequest));
    dialog.setMaximumWidth(920);
    dialog.resize(std::min(920, parent ? std::max(560, parent->window()->width() - 40) : 920), 640);
    auto* outer = new QVBoxLayout(&dialog);
    auto* scroll = new QScrollArea(&dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // Title: "Review request", the status chip, the subject.
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(catalogueText(&T::reviewRequest));
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    titleRow->addWidget(title);
    auto* chip = new QLabel(requestStatusText(request.value("status", std::string())));
    chip->setObjectName(QStringLiteral("service-request-status-chip"));
    chip->setStyleSheet(QStringLiteral("QLabel{background:rgba(20,184,166,0.14);color:#0f766e;border-radius:10px;"
                                       "padding:2px 10px;font-weight:800;}"));
    titleRow->addWidget(chip);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    const QString subject = requestField(request, "subject");
    column->addWidget(selectableText(subject == QStringLiteral("—") ? catalogueText(&T::noSubject) : subject));
    auto* error = new QLabel;
    error->setObjectName(QStringLiteral("service-request-review-error"));
    error->setStyleSheet(QStringLiteral("color:#b91c1c;"));
    error->hide();
    column->addWidget(error);

    // The request panel, the message and the history form the left side.
    auto* sides = new QBoxLayout(QBoxLayout::LeftToRight);
    auto* left = new QVBoxLayout;
    QVBoxLayout* content = nullptr;
    auto* metadata = reviewPanel({}, &content);
    auto* values = new FlowLayout(nullptr, 12, 10);
    const auto value = [&](std::string_view T::*label, const QString& text) {
        auto* box = new QWidget;
        box->setFixedWidth(190);
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        auto* caption = new QLabel(catalogueText(label));
        AppTheme::setTextRole(caption, TextRole::LabelSmall);
        boxColumn->addWidget(caption);
        boxColumn->addWidget(selectableText(text));
        values->addWidget(box);
    };
    value(&T::member, requestField(request, "memberName"));
    value(&T::memberNumber, requestField(request, "memberNumber"));
    value(&T::requestType, requestTypeText(request.value("type", std::string())));
    value(&T::library, requestField(request, "libraryName"));
    value(&T::submitted, requestTime(request, "createdAt", config));
    value(&T::updated, requestTime(request, "updatedAt", config));
    content->addLayout(values);
    QPushButton* viewMember = nullptr;
    const std::string memberId = request.is_object() && request.contains("memberId") && request["memberId"].is_string()
                                     ? trim(request["memberId"].get<std::string>())
                                     : std::string();
    if (!memberId.empty()) {
        viewMember = new QPushButton(catalogueText(&T::viewMemberDetails));
        viewMember->setObjectName(QStringLiteral("service-request-view-member"));
        AppTheme::setButtonVariant(viewMember, ButtonVariant::Secondary);
        QObject::connect(viewMember, &QPushButton::clicked, &dialog, [&] {
            outcome = ReviewOutcome::ViewMember;
            dialog.reject();
        });
        content->addWidget(viewMember, 0, Qt::AlignLeft);
    }
    left->addWidget(metadata);
    auto* messagePanel = reviewPanel(catalogueText(&T::message), &content);
    content->addWidget(selectableText(requestMessage(request)));
    left->addWidget(messagePanel);
    auto* historyPanel = reviewPanel(catalogueText(&T::requestHistory), &content);
    historyPanel->setObjectName(QStringLiteral("service-request-history"));
    if (request.is_object() && request.value("historyTruncated", false) == true) {
        content->addWidget(new QLabel(catalogueText(&T::historyTruncated)));
    }
    const Json history = request.is_object() && request.contains("history") && request["history"].is_array()
                             ? request["history"]
                             : Json::array();
    for (const auto& entry : history) {
        QVBoxLayout* entryContent = nullptr;
        auto* box = reviewPanel({}, &entryContent);
        auto* line = new QHBoxLayout;
        auto* status = new QLabel(requestStatusText(entry.value("status", std::string())));
        status->setStyleSheet(QStringLiteral("font-weight:800;"));
        line->addWidget(status);
        line->addStretch(1);
        line->addWidget(new QLabel(requestTime(entry, "createdAt", config)));
        entryContent->addLayout(line);
        const QString note = requestField(entry, "message");
        if (note != QStringLiteral("—")) entryContent->addWidget(selectableText(note));
        content->addWidget(box);
    }
    if (history.empty()) content->addWidget(new QLabel(catalogueText(&T::noHistory)));
    left->addWidget(historyPanel);
    left->addStretch(1);
    sides->addLayout(left, 115);

    // The review side: the status and reply when editable, else the stored reply.
    auto* reviewSide = reviewPanel(catalogueText(&T::replyToMember), &content);
    auto* buttons = new QDialogButtonBox;
    auto* close = buttons->addButton(catalogueText(&T::close), QDialogButtonBox::RejectRole);
    QPushButton* save = nullptr;
    if (state.editable) {
        auto* status = new QComboBox;
        for (const char* option : {"in_review", "resolved", "declined"}) {
            status->addItem(requestStatusText(option), QString::fromLatin1(option));
        }
        status->setCurrentIndex(status->findData(QString::fromStdString(state.status)));
        auto* reply = new QPlainTextEdit(QString::fromStdString(state.reply));
        field_limits::limitField(reply, "Reply", field_bounds::TextKind::Notes);
        reply->setMinimumHeight(reply->fontMetrics().lineSpacing() * 8 + 12);
        content->addWidget(new QLabel(catalogueText(&T::status)));
        content->addWidget(status);
        content->addWidget(new QLabel(catalogueText(&T::replyToMember) + QStringLiteral(" *")));
        content->addWidget(reply);
        auto* note = new QLabel(catalogueText(&T::reviewNote));
        note->setWordWrap(true);
        content->addWidget(note);
        save = buttons->addButton(catalogueText(&T::saveReview), QDialogButtonBox::ActionRole);
        save->setObjectName(QStringLiteral("service-request-save-review"));
        const auto refresh = [&, status, reply] {
            save->setEnabled(!saving && state.canSave());
            save->setText(catalogueText(saving ? &T::working : &T::saveReview));
            status->setEnabled(!saving);
            reply->setEnabled(!saving);
            close->setEnabled(!saving);
            if (viewMember) viewMember->setEnabled(!saving && !state.changed());
        };
        QObject::connect(status, &QComboBox::activated, &dialog, [&, status, refresh](int index) {
            state.status = status->itemData(index).toString().toStdString();
            refresh();
        });
        QObject::connect(reply, &QPlainTextEdit::textChanged, &dialog, [&, reply, refresh] {
            QString text = reply->toPlainText();
            if (text.size() > 5000) {
                text.truncate(5000);
                reply->setPlainText(text);
                return;
            }
            state.reply = text.toStdString();
            refresh();
        });
        QObject::connect(save, &QPushButton::clicked, &dialog, [&, refresh] {
            if (config.mode() != AppMode::Cloud || !state.canSave() || saving) return;
            saving = true;
            error->hide();
            refresh();
            const Json sent = request;
            const auto review = state;
            runInBackground(
                &dialog, [actions, sent, review] { return actions->review(sent, review); },
                [&, sent, review, refresh](bool done) {
                    saving = false;
                    if (!done) {
                        refresh();
                        return;
                    }
                    SupportLogger::action("MemberServiceRequestsPage", "reviewSuccess",
                                          "requestId=" + requestId(sent) + " status=" + review.status);
                    outcome = ReviewOutcome::Saved;
                    dialog.accept();
                },
                [&, sent, refresh](std::exception_ptr failure) {
                    SupportLogger::error("MemberServiceRequestsPage", "review", failureLogText(failure),
                                         "requestId=" + requestId(sent));
                    saving = false;
                    error->setText(catalogueText(&T::reviewFailed));
                    error->show();
                    refresh();
                });
        });
        refresh();
    } else {
        const QString stored = requestField(request, "reply");
        auto* shown = selectableText(stored);
        shown->setObjectName(QStringLiteral("service-request-stored-reply"));
        content->addWidget(shown);
    }
    content->addStretch(1);
    sides->addWidget(reviewSide, 85);
    column->addLayout(sides);
    // Side by side from 980 wide; below, the review follows the panels.
    const auto arrange = [sides, &dialog] {
        const QWidget* window = dialog.parentWidget() ? dialog.parentWidget()->window() : &dialog;
        sides->setDirection(window->width() >= 980 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    };
    arrange();
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, [&] {
        if (!saving) dialog.reject();
    });
    outer->addWidget(buttons);
    dialog.exec();
    return outcome;
}

// The delete dialog: a reason and the typed challenge; true when deleted.
bool runDeleteDialog(QWidget* parent, const Json& request, const std::shared_ptr<MemberRequestActions>& actions) {
    const std::string challenge = Requests::deleteChallenge(request);
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("service-request-delete-dialog"));
    dialog.setWindowTitle(catalogueText(&T::deleteTitle));
    auto* column = new QVBoxLayout(&dialog);
    auto* warning = new QLabel(catalogueText(&T::deleteWarning));
    warning->setWordWrap(true);
    column->addWidget(warning);
    column->addWidget(new QLabel(catalogueText(&T::deleteReason) + QStringLiteral(" *")));
    auto* reason = new QPlainTextEdit;
    field_limits::limitField(reason, "Reason", field_bounds::TextKind::Notes);
    column->addWidget(reason);
    column->addWidget(new QLabel(catalogueText(&T::typeToConfirm).arg(QString::fromStdString(challenge))));
    auto* confirmation = new QLineEdit;
    field_limits::limitField(confirmation, "Confirmation", field_bounds::TextKind::Name);
    column->addWidget(confirmation);
    auto* error = new QLabel;
    error->setStyleSheet(QStringLiteral("color:#b91c1c;"));
    error->hide();
    column->addWidget(error);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(catalogueText(&T::cancel), QDialogButtonBox::RejectRole);
    auto* remove = buttons->addButton(catalogueText(&T::deleteRequest), QDialogButtonBox::ActionRole);
    remove->setObjectName(QStringLiteral("service-request-delete"));
    bool deleting = false;
    const auto allowed = [&] {
        return !deleting && Requests::deletionAllowed(challenge, reason->toPlainText().toStdString(),
                                                      confirmation->text().toStdString());
    };
    const auto refresh = [&] { remove->setEnabled(allowed()); };
    const auto run = [&] {
        if (!allowed()) return;
        deleting = true;
        refresh();
        const std::string typedReason = reason->toPlainText().toStdString();
        const std::string typedConfirmation = confirmation->text().toStdString();
        const Json sent = request;
        SupportLogger::action("MemberServiceRequestsPage", "deleteRequested", "requestId=" + requestId(sent));
        runInBackground(
            &dialog, [actions, sent, typedReason, typedConfirmation] {
                return actions->remove(sent, typedReason, typedConfirmation);
            },
            [&dialog, sent](bool done) {
                if (!done) return;
                SupportLogger::action("MemberServiceRequestsPage", "deleteSuccess", "requestId=" + requestId(sent));
                dialog.accept();
            },
            [&, sent](std::exception_ptr failure) {
                SupportLogger::error("MemberServiceRequestsPage", "delete", failureLogText(failure),
                                     "requestId=" + requestId(sent));
                deleting = false;
                error->setText(catalogueText(&T::deleteFailed));
                error->show();
                refresh();
            });
    };
    QObject::connect(reason, &QPlainTextEdit::textChanged, &dialog, refresh);
    QObject::connect(confirmation, &QLineEdit::textChanged, &dialog, refresh);
    QObject::connect(confirmation, &QLineEdit::returnPressed, &dialog, run);
    QObject::connect(remove, &QPushButton::clicked, &dialog, run);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    refresh();
    reason->setFocus();
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

MemberServiceRequestsPage::MemberServiceRequestsPage(AppConfig& config, std::function<void()> onClose, QWidget* parent,
                                 MemberRequestServices services)
    : QWidget(parent), _config(config), _services(std::move(services)), _cloud(config.mode() == AppMode::Cloud) {
    setObjectName(QStringLiteral("member-service-requests-page"));
    auto header = makeCataloguePageFrame(
        this, config, {catalogueText(&T::requestsTitle), {}, QStringLiteral("request"), std::move(onClose), {}});
    QVBoxLayout* column = header.body;
    _count = header.count;
    _refresh = header.refresh;
    connect(_refresh, &QPushButton::clicked, this, [this] {
        if (!_loading) load(1);
    });
    _status = new QLabel;
    _status->hide();
    column->addWidget(_status);
    if (!_cloud) {
        auto* notice = new QLabel(catalogueText(&T::localModeNotice));
        notice->setWordWrap(true);
        column->addWidget(notice);
    }

    auto* filters = new QHBoxLayout;
    _typeSelect = new QComboBox;
    _typeSelect->addItem(catalogueText(&T::allRequestTypes), QString());
    for (const char* type : {"enquiry", "title_request", "interlibrary_loan", "clearance"}) {
        _typeSelect->addItem(requestTypeText(type), QString::fromLatin1(type));
    }
    _statusSelect = new QComboBox;
    _statusSelect->addItem(catalogueText(&T::allStatuses), QString());
    for (const char* status : {"submitted", "in_review", "resolved", "declined"}) {
        _statusSelect->addItem(requestStatusText(status), QString::fromLatin1(status));
    }
    const auto chosen = [this](QComboBox* box, std::string& filter) {
        connect(box, &QComboBox::activated, this, [this, box, &filter](int index) {
            if (_loading) {
                box->setCurrentIndex(box->findData(QString::fromStdString(filter)));
                return;
            }
            filter = box->itemData(index).toString().toStdString();
            load(1);
        });
    };
    chosen(_typeSelect, _type);
    chosen(_statusSelect, _statusFilter);
    filters->addWidget(_typeSelect);
    filters->addWidget(_statusSelect);
    column->addLayout(filters);

    auto* tableArea = new QWidget;
    tableArea->setObjectName(QStringLiteral("service-request-table-area"));
    _tableHost = new QVBoxLayout(tableArea);
    _tableHost->setContentsMargins(0, 0, 0, 0);
    column->addWidget(tableArea);
    auto* paging = new QHBoxLayout;
    _previous = new QPushButton(QStringLiteral("‹"));
    _next = new QPushButton(QStringLiteral("›"));
    _pageLabel = new QLabel;
    paging->addStretch(1);
    paging->addWidget(_previous);
    paging->addWidget(_pageLabel);
    paging->addWidget(_next);
    column->addLayout(paging);
    connect(_previous, &QPushButton::clicked, this, [this] {
        if (!_loading && _page && _page->page > 1) load(static_cast<int>(_page->page - 1));
    });
    connect(_next, &QPushButton::clicked, this, [this] {
        if (!_loading && _page && _page->page < _page->lastPage) load(static_cast<int>(_page->page + 1));
    });
    if (!_cloud) {
        _typeSelect->setEnabled(false);
        _statusSelect->setEnabled(false);
    }
    load(1);
}

void MemberServiceRequestsPage::load(int page) {
    if (!_cloud) {
        _loading = false;
        rebuild();
        return;
    }
    _loading = true;
    _error.clear();
    rebuild();
    SupportLogger::action("MemberServiceRequestsPage", "load",
                          "page=" + std::to_string(page) + " type=" + _type + " status=" + _statusFilter);
    auto actions = memberRequestActionsFor(_config, _services);
    const std::string status = _statusFilter;
    const std::string type = _type;
    runInBackground(
        this, [actions, page, status, type] { return actions->listRequests(page, status, type); },
        [this](std::optional<MemberServiceRequestPage> answer) {
            if (answer) _page = std::move(*answer);
            _loading = false;
            rebuild();
            _notice.clear();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error("MemberServiceRequestsPage", "load", failureLogText(failure));
            _loading = false;
            _error = catalogueText(&T::requestsLoadFailed);
            rebuild();
        });
}

void MemberServiceRequestsPage::afterDialog(const QString& notice) {
    _notice = notice;
    load(_page ? static_cast<int>(_page->page) : 1);
}

void MemberServiceRequestsPage::review(const Json& request) {
    QPointer<MemberServiceRequestsPage> self(this);
    const ReviewOutcome outcome = runReviewDialog(this, request, memberRequestActionsFor(_config, _services), _config);
    if (!self) return;
    if (outcome == ReviewOutcome::Saved) afterDialog(catalogueText(&T::requestUpdated));
    if (outcome == ReviewOutcome::ViewMember && _openMember) _openMember(request.value("memberId", std::string()));
}

void MemberServiceRequestsPage::remove(const Json& request) {
    if (runDeleteDialog(this, request, memberRequestActionsFor(_config, _services))) afterDialog(catalogueText(&T::requestDeleted));
}

void MemberServiceRequestsPage::rebuild() {
    showCatalogueMessage(_status, _notice, _error);
    _count->setText(QString::number(_page ? _page->total : 0));
    _refresh->setEnabled(_cloud && !_loading);
    rebuildTable();
    const long long last = _page ? _page->lastPage : 1;
    const long long current = _page ? _page->page : 1;
    const bool paged = last > 1;
    _previous->setVisible(paged);
    _next->setVisible(paged);
    _pageLabel->setVisible(paged);
    _pageLabel->setText(QString::number(current) + QStringLiteral(" / ") + QString::number(last));
    _previous->setEnabled(!_loading && current > 1);
    _next->setEnabled(!_loading && current < last);
}

void MemberServiceRequestsPage::rebuildTable() {
    if (_table) {
        // A row's menu may be the caller: the old table leaves now and is deleted later.
        _table->hide();
        _tableHost->removeWidget(_table);
        _table->setParent(nullptr);
        _table->deleteLater();
    }
    CatalogueTableShape shape;
    shape.columns = {{catalogueText(&T::member), 240},    {catalogueText(&T::requestType), 170},
                     {catalogueText(&T::subject), 220},   {catalogueText(&T::library), 170},
                     {catalogueText(&T::status), 140},    {catalogueText(&T::submitted), 170},
                     {catalogueText(&T::actions), 90, Qt::AlignCenter}};
    shape.rowHeight = 84;
    std::vector<CatalogueTableRow> rows;
    const std::vector<Json> none;
    for (const Json& request : _page ? _page->items : none) {
        const std::string status = request.value("status", std::string());
        TableActionItems items;
        QPointer<MemberServiceRequestsPage> self(this);
        TableActionItem review;
        review.label = catalogueText(&T::reviewRequest);
        review.onSelected = [self, request] { if (self) self->review(request); };
        items.push_back(std::move(review));
        if (Requests::canDelete(request)) {
            TableActionItem remove;
            remove.label = catalogueText(&T::deleteRequest);
            remove.destructive = true;
            remove.onSelected = [self, request] { if (self) self->remove(request); };
            items.push_back(std::move(remove));
        }
        CatalogueTableRow row;
        row.cells = {memberCell(request),
                     makeCatalogueText(requestTypeText(request.value("type", std::string())), 2),
                     makeCatalogueText(requestField(request, "subject"), 2),
                     makeCatalogueText(requestField(request, "libraryName")),
                     makeCataloguePill(requestStatusText(status),
                                       status == "resolved"                             ? CataloguePillTone::Teal
                                       : status == "submitted" || status == "in_review" ? CataloguePillTone::Amber
                                                                                        : CataloguePillTone::Slate),
                     makeCatalogueText(requestTime(request, "createdAt", _config)),
                     makeCatalogueActionMenu(std::move(items), requestField(request, "memberName"))};
        rows.push_back(std::move(row));
    }
    // Before the first answer the empty table says what is happening.
    const QString empty = _loading ? catalogueText(&T::refresh) : catalogueText(&T::requestsEmpty);
    _table = makeCatalogueTable(shape, std::move(rows), empty, _tableHost->parentWidget());
    _table->setObjectName(QStringLiteral("service-request-table"));
    _tableHost->addWidget(_table);
    // Shown now, not when the layout gets to it, so the page never stands without its list.
    _table->show();
}

QWidget* MemberServiceRequestsPage::memberCell(const Json& request) {
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("service-request-member"));
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(10);
    auto* avatar = new QLabel(cell);
    avatar->setObjectName(QStringLiteral("service-request-member-photo"));
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("QLabel{background:rgba(20,184,166,0.14);border-radius:20px;}"));
    // The person icon until the photo arrives, and for good when there is none or it fails.
    avatar->setPixmap(TableIcons::person(20, QColor(0x0f, 0x76, 0x6e)));
    const QString photo = requestField(request, "memberPhotoUrl");
    if (photo != QStringLiteral("—")) loadCataloguePhoto(this, avatar, photo, 40, true, &_photos);
    line->addWidget(avatar, 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* name = new QLabel(requestField(request, "memberName"), cell);
    name->setObjectName(QStringLiteral("service-request-member-name"));
    name->setAlignment(readingSideAlignment());
    name->setStyleSheet(QStringLiteral("font-weight:700;"));
    text->addWidget(name);
    const QString number = request.is_object() && request.contains("memberNumber") && request["memberNumber"].is_string()
                               ? QString::fromStdString(request["memberNumber"].get<std::string>())
                               : QString();
    if (!number.isEmpty()) {
        auto* badge = new QHBoxLayout;
        badge->setSpacing(2);
        auto* pill = new QLabel(number, cell);
        pill->setObjectName(QStringLiteral("service-request-member-number"));
        pill->setStyleSheet(QStringLiteral("QLabel{color:%1;background:rgba(20,184,166,0.12);border-radius:9px;"
                                           "padding:1px 8px;font-size:12px;font-weight:700;}")
                                .arg(AppTheme::isDarkActive() ? QStringLiteral("#5eead4") : QStringLiteral("#0f766e")));
        badge->addWidget(pill);
        CopyIconButtonOptions copy;
        copy.tooltip = catalogueText(&T::copy);
        copy.copiedTooltip = catalogueText(&T::copied);
        copy.feedbackMs = 2500;
        // The button keeps its own object name: its look is tied to it.
        badge->addWidget(new CopyIconButton(number, copy, cell), 0, Qt::AlignVCenter);
        badge->addStretch(1);
        text->addLayout(badge);
    }
    line->addLayout(text, 1);
    return cell;
}

}  // namespace shelvora
