#include "features/library_locations/presentation/inventory/inventory_start_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/localization/inventory_texts.h"
#include "core/utils/text.h"
#include "core/widgets/in_place_save.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/required_field_label.h"
#include "features/library_locations/domain/inventory_rules.h"

namespace shelvora {
namespace {

QString startText(std::string_view text) { return LocalizationScope::text(text); }

}  // namespace

InventoryStartDialog::InventoryStartDialog(const std::vector<Json>& locations, const QString& name, QWidget* parent,
                                           InventoryStartSave save)
    : QDialog(parent), _save(std::move(save)) {
    const InventoryTexts& t = inventoryTexts(LocalizationScope::current().language());
    setObjectName(QStringLiteral("inventory-start-dialog"));
    setWindowTitle(startText(t.startCheck));
    setFixedWidth(480);
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(startText(t.startCheck), this);
    QFont heading = title->font();
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    heading.setBold(true);
    title->setFont(heading);
    column->addWidget(title);
    column->addWidget(new RequiredFieldLabel(startText(t.checkName), true, this));
    _name = new QLineEdit(name, this);
    _name->setObjectName(QStringLiteral("inventory-check-name"));
    _name->setMaxLength(255);
    column->addWidget(_name);
    auto* help = new QLabel(startText(t.startHelp), this);
    help->setWordWrap(true);
    column->addWidget(help);
    _all = new QCheckBox(startText(t.allLocations), this);
    _all->setObjectName(QStringLiteral("inventory-all-locations"));
    _all->setChecked(true);
    column->addWidget(_all);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(320);
    _shelves = new QWidget(scroll);
    auto* shelves = new QVBoxLayout(_shelves);
    shelves->setContentsMargins(0, 0, 0, 0);
    for (const Json& location : locations) {
        const std::string code = inventory::text(location, "code");
        auto* box = new QCheckBox(
            QString::fromStdString(inventory::fill(t.locationChoice, {code, inventory::text(location, "name")})), _shelves);
        box->setObjectName(QStringLiteral("inventory-location-choice"));
        connect(box, &QCheckBox::toggled, this, [this, code](bool ticked) {
            const auto it = std::find(_codes.begin(), _codes.end(), code);
            if (ticked && it == _codes.end()) _codes.push_back(code);
            if (!ticked && it != _codes.end()) _codes.erase(it);
            refresh();
        });
        shelves->addWidget(box);
        _boxes.push_back(box);
    }
    shelves->addStretch(1);
    scroll->setWidget(_shelves);
    column->addWidget(scroll);
    scroll->setVisible(false);

    auto* refusal = new QLabel(this);
    refusal->setObjectName(QStringLiteral("inventory-start-refusal"));
    refusal->setStyleSheet(QStringLiteral("color: #DC2626;"));
    refusal->hide();
    column->addWidget(refusal);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(startText(t.cancel), this);
    cancel->setObjectName(QStringLiteral("inventory-start-cancel"));
    cancel->setFlat(true);
    _start = new QPushButton(startText(t.startCheck), this);
    _start->setObjectName(QStringLiteral("inventory-start-confirm"));
    _start->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(_start);
    column->addLayout(actions);

    std::vector<QWidget*> locked{_name, _all, _shelves, cancel, _start};
    _saver = new InPlaceSave(this, refusal, std::move(locked), startText(t.startFailed));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_start, &QPushButton::clicked, this, &InventoryStartDialog::confirm);
    connect(_name, &QLineEdit::textChanged, this, &InventoryStartDialog::refresh);
    connect(_all, &QCheckBox::toggled, this, [this, scroll] {
        scroll->setVisible(!_all->isChecked());
        refresh();
    });
    refresh();
    QTimer::singleShot(0, _name, [field = _name] { field->setFocus(); });
}

void InventoryStartDialog::refresh() {
    // A refusal is about what was sent; it goes once the name or the shelves change.
    if (_saver && !_saver->isSaving()) _saver->clearRefusal();
    const bool named = !trim(_name->text().toStdString()).empty();
    _start->setEnabled(named && (_all->isChecked() || !_codes.empty()));
}

void InventoryStartDialog::confirm() {
    if (!_start->isEnabled()) return;
    if (!_save) {
        accept();
        return;
    }
    const InventoryStartChoice chosen = current();
    _saver->run([save = _save, chosen](InPlaceSave::Reply reply) { save(chosen, std::move(reply)); });
}

InventoryStartChoice InventoryStartDialog::current() const {
    return InventoryStartChoice{trim(_name->text().toStdString()), _codes, _all->isChecked()};
}

std::optional<InventoryStartChoice> InventoryStartDialog::choice() const {
    if (result() != QDialog::Accepted) return std::nullopt;
    return current();
}

InventoryCheckDialog::InventoryCheckDialog(InventoryWorkspaceServices services, const std::vector<Json>& locations,
                                           const Json& session, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("inventory-check-dialog"));
    setWindowFlag(Qt::FramelessWindowHint, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _workspace = new InventoryWorkspace(std::move(services), locations, session, this);
    column->addWidget(_workspace);
    connect(_workspace, &InventoryWorkspace::closeRequested, this, &InventoryCheckDialog::reject);
    if (parent && parent->window()) setGeometry(parent->window()->geometry());
}

void InventoryCheckDialog::reject() {
    if (_workspace && _workspace->isBusy()) return;
    QDialog::reject();
}

}  // namespace shelvora

#include "moc_inventory_start_dialog.cpp"
