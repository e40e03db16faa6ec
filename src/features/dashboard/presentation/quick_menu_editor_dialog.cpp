#include "features/dashboard/presentation/quick_menu_editor_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/localization/navigation_texts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/dashboard/presentation/navigation_sidebar_row.h"

namespace shelvora {

QuickMenuEditorDialog::QuickMenuEditorDialog(std::vector<QuickDestination> destinations, std::vector<std::string> chosen,
                                             QWidget* parent)
    : QDialog(parent), _destinations(std::move(destinations)), _selection(std::move(chosen)) {
    setObjectName(QStringLiteral("quick-menu-editor"));
    const auto& texts = navigationTexts(LocalizationScope::current().language());
    setWindowTitle(LocalizationScope::text(texts.customizeQuick));
    setModal(true);
    resize(420, 560);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(LocalizationScope::text(texts.customizeQuick));
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    layout->addWidget(title);
    auto* intro = new QLabel(LocalizationScope::text(texts.editorIntro));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    _items = new QVBoxLayout(body);
    _items->setSpacing(2);
    for (const auto& destination : _destinations) {
        auto* box = new QCheckBox(QString::fromStdString(destination.label));
        box->setObjectName(QStringLiteral("quick-item-") + QString::fromStdString(destination.id));
        box->setIcon(navigationIcon(QString::fromStdString(destination.icon), 16, palette().color(QPalette::WindowText)));
        const std::string id = destination.id;
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) { setChosen(id, on); });
        _items->addWidget(box);
    }
    _items->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox;
    auto* cancel = buttons->addButton(LocalizationScope::text(texts.cancel), QDialogButtonBox::RejectRole);
    auto* save = buttons->addButton(LocalizationScope::text(texts.save), QDialogButtonBox::AcceptRole);
    cancel->setObjectName(QStringLiteral("quick-menu-cancel"));
    save->setObjectName(QStringLiteral("quick-menu-save"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    refresh();
}

void QuickMenuEditorDialog::setChosen(const std::string& id, bool chosen) {
    _selection.set(id, chosen);
    refresh();
}

void QuickMenuEditorDialog::refresh() {
    for (std::size_t i = 0; i < _destinations.size(); ++i) {
        auto* box = qobject_cast<QCheckBox*>(_items->itemAt(static_cast<int>(i))->widget());
        const auto& id = _destinations[i].id;
        const QSignalBlocker quiet(box);
        box->setChecked(_selection.contains(id));
        box->setEnabled(!_selection.contains(id) || _selection.canClear(id));
    }
}

}  // namespace shelvora

#include "moc_quick_menu_editor_dialog.cpp"
