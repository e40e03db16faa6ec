#include <QCheckBox>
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
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/api/remote_image_bytes.h"
#include "core/config/app_config.h"
#include "core/widgets/control_icons.h"
#include "core/utils/support_logger.h"
#include "features/member_types/data/member_request_actions.h"
#include "features/member_types/presentation/member_catalogue_header.h"
#include "features/member_types/presentation/member_catalogue_ui.h"
#include "features/member_types/presentation/member_requests_pages.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;
using T = MemberCatalogueTexts;
namespace Registrations = PendingRegistrationRules;

QString registrationCell(const Json& record, const char* key) {
    return QString::fromStdString(Registrations::displayText(record, key));
}

// The approval form; answers the form when "Approve" was pressed.
std::optional<Registrations::ApprovalForm> askApproval(QWidget* parent, const Json& record,
                                                       const PendingRegistrationListResult& choices) {
    auto form = Registrations::ApprovalForm::from(record, choices);
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("pending-registration-approve-dialog"));
    dialog.setWindowTitle(catalogueText(&T::approveTitle));
    auto* column = new QVBoxLayout(&dialog);
    auto* notice = new QLabel(catalogueText(&T::approveNotice));
    notice->setWordWrap(true);
    column->addWidget(notice);
    auto* grid = new QFormLayout;
    column->addLayout(grid);
    auto* buttons = new QDialogButtonBox;
    auto* approve = buttons->addButton(catalogueText(&T::approve), QDialogButtonBox::AcceptRole);
    buttons->addButton(catalogueText(&T::cancel), QDialogButtonBox::RejectRole);
    const auto refresh = [&] { approve->setEnabled(form.canApprove()); };
    const auto text = [&](std::string_view T::*label, std::string& value) {
        auto* edit = new QLineEdit(QString::fromStdString(value));
        QObject::connect(edit, &QLineEdit::textChanged, &dialog, [&value, &refresh](const QString& typed) {
            value = typed.toStdString();
            refresh();
        });
        grid->addRow(catalogueText(label), edit);
    };
    text(&T::memberIdOptional, form.memberId);
    text(&T::fullName, form.name);
    text(&T::email, form.email);
    text(&T::phone, form.phone);
    text(&T::gender, form.gender);
    text(&T::dateOfBirth, form.dob);
    const auto select = [&](std::string_view T::*label, const auto& items, std::optional<std::string>& chosen) {
        auto* box = new QComboBox;
        for (const auto& item : items) box->addItem(QString::fromStdString(item.name), QString::fromStdString(item.id));
        if (chosen) {
            if (box->findData(QString::fromStdString(*chosen)) < 0) box->addItem(QString::fromStdString(*chosen), QString::fromStdString(*chosen));
            box->setCurrentIndex(box->findData(QString::fromStdString(*chosen)));
        } else {
            box->setCurrentIndex(-1);
        }
        QObject::connect(box, &QComboBox::activated, &dialog, [box, &chosen, &refresh](int index) {
            chosen = box->itemData(index).toString().toStdString();
            refresh();
        });
        grid->addRow(catalogueText(label), box);
    };
    select(&T::selectMemberType, choices.memberTypes, form.memberTypeId);
    select(&T::selectPlan, choices.membershipPlans, form.membershipPlanId);
    select(&T::selectLibrary, choices.libraries, form.libraryId);
    text(&T::internalNotes, form.notes);
    auto* address = new QPlainTextEdit(QString::fromStdString(form.address));
    QObject::connect(address, &QPlainTextEdit::textChanged, &dialog,
                     [address, &form] { form.address = address->toPlainText().toStdString(); });
    grid->addRow(catalogueText(&T::address), address);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    refresh();
    if (dialog.exec() != QDialog::Accepted || !form.canApprove()) return std::nullopt;
    return form;
}

// The rejection reason, trimmed; none when cancelled. Esc cancels; Enter adds a line.
std::optional<std::string> askRejection(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("pending-registration-reject-dialog"));
    dialog.setWindowTitle(catalogueText(&T::rejectTitle));
    auto* column = new QVBoxLayout(&dialog);
    column->addWidget(new QLabel(catalogueText(&T::rejectPrompt)));
    column->addWidget(new QLabel(catalogueText(&T::rejectReason) + QStringLiteral(" *")));
    auto* reason = new QPlainTextEdit;
    reason->setObjectName(QStringLiteral("pending-registration-reject-reason"));
    reason->setPlaceholderText(catalogueText(&T::rejectHint));
    column->addWidget(reason);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(catalogueText(&T::cancel), QDialogButtonBox::RejectRole);
    auto* submit = buttons->addButton(catalogueText(&T::reject), QDialogButtonBox::AcceptRole);
    submit->setObjectName(QStringLiteral("pending-registration-reject-submit"));
    submit->setAutoDefault(false);
    submit->setEnabled(false);
    QObject::connect(reason, &QPlainTextEdit::textChanged, &dialog, [reason, submit] {
        submit->setEnabled(Registrations::rejectionReason(reason->toPlainText().toStdString()).has_value());
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    reason->setFocus();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return Registrations::rejectionReason(reason->toPlainText().toStdString());
}

// The registration's details, read only.
void showRegistration(QWidget* parent, const Json& record) {
    QDialog dialog(parent);
    dialog.setWindowTitle(catalogueText(&T::view));
    auto* form = new QFormLayout(&dialog);
    const std::pair<std::string_view T::*, QString> rows[] = {
        {&T::fullName, registrationCell(record, "name")},
        {&T::email, registrationCell(record, "email")},
        {&T::phone, QString::fromStdString(Registrations::displayPhone(record))},
        {&T::gender, registrationCell(record, "gender")},
        {&T::dateOfBirth, registrationCell(record, "dob")},
        {&T::library, registrationCell(record, "requested_library_name")},
        {&T::address, registrationCell(record, "address")},
        {&T::message, registrationCell(record, "message")},
    };
    for (const auto& [label, value] : rows) {
        auto* shown = new QLabel(value);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(catalogueText(label), shown);
    }
    auto* close = new QPushButton(catalogueText(&T::close));
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    form->addRow(close);
    dialog.exec();
}

}  // namespace

PendingRegistrationsPage::PendingRegistrationsPage(AppConfig& config, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), _config(config), _cloud(config.mode() == AppMode::Cloud) {
    setObjectName(QStringLiteral("pending-registrations-page"));
    _list.settings = Json{{"allow_public_registration", false}};
    auto header = makeCataloguePageFrame(this, config,
                                         {catalogueText(&T::registrationsTitle), {}, QStringLiteral("pending"),
                                          std::move(onClose), {}, 720});
    QVBoxLayout* column = header.body;
    _count = header.count;
    _refresh = header.refresh;
    _switch = new QCheckBox(catalogueText(&T::allowNewRegistration));
    _switch->setObjectName(QStringLiteral("pending-registration-toggle"));
    header.actions->addWidget(_switch);
    connect(_refresh, &QPushButton::clicked, this, [this] { load(); });
    connect(_switch, &QCheckBox::clicked, this, [this] {
        toggleRegistration(!Registrations::publicRegistrationAllowed(_list.settings));
    });

    _notice = new QLabel(catalogueText(&T::localModeNotice));
    _notice->setWordWrap(true);
    _notice->setStyleSheet(QStringLiteral("font-weight:600;"));
    _notice->setVisible(!_cloud);
    column->addWidget(_notice);
    _status = new QLabel;
    _status->hide();
    column->addWidget(_status);

    auto* searchRow = new QHBoxLayout;
    _search = new QLineEdit;
    _search->setPlaceholderText(catalogueText(&T::registrationsSearchHint));
    auto* searchButton = new QPushButton(catalogueText(&T::search));
    connect(_search, &QLineEdit::returnPressed, this, [this] { load(); });
    connect(searchButton, &QPushButton::clicked, this, [this] { load(); });
    searchRow->addWidget(_search, 1);
    searchRow->addWidget(searchButton);
    _table = new QTableWidget(0, 6);
    _table->setHorizontalHeaderLabels({catalogueText(&T::photo), catalogueText(&T::applicant), catalogueText(&T::contact),
                                       catalogueText(&T::registrationDetails), catalogueText(&T::message),
                                       catalogueText(&T::actions)});
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->verticalHeader()->hide();
    _table->horizontalHeader()->setStretchLastSection(true);
    _table->setColumnWidth(0, 80);
    _table->verticalHeader()->setDefaultSectionSize(64);
    if (_cloud) {
        column->addLayout(searchRow);
        column->addWidget(_table, 1);
    } else {
        searchButton->hide();
        _search->hide();
        _table->hide();
        column->addStretch(1);
    }
    rebuild();
    load();
}

void PendingRegistrationsPage::setTexts(const QString& success, const QString& error) {
    _success = success;
    _error = error;
    showCatalogueMessage(_status, _success, _error);
}

void PendingRegistrationsPage::load() {
    if (!_cloud) {
        _loading = false;
        rebuild();
        return;
    }
    _loading = true;
    if (!_acting) setTexts({}, {});
    rebuild();
    auto actions = memberRequestActionsFor(_config);
    const std::string search = _search->text().toStdString();
    BackgroundOptions options;
    options.sequence = &_loads;
    runInBackground(
        this, [actions, search] { return actions->loadRegistrations(search); },
        [this](std::optional<PendingRegistrationListResult> answer) {
            if (answer) _list = std::move(*answer);
            _loading = false;
            rebuild();
        },
        [this](std::exception_ptr failure) {
            _loading = false;
            setTexts({}, QString::fromStdString(describeFailure(failure)));
            rebuild();
        },
        options);
}

void PendingRegistrationsPage::toggleRegistration(bool allow) {
    if (!_cloud || _saving) {
        rebuild();
        return;
    }
    const Json before = _list.settings;
    _list.settings = Registrations::withPublicRegistration(before, allow);
    _saving = true;
    setTexts({}, {});
    rebuild();
    auto actions = memberRequestActionsFor(_config);
    const Json settings = before;
    runInBackground(
        this, [actions, settings, allow] { return actions->saveRegistrationSwitch(settings, allow); },
        [this](std::optional<Json> saved) {
            if (saved) _list.settings = *saved;
            _saving = false;
            setTexts(catalogueText(&T::registrationSettingsSaved), {});
            rebuild();
        },
        [this, before](std::exception_ptr failure) {
            _list.settings = before;
            _saving = false;
            setTexts({}, QString::fromStdString(describeFailure(failure)));
            rebuild();
        });
}

void PendingRegistrationsPage::approve(const Json& record) {
    if (!_cloud) return;
    const std::string id = Registrations::displayText(record, "id");
    SupportLogger::action("PendingRegistrationsPage", "openApproveRegistrationDialog", "registrationId=" + id);
    const auto form = askApproval(this, record, _list);
    if (!form) return;
    _acting = true;
    setTexts({}, {});
    rebuild();
    auto actions = memberRequestActionsFor(_config);
    runInBackground(
        this, [actions, record, form = *form] { return actions->approve(record, form); },
        [this, id](bool) {
            SupportLogger::action("PendingRegistrationsPage", "approveRegistrationSuccess", "registrationId=" + id);
            setTexts(catalogueText(&T::registrationApproved), {});
            load();
            _acting = false;
        },
        [this, id](std::exception_ptr failure) {
            SupportLogger::error("PendingRegistrationsPage", "approveRegistration", describeFailure(failure),
                                 "registrationId=" + id);
            _acting = false;
            setTexts({}, QString::fromStdString(describeFailure(failure)));
            rebuild();
        });
}

void PendingRegistrationsPage::reject(const Json& record) {
    if (!_cloud) return;
    const std::string id = Registrations::displayText(record, "id");
    SupportLogger::action("PendingRegistrationsPage", "openRejectRegistrationDialog", "registrationId=" + id);
    const auto reason = askRejection(this);
    if (!reason) return;
    _acting = true;
    setTexts({}, {});
    rebuild();
    auto actions = memberRequestActionsFor(_config);
    runInBackground(
        this, [actions, record, reason = *reason] { return actions->reject(record, reason); },
        [this, id](bool) {
            SupportLogger::action("PendingRegistrationsPage", "rejectRegistrationSuccess", "registrationId=" + id);
            setTexts(catalogueText(&T::registrationRejected), {});
            load();
            _acting = false;
        },
        [this, id](std::exception_ptr failure) {
            SupportLogger::error("PendingRegistrationsPage", "rejectRegistration", describeFailure(failure),
                                 "registrationId=" + id);
            _acting = false;
            setTexts({}, QString::fromStdString(describeFailure(failure)));
            rebuild();
        });
}

void PendingRegistrationsPage::rebuild() {
    _count->setText(QString::number(_list.registrations.size()));
    _refresh->setEnabled(_cloud && !_loading);
    _switch->setEnabled(_cloud && !_saving);
    _switch->setChecked(_cloud && Registrations::publicRegistrationAllowed(_list.settings));
    if (!_cloud) return;
    _table->setRowCount(static_cast<int>(_list.registrations.size()));
    for (int row = 0; row < static_cast<int>(_list.registrations.size()); ++row) {
        const Json& record = _list.registrations[static_cast<std::size_t>(row)];
        _table->setCellWidget(row, 0, photoCell(registrationCell(record, "profile_image_url")));
        _table->setItem(row, 1, new QTableWidgetItem(registrationCell(record, "name")));
        QStringList contact;
        for (const QString& part : {registrationCell(record, "email"), QString::fromStdString(Registrations::displayPhone(record))}) {
            if (part != QStringLiteral("-")) contact << part;
        }
        _table->setItem(row, 2, new QTableWidgetItem(contact.join(QStringLiteral("\n"))));
        const QString details = catalogueText(&T::gender) + QStringLiteral(": ") + registrationCell(record, "gender") +
                                QStringLiteral("\n") + catalogueText(&T::dateOfBirth) + QStringLiteral(": ") +
                                registrationCell(record, "dob") + QStringLiteral("\n") + catalogueText(&T::address) +
                                QStringLiteral(": ") + registrationCell(record, "address") + QStringLiteral("\n") +
                                catalogueText(&T::library) + QStringLiteral(": ") +
                                registrationCell(record, "requested_library_name");
        _table->setItem(row, 3, new QTableWidgetItem(details));
        _table->setItem(row, 4, new QTableWidgetItem(registrationCell(record, "message")));
        QMenu* menu = nullptr;
        auto* button = makeCatalogueActionButton(&menu);
        button->setEnabled(!_acting);
        connect(menu->addAction(catalogueText(&T::view)), &QAction::triggered, this, [this, record] {
            SupportLogger::action("PendingRegistrationsPage", "openRegistrationDetailsDialog",
                                  "registrationId=" + Registrations::displayText(record, "id"));
            showRegistration(this, record);
        });
        connect(menu->addAction(catalogueText(&T::approve)), &QAction::triggered, this, [this, record] { approve(record); });
        connect(menu->addAction(catalogueText(&T::reject)), &QAction::triggered, this, [this, record] { reject(record); });
        _table->setCellWidget(row, 5, button);
    }
    if (_list.registrations.empty() && !_loading) {
        _table->setRowCount(1);
        _table->setItem(0, 1, new QTableWidgetItem(catalogueText(&T::registrationsEmpty)));
    }
}

QLabel* PendingRegistrationsPage::photoCell(const QString& url) {
    auto* photo = new QLabel;
    photo->setObjectName(QStringLiteral("registration-photo"));
    photo->setFixedSize(48, 48);
    photo->setAlignment(Qt::AlignCenter);
    photo->setStyleSheet(QStringLiteral("QLabel{background:rgba(20,184,166,0.14);border-radius:10px;}"));
    // The placeholder until the picture arrives, and for good when there is none or it fails.
    photo->setPixmap(ControlIcons::idBadge(24, QColor(0x0f, 0x76, 0x6e)));
    if (url == QStringLiteral("-")) return photo;
    if (const auto cached = _photos.constFind(url); cached != _photos.cend()) {
        if (!cached->isNull()) photo->setPixmap(*cached);
        return photo;
    }
    QPointer<QLabel> target(photo);
    const std::string address = url.toStdString();
    runInBackground(
        this,
        [address] {
            QImage image;
            if (const auto bytes = RemoteImageBytes::shared().fetch(address)) {
                image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()));
            }
            // Scaled to cover the square, off the UI thread.
            if (!image.isNull()) image = image.scaled(96, 96, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            return image;
        },
        [this, url, target](QImage image) {
            QPixmap pixmap;
            if (!image.isNull()) {
                const QRect square((image.width() - 96) / 2, (image.height() - 96) / 2, 96, 96);
                pixmap = QPixmap::fromImage(image.copy(square));
                pixmap.setDevicePixelRatio(2.0);
            }
            _photos.insert(url, pixmap);
            if (target && !pixmap.isNull()) target->setPixmap(pixmap);
        });
    return photo;
}

}  // namespace shelvora
