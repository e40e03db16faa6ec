#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QScrollArea>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QProgressBar>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/theme/app_theme.h"
#include "core/widgets/keyboard_scopes.h"
#include "core/widgets/required_field_label.h"
#include "core/widgets/width_watch.h"
#include "core/widgets/reading_side.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/table_action_menu.h"
#include "core/widgets/control_icons.h"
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
namespace Registrations = PendingRegistrationRules;

QString registrationCell(const Json& record, const char* key) {
    return QString::fromStdString(Registrations::displayText(record, key));
}

// The details dialog's labelled values, in the order it shows them.
std::vector<std::pair<std::string_view T::*, QString>> registrationDetails(const Json& record) {
    return {
        {&T::fullName, registrationCell(record, "name")},
        {&T::email, registrationCell(record, "email")},
        {&T::phone, QString::fromStdString(Registrations::displayPhone(record))},
        {&T::gender, registrationCell(record, "gender")},
        {&T::dateOfBirth, registrationCell(record, "dob")},
        {&T::country, registrationCell(record, "country")},
        {&T::requestedLibrary, registrationCell(record, "requested_library_name")},
        {&T::address, registrationCell(record, "address")},
        {&T::message, registrationCell(record, "message")},
    };
}

// A field's caption over the field, as the other member editors show them.
QWidget* labelledField(const QString& caption, QWidget* field, bool required = false) {
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new RequiredFieldLabel(caption, required, cell));
    field->setParent(cell);
    column->addWidget(field);
    return cell;
}

// The dialog's footer: "Cancel" as text and the main action filled, at the trailing end.
QHBoxLayout* dialogFooter(QDialog* dialog, QPushButton* main) {
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = new QPushButton(catalogueText(&T::cancel), dialog);
    cancel->setObjectName(QStringLiteral("pending-registration-dialog-cancel"));
    cancel->setAutoDefault(false);
    AppTheme::setButtonVariant(cancel, ButtonVariant::Text);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    main->setAutoDefault(false);
    main->setMinimumWidth(120);
    footer->addWidget(cancel);
    footer->addWidget(main);
    return footer;
}

// A body that scrolls when the dialog is shorter than its content.
QVBoxLayout* scrollingBody(QDialog* dialog, QVBoxLayout* column) {
    auto* area = new QScrollArea(dialog);
    area->setObjectName(QStringLiteral("pending-registration-dialog-body"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* body = new QVBoxLayout(inner);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(14);
    area->setWidget(inner);
    column->addWidget(area, 1);
    return body;
}

// The approval form; answers the form when "Approve" was pressed.
std::optional<Registrations::ApprovalForm> askApproval(QWidget* parent, const Json& record,
                                                       const PendingRegistrationListResult& choices) {
    auto form = Registrations::ApprovalForm::from(record, choices);
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("pending-registration-approve-dialog"));
    dialog.setWindowTitle(catalogueText(&T::approveTitle));
    dialog.resize(720, 640);
    auto* column = new QVBoxLayout(&dialog);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    addCatalogueDialogHeader(&dialog, column, dialog.windowTitle(), nullptr, 0);
    QVBoxLayout* body = scrollingBody(&dialog, column);

    // The notice: an icon and the bold text on a teal tint.
    auto* notice = new QFrame;
    notice->setObjectName(QStringLiteral("pending-registration-approve-notice"));
    notice->setStyleSheet(QStringLiteral("#pending-registration-approve-notice{background:rgba(20,184,166,0.10);"
                                         "border:1px solid rgba(20,184,166,0.35);border-radius:12px;}"));
    auto* noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(14, 12, 14, 12);
    noticeRow->setSpacing(10);
    auto* noticeIcon = new QLabel(notice);
    noticeIcon->setPixmap(ControlIcons::infoCircle(20, QColor(0x0f, 0x76, 0x6e)));
    noticeRow->addWidget(noticeIcon, 0, Qt::AlignTop);
    auto* noticeText = new QLabel(catalogueText(&T::approveNotice), notice);
    noticeText->setWordWrap(true);
    noticeText->setAlignment(readingSideAlignment(Qt::AlignTop));
    noticeText->setStyleSheet(QStringLiteral("font-weight:700;background:transparent;border:none;"));
    noticeRow->addWidget(noticeText, 1);
    body->addWidget(notice);

    auto* approve = new QPushButton(catalogueText(&T::approve));
    approve->setObjectName(QStringLiteral("pending-registration-approve-submit"));
    approve->setIcon(ControlIcons::icon(ControlIcons::check(16, Qt::white)));
    AppTheme::setButtonVariant(approve, ButtonVariant::Primary);
    const auto refresh = [&] { approve->setEnabled(form.canApprove()); };
    std::vector<QWidget*> cells;
    const auto text = [&](std::string_view T::*label, std::string& value, bool required = false) {
        auto* edit = new QLineEdit(QString::fromStdString(value));
        field_limits::limitField(edit, field_bounds::TextKind::Name);
        QObject::connect(edit, &QLineEdit::textChanged, &dialog, [&value, &refresh](const QString& typed) {
            value = typed.toStdString();
            refresh();
        });
        cells.push_back(labelledField(catalogueText(label), edit, required));
    };
    text(&T::memberIdOptional, form.memberId);
    text(&T::fullName, form.name, true);
    text(&T::email, form.email, true);
    text(&T::phone, form.phone);
    text(&T::gender, form.gender);
    text(&T::dateOfBirth, form.dob);
    const auto select = [&](std::string_view T::*label, const auto& items, std::optional<std::string>& chosen,
                            bool required) {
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
        cells.push_back(labelledField(catalogueText(label), box, required));
    };
    select(&T::selectMemberType, choices.memberTypes, form.memberTypeId, true);
    select(&T::selectPlan, choices.membershipPlans, form.membershipPlanId, true);
    select(&T::selectLibrary, choices.libraries, form.libraryId, false);
    text(&T::internalNotes, form.notes);
    auto* address = new QPlainTextEdit(QString::fromStdString(form.address));
    field_limits::limitField(address, "Address", field_bounds::TextKind::PostalAddress);
    address->setObjectName(QStringLiteral("pending-registration-approve-address"));
    const int line = address->fontMetrics().lineSpacing();
    address->setMinimumHeight(line * 3 + 16);
    address->setMaximumHeight(line * 5 + 16);
    QObject::connect(address, &QPlainTextEdit::textChanged, &dialog,
                     [address, &form] { form.address = address->toPlainText().toStdString(); });
    QWidget* addressCell = labelledField(catalogueText(&T::address), address);

    // Two fields to a line, one on narrow dialogs; the address spans the whole width.
    auto* gridHost = new QWidget;
    auto* grid = new QGridLayout(gridHost);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(14);
    const auto arrange = [grid, cells, addressCell](int width) {
        const int perRow = width < 520 ? 1 : 2;
        for (QWidget* cell : cells) grid->removeWidget(cell);
        grid->removeWidget(addressCell);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            grid->addWidget(cells[i], static_cast<int>(i) / perRow, static_cast<int>(i) % perRow);
        }
        grid->addWidget(addressCell, static_cast<int>((cells.size() + perRow - 1) / perRow), 0, 1, perRow);
    };
    arrange(720);
    WidthWatch::follow(gridHost, arrange);
    body->addWidget(gridHost);
    body->addStretch(1);

    column->addLayout(dialogFooter(&dialog, approve));
    QObject::connect(approve, &QPushButton::clicked, &dialog, &QDialog::accept);
    refresh();
    if (dialog.exec() != QDialog::Accepted || !form.canApprove()) return std::nullopt;
    return form;
}

// The rejection reason, trimmed; none when cancelled. Esc cancels; Enter adds a line.
std::optional<std::string> askRejection(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("pending-registration-reject-dialog"));
    dialog.setWindowTitle(catalogueText(&T::rejectTitle));
    dialog.resize(420, 420);
    auto* column = new QVBoxLayout(&dialog);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);

    // Title row: the warning mark on a red tint, the title and the close cross.
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    auto* mark = new QLabel(&dialog);
    mark->setObjectName(QStringLiteral("pending-registration-reject-icon"));
    mark->setFixedSize(40, 40);
    mark->setAlignment(Qt::AlignCenter);
    mark->setPixmap(ControlIcons::errorCircleOutline(22, QColor(0xdc, 0x26, 0x26)));
    mark->setStyleSheet(QStringLiteral("background:rgba(220,38,38,0.12);border-radius:10px;"));
    titleRow->addWidget(mark);
    auto* heading = new QLabel(dialog.windowTitle(), &dialog);
    heading->setObjectName(QStringLiteral("catalogue-dialog-title"));
    heading->setWordWrap(true);
    AppTheme::setTextRole(heading, TextRole::TitleLarge);
    titleRow->addWidget(heading, 1);
    auto* close = new QPushButton(&dialog);
    close->setObjectName(QStringLiteral("catalogue-dialog-close"));
    close->setIcon(ControlIcons::icon(ControlIcons::close(18, QColor(0x64, 0x74, 0x8b))));
    close->setToolTip(catalogueText(&T::close));
    close->setAutoDefault(false);
    AppTheme::setButtonVariant(close, ButtonVariant::Text);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    titleRow->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(titleRow);

    QVBoxLayout* body = scrollingBody(&dialog, column);
    body->setSpacing(8);
    auto* prompt = new QLabel(catalogueText(&T::rejectPrompt));
    prompt->setWordWrap(true);
    prompt->setAlignment(readingSideAlignment(Qt::AlignTop));
    body->addWidget(prompt);
    body->addSpacing(4);
    body->addWidget(new RequiredFieldLabel(catalogueText(&T::rejectReason), true));
    auto* reason = new QPlainTextEdit;
    field_limits::limitField(reason, "Reason", field_bounds::TextKind::Notes);
    reason->setObjectName(QStringLiteral("pending-registration-reject-reason"));
    reason->setPlaceholderText(catalogueText(&T::rejectHint));
    const int line = reason->fontMetrics().lineSpacing();
    reason->setMinimumHeight(line * 4 + 16);
    reason->setMaximumHeight(line * 6 + 16);
    body->addWidget(reason);
    body->addStretch(1);

    auto* submit = new QPushButton(catalogueText(&T::reject));
    submit->setObjectName(QStringLiteral("pending-registration-reject-submit"));
    submit->setIcon(ControlIcons::icon(ControlIcons::close(16, Qt::white)));
    AppTheme::setButtonVariant(submit, ButtonVariant::Error);
    submit->setEnabled(false);
    QObject::connect(reason, &QPlainTextEdit::textChanged, &dialog, [reason, submit] {
        submit->setEnabled(Registrations::rejectionReason(reason->toPlainText().toStdString()).has_value());
    });
    QObject::connect(submit, &QPushButton::clicked, &dialog, &QDialog::accept);
    column->addLayout(dialogFooter(&dialog, submit));
    // Esc cancels; there is no confirm key, so Enter in the reason starts a new line.
    new DialogKeyboardScope(&dialog, {.onCancel = [&dialog] { dialog.reject(); }, .confirmEnabled = false});
    reason->setFocus();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return Registrations::rejectionReason(reason->toPlainText().toStdString());
}

// The registration's details, read only.
void showRegistration(QWidget* parent, const Json& record) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("pending-registration-view-dialog"));
    dialog.setWindowTitle(catalogueText(&T::view));
    auto* form = new QFormLayout(&dialog);
    for (const auto& [label, value] : registrationDetails(record)) {
        auto* shown = new QLabel(value);
        shown->setObjectName(QStringLiteral("pending-registration-detail"));
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(catalogueText(label), shown);
    }
    auto* close = new QPushButton(catalogueText(&T::close));
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    form->addRow(close);
    dialog.exec();
}

}  // namespace

PendingRegistrationsPage::PendingRegistrationsPage(AppConfig& config, std::function<void()> onClose, QWidget* parent,
                                 MemberRequestServices services)
    : QWidget(parent), _config(config), _services(std::move(services)), _cloud(config.mode() == AppMode::Cloud) {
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

    _searchPanel = new QWidget;
    auto* searchRow = new QHBoxLayout(_searchPanel);
    searchRow->setContentsMargins(0, 0, 0, 0);
    _search = new QLineEdit;
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("pending-registration-search"));
    _search->setPlaceholderText(catalogueText(&T::registrationsSearchHint));
    _search->addAction(ControlIcons::icon(ControlIcons::search(18, QColor(0x64, 0x74, 0x8b))), QLineEdit::LeadingPosition);
    auto* searchButton = new QPushButton(catalogueText(&T::search));
    connect(_search, &QLineEdit::returnPressed, this, [this] { load(); });
    connect(searchButton, &QPushButton::clicked, this, [this] { load(); });
    searchRow->addWidget(_search, 1);
    searchRow->addWidget(searchButton);
    column->addWidget(_searchPanel);

    // While a load runs a progress bar stands in for the table.
    _loadingPanel = new QWidget;
    auto* loadingColumn = new QVBoxLayout(_loadingPanel);
    loadingColumn->setContentsMargins(0, 24, 0, 24);
    auto* progress = new QProgressBar;
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumHeight(6);
    loadingColumn->addWidget(progress);
    column->addWidget(_loadingPanel);

    _tableArea = new QWidget;
    _tableArea->setObjectName(QStringLiteral("pending-registration-table-area"));
    _tableHost = new QVBoxLayout(_tableArea);
    _tableHost->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_tableArea);
    column->addStretch(1);
    _searchPanel->setVisible(_cloud);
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
    auto actions = memberRequestActionsFor(_config, _services);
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
    auto actions = memberRequestActionsFor(_config, _services);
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
    auto actions = memberRequestActionsFor(_config, _services);
    runInBackground(
        this, [actions, record, form = *form] { return actions->approve(record, form); },
        [this, id](bool) {
            SupportLogger::action("PendingRegistrationsPage", "approveRegistrationSuccess", "registrationId=" + id);
            setTexts(catalogueText(&T::registrationApproved), {});
            load();
            _acting = false;
        },
        [this, id](std::exception_ptr failure) {
            SupportLogger::error("PendingRegistrationsPage", "approveRegistration", failureLogText(failure),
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
    auto actions = memberRequestActionsFor(_config, _services);
    runInBackground(
        this, [actions, record, reason = *reason] { return actions->reject(record, reason); },
        [this, id](bool) {
            SupportLogger::action("PendingRegistrationsPage", "rejectRegistrationSuccess", "registrationId=" + id);
            setTexts(catalogueText(&T::registrationRejected), {});
            load();
            _acting = false;
        },
        [this, id](std::exception_ptr failure) {
            SupportLogger::error("PendingRegistrationsPage", "rejectRegistration", failureLogText(failure),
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
    _loadingPanel->setVisible(_cloud && _loading);
    _tableArea->setVisible(_cloud && !_loading);
    rebuildTable();
}

void PendingRegistrationsPage::rebuildTable() {
    // The table is built again only when the rows or their menus' state change.
    std::string shape = std::string(_acting ? "acting|" : "idle|") + (_cloud ? "cloud|" : "local|");
    for (const Json& record : _list.registrations) shape += record.dump() + "|";
    if (_table && shape == _tableShape) return;
    _tableShape = shape;
    if (_table) {
        // A row's menu may be the caller: the old table leaves now and is deleted later.
        _table->hide();
        _tableHost->removeWidget(_table);
        _table->setParent(nullptr);
        _table->deleteLater();
    }
    CatalogueTableShape table;
    table.columns = {{catalogueText(&T::photo), 80},
                     {catalogueText(&T::applicant), 180},
                     {catalogueText(&T::contact), 240},
                     {catalogueText(&T::registrationDetails), 400},
                     {catalogueText(&T::message), 260},
                     {catalogueText(&T::actions), 96, Qt::AlignTrailing | Qt::AlignVCenter, true}};
    table.minTableWidth = 1320;
    table.rowHeight = 136;
    table.compactBreakpoint = 700;
    std::vector<CatalogueTableRow> rows;
    for (const Json& record : _list.registrations) {
        QStringList contact;
        for (const QString& part :
             {registrationCell(record, "email"), QString::fromStdString(Registrations::displayPhone(record))}) {
            if (part != QStringLiteral("-")) contact << part;
        }
        QStringList details;
        const std::pair<std::string_view T::*, const char*> lines[] = {{&T::gender, "gender"},
                                                                       {&T::dateOfBirth, "dob"},
                                                                       {&T::address, "address"},
                                                                       {&T::requestedLibrary, "requested_library_name"}};
        for (const auto& [label, key] : lines) {
            details << catalogueText(label) + QStringLiteral(": ") + registrationCell(record, key);
        }
        CatalogueTableRow row;
        auto* photo = new QWidget;
        auto* photoLine = new QHBoxLayout(photo);
        photoLine->setContentsMargins(0, 0, 0, 0);
        photoLine->addWidget(photoCell(registrationCell(record, "profile_image_url")), 0, Qt::AlignLeading | Qt::AlignVCenter);
        auto* applicant = makeCatalogueText(registrationCell(record, "name"), 3);
        applicant->findChild<QLabel*>()->setStyleSheet(QStringLiteral("font-weight:700;"));
        row.cells = {photo,
                     applicant,
                     makeCatalogueText(contact.join(QStringLiteral("\n")), 4),
                     makeCatalogueText(details.join(QStringLiteral("\n")), 5),
                     makeCatalogueText(registrationCell(record, "message"), 5),
                     actionMenu(record)};
        row.card = compactRow(record);
        rows.push_back(std::move(row));
    }
    _table = makeCatalogueTable(table, std::move(rows), catalogueText(&T::registrationsEmpty), _tableArea);
    _table->setObjectName(QStringLiteral("pending-registration-table"));
    _tableHost->addWidget(_table);
    // Shown now, not when the layout gets to it, so the page never stands without its list.
    _table->show();
}

QWidget* PendingRegistrationsPage::actionMenu(const Json& record) {
    TableActionItems items;
    QPointer<PendingRegistrationsPage> self(this);
    const auto offer = [&](std::string_view T::*label, std::function<void()> run, bool destructive) {
        TableActionItem item;
        item.label = catalogueText(label);
        item.enabled = !_acting;
        item.destructive = destructive;
        item.onSelected = std::move(run);
        items.push_back(std::move(item));
    };
    offer(&T::view, [self, record] {
        SupportLogger::action("PendingRegistrationsPage", "openRegistrationDetailsDialog",
                              "registrationId=" + Registrations::displayText(record, "id"));
        if (self) showRegistration(self, record);
    }, false);
    offer(&T::approve, [self, record] { if (self) self->approve(record); }, false);
    offer(&T::reject, [self, record] { if (self) self->reject(record); }, true);
    return makeCatalogueActionMenu(std::move(items), registrationCell(record, "name"));
}

QWidget* PendingRegistrationsPage::compactRow(const Json& record) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("pending-registration-compact-row"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(16, 12, 12, 12);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(photoCell(registrationCell(record, "profile_image_url")), 0, Qt::AlignTop);
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    const auto line = [row](const QString& text, const QString& name, bool bold) {
        auto* label = new QLabel(text, row);
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setAlignment(readingSideAlignment());
        if (bold) label->setStyleSheet(QStringLiteral("font-weight:700;"));
        return label;
    };
    // Missing values read "-" here, unlike the table's contact cell.
    who->addWidget(line(registrationCell(record, "name"), QStringLiteral("compact-name"), true));
    who->addWidget(line(registrationCell(record, "email"), QStringLiteral("compact-email"), false));
    who->addWidget(line(QString::fromStdString(Registrations::displayPhone(record)), QStringLiteral("compact-phone"), false));
    top->addLayout(who, 1);
    top->addWidget(actionMenu(record), 0, Qt::AlignTop);
    column->addLayout(top);
    const std::pair<std::string_view T::*, const char*> details[] = {{&T::gender, "gender"},
                                                                     {&T::dateOfBirth, "dob"},
                                                                     {&T::address, "address"},
                                                                     {&T::requestedLibrary, "requested_library_name"},
                                                                     {&T::message, "message"}};
    for (const auto& [label, key] : details) {
        column->addWidget(line(catalogueText(label) + QStringLiteral(": ") + registrationCell(record, key),
                               QStringLiteral("compact-detail"), false));
    }
    return row;
}

QLabel* PendingRegistrationsPage::photoCell(const QString& url) {
    auto* photo = new QLabel;
    photo->setObjectName(QStringLiteral("registration-photo"));
    photo->setFixedSize(48, 48);
    photo->setAlignment(Qt::AlignCenter);
    photo->setStyleSheet(QStringLiteral("QLabel{background:rgba(20,184,166,0.14);border-radius:10px;}"));
    // The placeholder until the picture arrives, and for good when there is none or it fails.
    photo->setPixmap(ControlIcons::idBadge(24, QColor(0x0f, 0x76, 0x6e)));
    loadCataloguePhoto(this, photo, url, 48, false, &_photos);
    return photo;
}

}  // namespace shelvora
