#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/utils/support_logger.h"
#include "features/member_types/data/member_request_actions.h"
#include "features/member_types/presentation/member_catalogue_ui.h"
#include "features/member_types/presentation/member_requests_pages.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;
using T = MemberCatalogueTexts;
namespace Requests = ServiceRequestRules;

QString requestField(const Json& request, const char* key) {
    if (!request.is_object() || !request.contains(key) || !request[key].is_string()) return QStringLiteral("—");
    const QString text = QString::fromStdString(request[key].get<std::string>()).trimmed();
    return text.isEmpty() ? QStringLiteral("—") : text;
}

std::string requestId(const Json& request) {
    return request.is_object() && request.contains("id") && request["id"].is_string() ? request["id"].get<std::string>()
                                                                                   : "";
}

// The review dialog; true when the review was saved.
bool runReviewDialog(QWidget* parent, const Json& request, const std::shared_ptr<MemberRequestActions>& actions) {
    auto state = Requests::ReviewState::from(request);
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("service-request-review-dialog"));
    dialog.setWindowTitle(catalogueText(&T::reviewRequest));
    auto* column = new QVBoxLayout(&dialog);
    auto* error = new QLabel;
    error->setStyleSheet(QStringLiteral("color:#b91c1c;"));
    error->hide();
    column->addWidget(error);
    auto* form = new QFormLayout;
    form->addRow(catalogueText(&T::member), new QLabel(requestField(request, "memberName")));
    form->addRow(catalogueText(&T::requestType),
                 new QLabel(QString::fromStdString(Requests::typeLabel(requestField(request, "type").toStdString()))));
    form->addRow(catalogueText(&T::library), new QLabel(requestField(request, "libraryName")));
    form->addRow(catalogueText(&T::submitted), new QLabel(requestField(request, "createdAt")));
    QString message = requestField(request, "message");
    if (request.is_object() && request.contains("details") && request["details"].is_object()) {
        message = requestField(request["details"], "message");
    }
    auto* messageLabel = new QLabel(message);
    messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(catalogueText(&T::message), messageLabel);
    column->addLayout(form);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(catalogueText(&T::close), QDialogButtonBox::RejectRole);
    if (state.editable) {
        auto* status = new QComboBox;
        for (const char* value : {"in_review", "resolved", "declined"}) {
            status->addItem(QString::fromStdString(Requests::statusLabel(value)), QString::fromLatin1(value));
        }
        status->setCurrentIndex(status->findData(QString::fromStdString(state.status)));
        auto* reply = new QPlainTextEdit(QString::fromStdString(state.reply));
        column->addWidget(new QLabel(catalogueText(&T::status)));
        column->addWidget(status);
        column->addWidget(new QLabel(catalogueText(&T::replyToMember) + QStringLiteral(" *")));
        column->addWidget(reply);
        auto* note = new QLabel(catalogueText(&T::reviewNote));
        note->setWordWrap(true);
        column->addWidget(note);
        auto* save = buttons->addButton(catalogueText(&T::saveReview), QDialogButtonBox::ActionRole);
        save->setObjectName(QStringLiteral("service-request-save-review"));
        const auto refresh = [&] { save->setEnabled(state.canSave()); };
        QObject::connect(status, &QComboBox::activated, &dialog, [&, status](int index) {
            state.status = status->itemData(index).toString().toStdString();
            refresh();
        });
        QObject::connect(reply, &QPlainTextEdit::textChanged, &dialog, [&, reply] {
            state.reply = reply->toPlainText().toStdString();
            refresh();
        });
        QObject::connect(save, &QPushButton::clicked, &dialog, [&, save] {
            save->setEnabled(false);
            const Json sent = request;
            const auto review = state;
            runInBackground(
                &dialog, [actions, sent, review] { return actions->review(sent, review); },
                [&dialog, sent, review](bool done) {
                    if (!done) return;
                    SupportLogger::action("MemberServiceRequestsPage", "reviewSuccess",
                                          "requestId=" + requestId(sent) + " status=" + review.status);
                    dialog.accept();
                },
                [&, sent](std::exception_ptr failure) {
                    SupportLogger::error("MemberServiceRequestsPage", "review", describeFailure(failure),
                                         "requestId=" + requestId(sent));
                    error->setText(catalogueText(&T::reviewFailed));
                    error->show();
                    refresh();
                });
        });
        refresh();
    } else {
        column->addWidget(new QLabel(catalogueText(&T::replyToMember)));
        column->addWidget(new QLabel(requestField(request, "reply")));
    }
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    return dialog.exec() == QDialog::Accepted;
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
    column->addWidget(reason);
    column->addWidget(new QLabel(catalogueText(&T::typeToConfirm).arg(QString::fromStdString(challenge))));
    auto* confirmation = new QLineEdit;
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
                SupportLogger::error("MemberServiceRequestsPage", "delete", describeFailure(failure),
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

MemberServiceRequestsPage::MemberServiceRequestsPage(AppConfig& config, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), _config(config), _cloud(config.mode() == AppMode::Cloud) {
    setObjectName(QStringLiteral("member-service-requests-page"));
    auto* column = new QVBoxLayout(this);
    auto header = makeCataloguePageHeader(this, catalogueText(&T::requestsTitle), {}, std::move(onClose));
    _count = header.count;
    _refresh = header.refresh;
    connect(_refresh, &QPushButton::clicked, this, [this] {
        if (!_loading) load(1);
    });
    column->addLayout(header.layout);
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
        _typeSelect->addItem(QString::fromStdString(Requests::typeLabel(type)), QString::fromLatin1(type));
    }
    _statusSelect = new QComboBox;
    _statusSelect->addItem(catalogueText(&T::allStatuses), QString());
    for (const char* status : {"submitted", "in_review", "resolved", "declined"}) {
        _statusSelect->addItem(QString::fromStdString(Requests::statusLabel(status)), QString::fromLatin1(status));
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

    _table = new QTableWidget(0, 7);
    _table->setHorizontalHeaderLabels({catalogueText(&T::member), catalogueText(&T::requestType),
                                       catalogueText(&T::subject), catalogueText(&T::library),
                                       catalogueText(&T::status), catalogueText(&T::submitted),
                                       catalogueText(&T::actions)});
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->verticalHeader()->hide();
    _table->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(_table, 1);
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
    auto actions = memberRequestActionsFor(_config);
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
            SupportLogger::error("MemberServiceRequestsPage", "load", describeFailure(failure));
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
    if (runReviewDialog(this, request, memberRequestActionsFor(_config))) afterDialog(catalogueText(&T::requestUpdated));
}

void MemberServiceRequestsPage::remove(const Json& request) {
    if (runDeleteDialog(this, request, memberRequestActionsFor(_config))) afterDialog(catalogueText(&T::requestDeleted));
}

void MemberServiceRequestsPage::rebuild() {
    showCatalogueMessage(_status, _notice, _error);
    _count->setText(QString::number(_page ? _page->total : 0));
    _refresh->setEnabled(_cloud && !_loading);
    const auto& items = _page ? _page->items : std::vector<Json>{};
    _table->setRowCount(static_cast<int>(items.size()));
    for (int row = 0; row < static_cast<int>(items.size()); ++row) {
        const Json& request = items[static_cast<std::size_t>(row)];
        QString member = requestField(request, "memberName");
        if (requestField(request, "memberNumber") != QStringLiteral("—")) member += QStringLiteral("\n") + requestField(request, "memberNumber");
        _table->setItem(row, 0, new QTableWidgetItem(member));
        _table->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(
                                    Requests::typeLabel(request.value("type", std::string()))))) ;
        _table->setItem(row, 2, new QTableWidgetItem(requestField(request, "subject")));
        _table->setItem(row, 3, new QTableWidgetItem(requestField(request, "libraryName")));
        _table->setItem(row, 4, new QTableWidgetItem(QString::fromStdString(
                                    Requests::statusLabel(request.value("status", std::string())))));
        _table->setItem(row, 5, new QTableWidgetItem(requestField(request, "createdAt")));
        QMenu* menu = nullptr;
        auto* button = makeCatalogueActionButton(&menu);
        connect(menu->addAction(catalogueText(&T::reviewRequest)), &QAction::triggered, this,
                [this, request] { review(request); });
        if (Requests::canDelete(request)) {
            connect(menu->addAction(catalogueText(&T::deleteRequest)), &QAction::triggered, this,
                    [this, request] { remove(request); });
        }
        _table->setCellWidget(row, 6, button);
    }
    if (items.empty()) {
        _table->setRowCount(1);
        _table->setItem(0, 0, new QTableWidgetItem(_loading ? catalogueText(&T::refresh) : catalogueText(&T::requestsEmpty)));
    }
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

}  // namespace shelvora
