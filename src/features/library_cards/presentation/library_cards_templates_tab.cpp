#include "features/library_cards/presentation/library_cards_templates_tab.h"

#include <QBoxLayout>
#include <QScrollBar>
#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>

#include <algorithm>

#include "core/localization/library_card_setup_texts.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"
#include "features/library_cards/presentation/card_manager_table.h"
#include "features/library_cards/presentation/card_row_actions.h"
#include "features/library_cards/presentation/library_cards_page.h"
#include "features/library_cards/presentation/library_cards_preview_panel.h"

namespace shelvora {

using library_cards::CardTemplate;

LibraryCardsTemplatesTab::LibraryCardsTemplatesTab(LibraryCardsPage* page, QWidget* parent) : QFrame(parent), _page(page) {
    setObjectName(QStringLiteral("library-cards-templates-tab"));
    const auto& t = libraryCardSetupTexts(page->language());
    _columns = new QBoxLayout(QBoxLayout::LeftToRight, this);
    _columns->setContentsMargins(0, 0, 0, 0);
    _columns->setSpacing(16);
    auto panel = library_cards_view::titledPanel(QStringLiteral("▤"), LocalizationScope::text(t.cardTemplates), this,
                                                 QStringLiteral("library-cards-templates-panel"));
    _import = library_cards_view::panelButton(QStringLiteral("⇪  ") + LocalizationScope::text(t.importTemplate), false, panel.frame,
                                              QStringLiteral("library-cards-import-template"));
    connect(_import, &QPushButton::clicked, this, [this] { if (_page) _page->importTemplate(); });
    _add = library_cards_view::panelButton(QStringLiteral("+  ") + LocalizationScope::text(t.addNewTemplate), true, panel.frame,
                                           QStringLiteral("library-cards-add-template"));
    connect(_add, &QPushButton::clicked, this, [this] { if (_page) _page->addBlankTemplate(); });
    panel.actions->addWidget(_import);
    panel.actions->addWidget(_add);
    _table = library_cards_view::managerTable(
        {LocalizationScope::text(t.columnTemplateName), LocalizationScope::text(t.columnType), LocalizationScope::text(t.columnActions)}, panel.frame,
        QStringLiteral("library-cards-templates-table"));
    _table->setColumnWidth(1, 150);
    _table->setColumnWidth(2, 230);
    _table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    _table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    // Scrolling, or a taller table, brings rows into view.
    connect(_table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildShownRows(); });
    connect(_table->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { buildShownRows(); });
    _table->setMinimumHeight(260);
    _table->setMaximumHeight(520);
    // The table takes the height there is up to its most; below it the panel stays empty.
    panel.body->addWidget(_table, 1);
    panel.body->addStretch(0);
    _columns->addWidget(panel.frame, 7);
    _preview = new LibraryCardsPreviewPanel(page, this);
    _columns->addWidget(_preview, 4);
}

CardRowActions* LibraryCardsTemplatesTab::rowActions(int row) const {
    const_cast<LibraryCardsTemplatesTab*>(this)->buildRow(row);
    return qobject_cast<CardRowActions*>(_table->cellWidget(row, 2));
}

QPushButton* LibraryCardsTemplatesTab::nameButton(int row) const {
    const_cast<LibraryCardsTemplatesTab*>(this)->buildRow(row);
    return qobject_cast<QPushButton*>(_table->cellWidget(row, 0));
}

int LibraryCardsTemplatesTab::builtRowCount() const {
    return static_cast<int>(std::count(_builtRows.begin(), _builtRows.end(), true));
}

void LibraryCardsTemplatesTab::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    _columns->setDirection(event->size().width() >= 980 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _tableShape.clear();
    renderTable();
}

void LibraryCardsTemplatesTab::render() {
    if (!_page) return;
    _add->setVisible(_page->allowed("library_cards.create"));
    _import->setVisible(_page->allowed("library_cards.create"));
    renderTable();
    _preview->render();
}

void LibraryCardsTemplatesTab::renderTable() {
    if (!_page) return;
    const auto& templates = _page->templates();
    const CardTemplate* selected = _page->selectedTemplate();
    const bool inlineForm = _table->viewport()->width() >= kCardInlineActionsWidth;
    // Redraws that change nothing here (the preview, a busy flag) keep the rows.
    std::string shape = std::string(inlineForm ? "I" : "M") + (selected ? selected->id : std::string("-"));
    for (const auto& entry : templates) {
        shape += "|" + entry.id + "/" + entry.name + (entry.isProtected ? "P" : "") + (entry.isSelectedDefault ? "D" : "") +
                 (entry.isPersisted ? "S" : "");
    }
    if (shape == _tableShape) return;
    _tableShape = std::move(shape);
    _table->clearContents();
    _table->setRowCount(static_cast<int>(templates.size()));
    _builtRows.assign(templates.size(), false);
    _inlineForm = inlineForm;
    buildShownRows();
}

void LibraryCardsTemplatesTab::buildShownRows() {
    if (!_page || _builtRows.empty()) return;
    // Only the rows in view (and a screen's worth beyond) get their widgets; the rest are made as
    // they scroll in, so a long list opens as fast as a short one.
    const int rows = static_cast<int>(_builtRows.size());
    const int height = std::max(_table->viewport()->height(), 1);
    int first = _table->rowAt(0);
    int last = _table->rowAt(height - 1);
    if (first < 0) first = 0;
    if (last < 0) last = rows - 1;
    const int margin = std::max(last - first + 1, 8);
    for (int r = std::max(0, first - margin); r <= std::min(rows - 1, last + margin); ++r) buildRow(r);
}

void LibraryCardsTemplatesTab::buildRow(int r) {
    if (!_page || r < 0 || r >= static_cast<int>(_builtRows.size()) || _builtRows[static_cast<std::size_t>(r)]) return;
    const auto& templates = _page->templates();
    if (r >= static_cast<int>(templates.size())) return;
    _builtRows[static_cast<std::size_t>(r)] = true;
    const auto& t = libraryCardSetupTexts(_page->language());
    const CardTemplate* selected = _page->selectedTemplate();
    const bool inlineForm = _inlineForm;
    const bool canCreate = _page->allowed("library_cards.create");
    const bool canUpdate = _page->allowed("library_cards.update");
    QPointer<LibraryCardsPage> page = _page;
    QColor selectedFill = QColor::fromRgb(print_labels_style::kAccent);
    selectedFill.setAlphaF(0.10);
    {
        const CardTemplate& entry = templates[r];
        const bool isSelected = selected && selected->id == entry.id;
        auto* name = new QPushButton(QString::fromStdString(entry.name), _table);
        name->setObjectName(QStringLiteral("library-cards-template-name"));
        name->setFlat(true);
        name->setCursor(Qt::PointingHandCursor);
        name->setStyleSheet(QStringLiteral("QPushButton { text-align: %2; font-weight: 800; border: none; padding: 0 10px;"
                                           " background: %1; }")
                                .arg(isSelected ? print_labels_style::rgbaText(selectedFill) : QStringLiteral("transparent"),
                                     _table->isRightToLeft() ? QStringLiteral("right") : QStringLiteral("left")));
        const std::string id = entry.id;
        connect(name, &QPushButton::clicked, this, [page, id] { if (page) page->selectTemplate(id); });
        _table->setCellWidget(r, 0, name);
        auto* kindHost = new QWidget(_table);
        auto* kindRow = new QHBoxLayout(kindHost);
        kindRow->setContentsMargins(10, 0, 10, 0);
        kindRow->addWidget(library_cards_view::kindChip(
            LocalizationScope::text(entry.isProtected ? t.predefined : t.userDefined), entry.isProtected, kindHost));
        kindRow->addStretch(1);
        _table->setCellWidget(r, 1, kindHost);
        // Offered by what the card store lets this user do.
        std::vector<CardRowAction> actions;
        const auto run = [page, entry](void (LibraryCardsPage::*operation)(const CardTemplate&)) {
            return [page, entry, operation] { if (page) (page.data()->*operation)(entry); };
        };
        if (entry.isSelectedDefault) {
            actions.push_back({QStringLiteral("default"), LocalizationScope::text(t.isDefault), QStringLiteral("★"), {}, false, true});
        } else {
            actions.push_back({QStringLiteral("default"), LocalizationScope::text(t.setDefault), QStringLiteral("☆"),
                               canUpdate ? run(&LibraryCardsPage::setDefaultTemplate) : std::function<void()>()});
        }
        if (canCreate) {
            actions.push_back({QStringLiteral("copy"), LocalizationScope::text(t.copyAndModify), QStringLiteral("⧉"),
                               run(&LibraryCardsPage::copyAndModify)});
        }
        if (!entry.isProtected) {
            if (canUpdate || (!entry.isPersisted && canCreate)) {
                actions.push_back({QStringLiteral("edit"), LocalizationScope::text(t.edit), QStringLiteral("✎"), run(&LibraryCardsPage::editTemplate)});
            }
            actions.push_back({QStringLiteral("export"), LocalizationScope::text(t.exportTemplate), QStringLiteral("⇩"),
                               run(&LibraryCardsPage::exportTemplate)});
            if (canUpdate || !entry.isPersisted) {
                actions.push_back({QStringLiteral("delete"), LocalizationScope::text(t.deleteAction), QStringLiteral("🗑"),
                                   run(&LibraryCardsPage::deleteTemplate), true});
            }
        }
        _table->setCellWidget(r, 2, new CardRowActions(std::move(actions), inlineForm, LocalizationScope::text(t.columnActions), _table));
    }
}

}  // namespace shelvora

#include "moc_library_cards_templates_tab.cpp"
