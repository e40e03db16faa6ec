// The member form's frame and tabs: what each tab shows and how the footer follows the state.
#include "features/members/presentation/member_form_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/services/country_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "features/members/domain/member_field_vocabulary.h"
#include "features/members/presentation/member_form_inputs.h"
#include "features/members/presentation/member_form_texts_access.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

constexpr int kMemberFormMaxWidth = 900;
constexpr int kMemberFormMaxHeight = 760;

QLabel* memberFormHeading(std::string_view MemberFormTexts::*text, QWidget* parent) {
    auto* label = new QLabel(memberFormText(text), parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QPushButton* memberFormButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // No button of the form answers Enter: a scanner's Enter must never save.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}


// The rows of a tab: two inputs to a row, a multi-line one across the row.
QWidget* memberFieldGrid(QWidget* parent, const std::vector<std::pair<QWidget*, bool>>& inputs) {
    auto* grid = new QWidget(parent);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    int column = 0;
    for (const auto& [input, wide] : inputs) {
        input->setParent(grid);
        if (wide || column == 2) {
            if (column != 0) ++row;
            column = 0;
        }
        layout->addWidget(input, row, column, 1, wide ? 2 : 1);
        column += wide ? 2 : 1;
        if (column >= 2) {
            ++row;
            column = 0;
        }
    }
    layout->setRowStretch(row + 1, 1);
    return grid;
}

}  // namespace

MemberFormDialog::MemberFormDialog(MemberFormInputs inputs, MemberFormContext context, MemberFormServices services,
                                   MemberFormCallbacks callbacks, QWidget* parent)
    : QDialog(parent),
      _state(std::make_unique<MemberFormState>(std::move(inputs), context)),
      _context(std::move(context)),
      _services(std::move(services)),
      _callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("member-form-dialog"));
    setModal(true);
    setMaximumWidth(kMemberFormMaxWidth);
    setMaximumHeight(kMemberFormMaxHeight);
    resize(kMemberFormMaxWidth, 640);
    buildFrame();
    rebuildPages();
    if (!_state->isEditing()) refreshMemberIdSettings(std::nullopt);
}

MemberFormDialog::~MemberFormDialog() = default;

void MemberFormDialog::buildFrame() {
    auto* root = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(memberFormText(_state->isEditing() ? &MemberFormTexts::editMemberTitle
                                                                : &MemberFormTexts::addMemberTitle),
                             this);
    title->setObjectName(QStringLiteral("member-form-title"));
    title->setFont(AppTheme::textFont(20, QFont::Bold));
    header->addWidget(title, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("member-form-close"));
    close->setText(QStringLiteral("✕"));
    connect(close, &QToolButton::clicked, this, &MemberFormDialog::reject);
    header->addWidget(close);
    root->addLayout(header);

    _tabs = new QTabBar(this);
    _tabs->setObjectName(QStringLiteral("member-form-tabs"));
    _tabs->setExpanding(false);
    _tabs->setUsesScrollButtons(true);
    connect(_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0) setTab(index);
    });
    root->addWidget(_tabs);
    _pages = new QStackedWidget(this);
    root->addWidget(_pages, 1);

    _status = new QLabel(this);
    _status->setObjectName(QStringLiteral("member-form-status"));
    _status->setWordWrap(true);
    root->addWidget(_status);
    auto* footer = new QHBoxLayout;
    _previous = memberFormButton(memberFormText(&MemberFormTexts::previousStep), this);
    _step = new QLabel(this);
    _step->setObjectName(QStringLiteral("member-form-step"));
    _next = memberFormButton(memberFormText(&MemberFormTexts::nextStep), this);
    _cancel = memberFormButton(memberFormText(&MemberFormTexts::cancel), this);
    _save = memberFormButton(memberFormText(&MemberFormTexts::save), this);
    _save->setObjectName(QStringLiteral("member-form-save"));
    connect(_previous, &QPushButton::clicked, this, [this] { moveTab(-1); });
    connect(_next, &QPushButton::clicked, this, [this] { moveTab(1); });
    connect(_cancel, &QPushButton::clicked, this, &MemberFormDialog::reject);
    connect(_save, &QPushButton::clicked, this, &MemberFormDialog::save);
    footer->addWidget(_previous);
    footer->addWidget(_step);
    footer->addWidget(_next);
    footer->addStretch(1);
    footer->addWidget(_cancel);
    footer->addWidget(_save);
    root->addLayout(footer);
}

void MemberFormDialog::rebuildTabs() {
    const QStringList names{memberFormText(&MemberFormTexts::tabSetup),        memberFormText(&MemberFormTexts::tabCommonData),
                            memberFormText(&MemberFormTexts::tabMoreDetails),  memberFormText(&MemberFormTexts::tabCustomData),
                            memberFormText(&MemberFormTexts::tabLibraryAccess), memberFormText(&MemberFormTexts::membershipPayment)};
    const QSignalBlocker block(_tabs);
    while (_tabs->count() > 0) _tabs->removeTab(0);
    _shownTabCount = _state->tabCount();
    for (int i = 0; i < _shownTabCount; ++i) _tabs->addTab(names[i]);
}

void MemberFormDialog::rebuildPages() {
    _memberIdField = nullptr;
    _emailField = nullptr;
    _expiry = nullptr;
    _avatar = nullptr;
    _gallery = nullptr;
    _camera = nullptr;
    _paymentDetails = nullptr;
    while (_pages->count() > 0) {
        QWidget* page = _pages->widget(0);
        _pages->removeWidget(page);
        page->deleteLater();
    }
    std::vector<QWidget*> pages{setupPage(), commonDataPage(),
                                fieldPage(_state->optionalFields(), &MemberFormTexts::moreDetails,
                                          &MemberFormTexts::noOptionalFields),
                                fieldPage(_state->customFields(), &MemberFormTexts::customData,
                                          &MemberFormTexts::noCustomFields),
                                libraryPage()};
    if (_state->showPaymentTab()) pages.push_back(paymentPage());
    for (QWidget* page : pages) {
        auto* scroll = new QScrollArea(_pages);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(page);
        _pages->addWidget(scroll);
    }
    rebuildTabs();
    refresh();
}

QWidget* MemberFormDialog::setupPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(memberFormHeading(&MemberFormTexts::memberSetup, page));
    const auto& inputs = _state->inputs();
    const bool noTypes = inputs.memberTypes.empty();
    const bool noPlans = inputs.membershipPlans.empty();
    if (noTypes || noPlans) {
        // These three texts stay English in every language; the buttons follow the language.
        const char* missing =
            noTypes && noPlans ? "You need at least one member type and one membership plan before adding members."
            : noTypes          ? "You need at least one member type before adding members."
                               : "You need at least one membership plan before adding members.";
        auto* panel = new QLabel(QString::fromUtf8(missing), page);
        panel->setObjectName(QStringLiteral("member-form-setup-missing"));
        panel->setWordWrap(true);
        layout->addWidget(panel);
        auto* ways = new QHBoxLayout;
        const auto addWayOn = [&](bool wanted, std::string_view MemberFormTexts::*label, const char* name,
                                  const std::function<void()>& open) {
            if (!wanted || !open) return;
            auto* button = memberFormButton(memberFormText(label), page);
            button->setObjectName(QString::fromLatin1(name));
            connect(button, &QPushButton::clicked, this, [this, open] {
                if (_saving) return;
                // The form closes first (dropping a photo it staged), then the setup page opens.
                const std::function<void()> run = open;
                reject();
                run();
            });
            ways->addWidget(button);
        };
        addWayOn(noTypes, &MemberFormTexts::createMemberType, "member-form-create-member-type",
                 _callbacks.onCreateMemberType);
        addWayOn(noPlans, &MemberFormTexts::createMembershipPlan, "member-form-create-membership-plan",
                 _callbacks.onCreateMembershipPlan);
        ways->addStretch(1);
        layout->addLayout(ways);
    }
    auto* type = new QComboBox(page);
    type->setObjectName(QStringLiteral("member-form-type"));
    for (const auto& item : inputs.memberTypes) type->addItem(QString::fromStdString(item.name), QString::fromStdString(item.id));
    type->setCurrentIndex(std::max(0, type->findData(QString::fromStdString(_state->memberTypeId.value_or("")))));
    type->setEnabled(!noTypes);
    connect(type, &QComboBox::activated, this, [this, type] {
        const std::string id = type->currentData().toString().toStdString();
        if (_state->memberTypeId == id) return;
        _state->changeMemberType(id);
        rebuildPages();
        refreshMemberIdSettings(id);
    });
    auto* plan = new QComboBox(page);
    plan->setObjectName(QStringLiteral("member-form-plan"));
    for (const auto& item : inputs.membershipPlans) plan->addItem(QString::fromStdString(item.name), QString::fromStdString(item.id));
    plan->setCurrentIndex(std::max(0, plan->findData(QString::fromStdString(_state->planId.value_or("")))));
    plan->setEnabled(!noPlans);
    connect(plan, &QComboBox::activated, this, [this, plan] {
        _state->changePlan(plan->currentData().toString().toStdString());
        rebuildPages();
    });
    auto* status = new QComboBox(page);
    status->setObjectName(QStringLiteral("member-form-status-select"));
    status->addItem(memberFormText(&MemberFormTexts::active), QStringLiteral("active"));
    status->addItem(memberFormText(&MemberFormTexts::inactive), QStringLiteral("inactive"));
    status->addItem(memberFormText(&MemberFormTexts::blocked), QStringLiteral("blocked"));
    status->setCurrentIndex(std::max(0, status->findData(QString::fromStdString(_state->status))));
    connect(status, &QComboBox::activated, this, [this, status] {
        _state->setStatus(status->currentData().toString().toStdString());
        refresh();
    });
    _expiry = new QLabel(page);
    _expiry->setObjectName(QStringLiteral("member-form-expiry"));
    const std::vector<std::pair<std::string_view MemberFormTexts::*, QWidget*>> rows{
        {&MemberFormTexts::memberType, type},
        {&MemberFormTexts::membershipPlan, plan},
        {&MemberFormTexts::status, status},
        {&MemberFormTexts::expiryDate, _expiry}};
    std::vector<std::pair<QWidget*, bool>> cells;
    for (const auto& [label, input] : rows) {
        auto* cell = new QWidget(page);
        auto* cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->addWidget(new QLabel(memberFormText(label), cell));
        input->setParent(cell);
        cellLayout->addWidget(input);
        cells.emplace_back(cell, false);
    }
    layout->addWidget(memberFieldGrid(page, cells));
    return page;
}

QWidget* MemberFormDialog::fieldInput(const MemberTypeField& field, QWidget* parent) {
    const auto& values = _state->values;
    const std::string key = field.fieldKey;
    const QString label =
        QString::fromStdString(memberFieldLabel(field, LocalizationScope::current().language()));
    if (key == "library_card_number") {
        _memberIdField = new MemberGeneratedField(
            MemberGeneratedField::Kind::MemberId, label, field.required,
            [this](const QString& text) {
                _state->setValue("library_card_number", text.toStdString());
                refresh();
            },
            _state->isEditing() ? std::function<void()>() : [this] { openMemberIdSettings(); }, parent);
        return _memberIdField;
    }
    if (key == "email") {
        _emailField = new MemberGeneratedField(
            MemberGeneratedField::Kind::Email, label, field.required,
            [this](const QString& text) {
                _state->setValue("email", text.toStdString());
                refresh();
            },
            _state->isEditing() ? std::function<void()>() : [this] { openMemberEmailSettings(); }, parent);
        return _emailField;
    }
    const Country& country =
        CountryService::getByCodeOrDialingCode(_context.adminDialingCode, _context.adminCountryIso, _context.adminCountry);
    return createMemberDynamicField(field, values.contains(key) ? values[key] : nlohmann::ordered_json(), country,
                                    [this, key](const nlohmann::ordered_json& value) {
                                        _state->setValue(key, value);
                                        refresh();
                                    },
                                    parent);
}

QWidget* MemberFormDialog::commonDataPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(memberFormHeading(&MemberFormTexts::commonData, page));
    auto* body = new QHBoxLayout;
    auto* picker = new QVBoxLayout;
    _avatar = new QLabel(page);
    _avatarPath.reset();
    _avatar->setObjectName(QStringLiteral("member-form-avatar"));
    _avatar->setFixedSize(96, 96);
    _avatar->setAlignment(Qt::AlignCenter);
    _avatar->setFrameShape(QFrame::Box);
    _gallery = memberFormButton(QString(), page);
    _gallery->setObjectName(QStringLiteral("member-form-gallery"));
    _camera = memberFormButton(memberFormText(&MemberFormTexts::camera), page);
    _camera->setObjectName(QStringLiteral("member-form-camera"));
    connect(_gallery, &QPushButton::clicked, this, &MemberFormDialog::pickImage);
    connect(_camera, &QPushButton::clicked, this, &MemberFormDialog::captureImage);
    picker->addWidget(_avatar);
    picker->addWidget(_gallery);
    picker->addWidget(_camera);
    picker->addStretch(1);
    body->addLayout(picker);
    std::vector<std::pair<QWidget*, bool>> inputs;
    for (const auto& field : _state->commonDataFields()) {
        inputs.emplace_back(fieldInput(field, page), field.inputType == "multiline");
    }
    body->addWidget(memberFieldGrid(page, inputs), 1);
    layout->addLayout(body);
    return page;
}

QWidget* MemberFormDialog::fieldPage(const std::vector<MemberTypeField>& fields,
                                     std::string_view MemberFormTexts::*heading,
                                     std::string_view MemberFormTexts::*empty) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(memberFormHeading(heading, page));
    if (fields.empty()) {
        layout->addWidget(new QLabel(memberFormText(empty), page));
        layout->addStretch(1);
        return page;
    }
    std::vector<std::pair<QWidget*, bool>> inputs;
    for (const auto& field : fields) inputs.emplace_back(fieldInput(field, page), field.inputType == "multiline");
    layout->addWidget(memberFieldGrid(page, inputs));
    return page;
}

QWidget* MemberFormDialog::libraryPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(memberFormHeading(&MemberFormTexts::libraryAccess, page));
    layout->addWidget(new MemberLibraryPicker(_state->inputs().libraries, _state->libraryIds,
                                              [this](const std::vector<std::string>& ids) {
                                                  _state->setLibraryIds(ids);
                                                  // The collecting libraries follow the chosen ones.
                                                  if (_state->showPaymentTab()) {
                                                      const int tab = _state->tabIndex;
                                                      rebuildPages();
                                                      setTab(tab);
                                                  } else {
                                                      refresh();
                                                  }
                                              },
                                              page));
    return page;
}

QWidget* MemberFormDialog::paymentPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(memberFormHeading(&MemberFormTexts::membershipPayment, page));
    const MemberInitialFees fees = _state->fees();
    const QString currency = QString::fromStdString(_services.currencyCode);
    const auto amount = [&](long long minor) { return currency + QStringLiteral(" ") + QString::fromStdString(memberFeeText(minor)); };
    auto* collect = new QCheckBox(memberFormText(&MemberFormTexts::membershipPayment) + QStringLiteral("\n") +
                                      amount(fees.totalMinor()),
                                  page);
    collect->setObjectName(QStringLiteral("member-form-collect-fee"));
    collect->setChecked(_state->collectMembershipFee);
    layout->addWidget(collect);
    auto* summary = new QGridLayout;
    int row = 0;
    const auto addRow = [&](std::string_view MemberFormTexts::*label, long long minor, bool bold) {
        auto* name = new QLabel(memberFormText(label), page);
        auto* value = new QLabel(amount(minor), page);
        value->setLayoutDirection(Qt::LeftToRight);
        if (bold) {
            QFont font = name->font();
            font.setBold(true);
            name->setFont(font);
            value->setFont(font);
            value->setObjectName(QStringLiteral("member-form-fee-total"));
        }
        summary->addWidget(name, row, 0);
        summary->addWidget(value, row, 1, Qt::AlignRight);
        ++row;
    };
    if (fees.registrationMinor > 0) addRow(&MemberFormTexts::registrationFee, fees.registrationMinor, false);
    if (fees.membershipMinor > 0) addRow(&MemberFormTexts::membershipFee, fees.membershipMinor, false);
    addRow(&MemberFormTexts::total, fees.totalMinor(), true);
    layout->addLayout(summary);

    _paymentDetails = new QWidget(page);
    auto* details = new QVBoxLayout(_paymentDetails);
    details->setContentsMargins(0, 0, 0, 0);
    details->addWidget(new QLabel(memberFormText(&MemberFormTexts::collectionLibrary), _paymentDetails));
    auto* library = new QComboBox(_paymentDetails);
    library->setObjectName(QStringLiteral("member-form-payment-library"));
    for (const auto& item : _state->memberLibraries()) {
        library->addItem(QString::fromStdString(item.name), QString::fromStdString(item.id));
    }
    library->setCurrentIndex(library->findData(QString::fromStdString(_state->paymentLibraryId.value_or(""))));
    connect(library, &QComboBox::activated, this, [this, library] {
        _state->paymentLibraryId = library->currentData().toString().toStdString();
        refresh();
    });
    details->addWidget(library);
    details->addWidget(new QLabel(memberFormText(&MemberFormTexts::paymentMethod), _paymentDetails));
    auto* method = new QComboBox(_paymentDetails);
    for (const auto& key : memberPaymentMethods()) method->addItem(memberPaymentMethodLabel(key), QString::fromStdString(key));
    method->setCurrentIndex(std::max(0, method->findData(QString::fromStdString(_state->paymentMethod))));
    connect(method, &QComboBox::activated, this, [this, method] {
        const std::string key = method->currentData().toString().toStdString();
        _state->paymentMethod = key.empty() ? "cash" : key;
        refresh();
    });
    details->addWidget(method);
    auto* reference = new QLineEdit(QString::fromStdString(_state->paymentReference), _paymentDetails);
    field_limits::limitField(reference, "Payment reference", field_bounds::TextKind::Name);
    reference->setPlaceholderText(memberFormText(&MemberFormTexts::paymentReference));
    connect(reference, &QLineEdit::textEdited, this, [this](const QString& text) {
        _state->paymentReference = text.toStdString();
        refresh();
    });
    details->addWidget(reference);
    layout->addWidget(_paymentDetails);
    connect(collect, &QCheckBox::toggled, this, [this](bool on) {
        _state->collectMembershipFee = on;
        refresh();
    });
    layout->addStretch(1);
    return page;
}

void MemberFormDialog::stateChanged() { rebuildPages(); }

void MemberFormDialog::setTab(int index) {
    _state->tabIndex = std::clamp(index, 0, _state->tabCount() - 1);
    refresh();
}

void MemberFormDialog::moveTab(int step) {
    if (_saving) return;
    _state->moveTab(step);
    refresh();
}

void MemberFormDialog::refresh() {
    MemberFormState& state = *_state;
    if (_shownTabCount != state.tabCount()) {
        rebuildPages();
        return;
    }
    if (state.tabIndex >= _pages->count()) state.tabIndex = _pages->count() - 1;
    {
        const QSignalBlocker block(_tabs);
        _tabs->setCurrentIndex(state.tabIndex);
    }
    _pages->setCurrentIndex(state.tabIndex);
    if (_memberIdField) _memberIdField->display(QString::fromStdString(state.effectiveMemberId()), state.memberIdIsAuto());
    if (_emailField) {
        const std::string typed = state.values.contains("email") ? memberDisplayValue(state.values["email"]) : std::string();
        _emailField->display(QString::fromStdString(state.emailIsAuto() ? state.emailPreview() : typed), state.emailIsAuto());
    }
    if (_expiry) {
        const QDate today = QDate::currentDate();
        const std::string iso = state.expiryPreview(CalendarDate{today.year(), today.month(), today.day()});
        _expiry->setText(iso.empty() ? QString() : QString::fromStdString(DateFormatter::formatDateOnly(iso, _services.datePattern)));
    }
    if (_avatar) {
        const std::string path = state.imagePath.value_or("");
        if (_avatarPath != path) {
            _avatarPath = path;
            const QPixmap picture =
                path.empty() || startsWith(path, "http") ? QPixmap() : QPixmap(QString::fromStdString(path));
            if (picture.isNull()) {
                _avatar->setPixmap(QPixmap());
            } else {
                _avatar->setPixmap(picture.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            }
        }
        _gallery->setText(memberFormText(_picking        ? &MemberFormTexts::opening
                                         : path.empty() ? &MemberFormTexts::gallery
                                                        : &MemberFormTexts::changePhoto));
        _gallery->setEnabled(!_picking);
        _camera->setText(memberFormText(_capturing ? &MemberFormTexts::opening : &MemberFormTexts::camera));
        _camera->setEnabled(!_capturing);
    }
    if (_paymentDetails) _paymentDetails->setVisible(state.collectMembershipFee);
    _step->setText(QString::number(state.tabIndex + 1) + QStringLiteral("/") + QString::number(state.tabCount()));
    _previous->setEnabled(!_saving && state.tabIndex > 0);
    _next->setEnabled(!_saving && state.tabIndex < state.tabCount() - 1);
    _cancel->setEnabled(!_saving);
    _save->setEnabled(!_saving && state.dirty() && state.formValid());
    _save->setText(memberFormText(_saving ? &MemberFormTexts::saving : &MemberFormTexts::save));
    const bool error = state.errorMessage && !state.errorMessage->empty();
    const std::string message = error ? *state.errorMessage : state.notice.value_or("");
    _status->setText(QString::fromStdString(message));
    _status->setStyleSheet(error ? QStringLiteral("color: #c62828;") : QStringLiteral("color: #2e7d32;"));
    _status->setVisible(!message.empty());
}

void MemberFormDialog::keyPressEvent(QKeyEvent* event) {
    // Enter (a scanner's last key among them) never confirms the form; Esc closes it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace shelvora

#include "moc_member_form_dialog.cpp"
