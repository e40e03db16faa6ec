#include "features/staff_roles/presentation/staff_roles_page_form.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/widgets/reading_side.h"
#include "core/widgets/required_field_label.h"
#include "features/member_types/presentation/catalogue_page_parts.h"
#include "features/member_types/presentation/member_catalogue_header.h"
#include "features/member_types/presentation/member_catalogue_ui.h"
#include "features/staff_roles/presentation/staff_roles_page_parts.h"
#include "features/staff_roles/presentation/staff_roles_page_tiles.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

constexpr int kFormMaxWidth = 720;
constexpr int kFormMaxHeight = 760;
constexpr int kFormWindowMargin = 20;

}  // namespace

StaffRoleFormDialog::StaffRoleFormDialog(const std::optional<StaffRole>& role,
                                         std::vector<StaffRolePermissionGroup> groups, SaveCallback save,
                                         QWidget* parent)
    : QDialog(parent), _state(role, std::move(groups)), _save(std::move(save)) {
    setObjectName(QStringLiteral("staff-role-form"));
    setModal(true);
    const QString title = staffRoleText(role ? &StaffRoleTexts::editRole : &StaffRoleTexts::addRole);
    setWindowTitle(title);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(0);
    _close = addCatalogueDialogHeader(this, outer, title, nullptr, 0);
    _close->setObjectName(QStringLiteral("staff-role-form-close"));

    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("staff-role-form-error"));
    _error->setWordWrap(true);
    _error->setAlignment(readingSideAlignment());
    _error->setStyleSheet(QStringLiteral("color:#dc2626;font-weight:700;"));
    _error->hide();
    outer->addSpacing(12);
    outer->addWidget(_error);
    _menuNote = new QLabel(this);
    _menuNote->setObjectName(QStringLiteral("staff-role-menu-note"));
    _menuNote->setWordWrap(true);
    _menuNote->setAlignment(readingSideAlignment());
    _menuNote->setStyleSheet(QStringLiteral("color:#0F766E;"));
    _menuNote->hide();
    outer->addWidget(_menuNote);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("staff-role-form-scroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 4, 0);
    column->setSpacing(0);

    column->addWidget(new RequiredFieldLabel(staffRoleText(&StaffRoleTexts::roleName), true, content));
    column->addSpacing(6);
    _name = new QLineEdit(QString::fromStdString(_state.name()), content);
    field_limits::limitField(_name, "Role name", field_bounds::TextKind::Name);
    _name->setObjectName(QStringLiteral("staff-role-name"));
    _name->setAccessibleName(staffRoleText(&StaffRoleTexts::roleName));
    column->addWidget(_name);
    column->addSpacing(14);
    column->addWidget(new RequiredFieldLabel(staffRoleText(&StaffRoleTexts::description), false, content));
    column->addSpacing(6);
    _description = new QPlainTextEdit(QString::fromStdString(_state.description()), content);
    field_limits::limitField(_description, "Description", field_bounds::TextKind::Notes);
    _description->setObjectName(QStringLiteral("staff-role-description"));
    _description->setAccessibleName(staffRoleText(&StaffRoleTexts::description));
    _description->setTabChangesFocus(true);
    const int line = _description->fontMetrics().lineSpacing();
    _description->setMinimumHeight(line * 2 + 18);
    _description->setMaximumHeight(line * 3 + 18);
    column->addWidget(_description);
    column->addSpacing(12);
    _active = makeCatalogueTile(staffRoleText(&StaffRoleTexts::roleActive), _state.isActive(), content);
    _active->setObjectName(QStringLiteral("staff-role-active"));
    column->addWidget(_active);
    column->addSpacing(14);

    auto* heading = new QHBoxLayout;
    auto* permissions = new QLabel(staffRoleText(&StaffRoleTexts::permissions), content);
    AppTheme::setTextRole(permissions, TextRole::TitleMedium);
    heading->addWidget(permissions, 1);
    _checkAll = new QPushButton(content);
    _checkAll->setObjectName(QStringLiteral("staff-role-check-all"));
    _checkAll->setAutoDefault(false);
    AppTheme::setButtonVariant(_checkAll, ButtonVariant::Text);
    heading->addWidget(_checkAll);
    column->addLayout(heading);
    column->addSpacing(8);

    _cards.reserve(_state.groups().size());
    for (std::size_t index = 0; index < _state.groups().size(); ++index) {
        const StaffRolePermissionGroup& group = _state.groups()[index];
        auto* card = new PermissionGroupCard(
            group,
            [this](const std::string& key, bool selected) {
                const auto ticked = _state.setPermission(key, selected);
                inputChanged();
                showMenuTicked(ticked);
            },
            [this, index] {
                const auto ticked = _state.toggleGroup(_state.groups()[index]);
                inputChanged();
                showMenuTicked(ticked);
            },
            content);
        if (index > 0) column->addSpacing(10);
        column->addWidget(card);
        _cards.push_back(card);
    }
    column->addStretch(1);
    _scroll->setWidget(content);
    outer->addWidget(_scroll, 1);

    outer->addSpacing(18);
    const auto footer =
        addCatalogueDialogFooter(this, outer, staffRoleText(&StaffRoleTexts::cancel), staffRoleText(&StaffRoleTexts::save));
    _cancel = footer.cancel;
    _cancel->setObjectName(QStringLiteral("staff-role-form-cancel"));
    _saveButton = footer.save;
    _saveButton->setObjectName(QStringLiteral("staff-role-form-save"));
    connect(_saveButton, &QPushButton::clicked, this, &StaffRoleFormDialog::submit);

    connect(_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        _state.setName(text.toStdString());
        inputChanged();
    });
    connect(_description, &QPlainTextEdit::textChanged, this, [this] {
        _state.setDescription(_description->toPlainText().toStdString());
        inputChanged();
    });
    connect(_active, &QPushButton::toggled, this, [this](bool on) {
        _state.setActive(on);
        inputChanged();
    });
    connect(_checkAll, &QPushButton::clicked, this, [this] {
        _state.toggleAll();
        inputChanged();
    });
    showSelection();
    refreshButtons();
    fitToWindow();
    _name->setFocus();
}

QString StaffRoleFormDialog::errorText() const { return _error->isHidden() ? QString() : _error->text(); }

PermissionGroupCard* StaffRoleFormDialog::groupCard(const std::string& key) const {
    for (PermissionGroupCard* card : _cards) {
        if (card->key() == key) return card;
    }
    return nullptr;
}

PermissionTile* StaffRoleFormDialog::tile(const std::string& key) const {
    for (PermissionGroupCard* card : _cards) {
        for (PermissionTile* tile : card->tiles()) {
            if (tile->key() == key) return tile;
        }
    }
    return nullptr;
}

void StaffRoleFormDialog::inputChanged() {
    setError({});
    showSelection();
    refreshButtons();
}

void StaffRoleFormDialog::showSelection() {
    const auto isSelected = [this](const std::string& key) { return _state.isSelected(key); };
    for (std::size_t index = 0; index < _cards.size(); ++index) {
        _cards[index]->showSelection(isSelected, _state.isGroupFullySelected(_state.groups()[index]));
    }
    _checkAll->setText(staffRoleText(_state.areAllOfferedSelected() ? &StaffRoleTexts::uncheckAll : &StaffRoleTexts::checkAll));
}

void StaffRoleFormDialog::refreshButtons() {
    _close->setEnabled(!_saving);
    _cancel->setEnabled(!_saving);
    _saveButton->setEnabled(!_saving && _state.hasChanges());
    _saveButton->setText(_saving ? QString() : staffRoleText(&StaffRoleTexts::save));
    showCatalogueButtonBusy(_saveButton, _saving);
}

void StaffRoleFormDialog::showMenuTicked(const std::vector<std::string>& keys) {
    if (keys.empty()) {
        _menuNote->hide();
        return;
    }
    QStringList names;
    for (const std::string& key : keys) {
        QString name = QString::fromStdString(key);
        for (const auto& group : _state.groups()) {
            for (const auto& permission : group.permissions) {
                if (permission.key == key) name = QString::fromStdString(permission.label);
            }
        }
        names << name;
    }
    _menuNote->setText(staffRoleText(&StaffRoleTexts::menuTicked).arg(names.join(QStringLiteral(", "))));
    _menuNote->show();
}

void StaffRoleFormDialog::setError(const QString& error) {
    _error->setText(error);
    _error->setVisible(!error.isEmpty());
}

void StaffRoleFormDialog::submit() {
    if (_saving || !_state.hasChanges()) return;
    if (_state.nameMissing()) {
        setError(staffRoleText(&StaffRoleTexts::nameRequired));
        return;
    }
    _saving = true;
    setError({});
    refreshButtons();
    if (!_save) return;
    std::weak_ptr<bool> alive = _alive;
    _save(_state.result(), [this, alive](StaffRoleSaveResponse response) {
        if (alive.expired()) return;
        if (response.role && !response.message) {
            _saved = std::move(response.role);
            accept();
            return;
        }
        _saving = false;
        const QString message = response.message ? QString::fromStdString(*response.message).trimmed() : QString();
        setError(message.isEmpty() ? staffRoleText(&StaffRoleTexts::saveFailed) : message);
        refreshButtons();
    });
}

void StaffRoleFormDialog::reject() {
    if (_saving) return;
    QDialog::reject();
}

void StaffRoleFormDialog::showEvent(QShowEvent* event) {
    fitToWindow();
    QDialog::showEvent(event);
}

void StaffRoleFormDialog::fitToWindow() {
    // At most 720 by 760, and 20 clear of the window's edges.
    QSize room(kFormMaxWidth, kFormMaxHeight);
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    const QSize available = host ? host->size() : (screen() ? screen()->availableSize() : room);
    room = room.boundedTo(available - QSize(2 * kFormWindowMargin, 2 * kFormWindowMargin));
    room = room.expandedTo(QSize(280, 320));
    setMaximumSize(room);
    resize(room.width(), room.height());
}

}  // namespace shelvora

#include "moc_staff_roles_page_form.cpp"
