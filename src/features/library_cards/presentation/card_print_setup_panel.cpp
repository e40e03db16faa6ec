#include "features/library_cards/presentation/card_print_setup_panel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableWidget>

#include "core/localization/library_card_page_texts.h"
#include "core/localization/library_card_setup_texts.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"
#include "features/library_cards/domain/card_print_setup_rows.h"
#include "features/library_cards/presentation/card_manager_table.h"
#include "features/library_cards/presentation/card_row_actions.h"
#include "features/library_cards/presentation/library_cards_page.h"

namespace shelvora {

using library_cards::CardPrintSettingsTab;
using library_cards::CardPrintSetupRow;

CardPrintSetupPanel::CardPrintSetupPanel(LibraryCardsPage* page, CardPrintSettingsTab tab, QWidget* parent)
    : QFrame(parent), _page(page), _tab(tab) {
    const bool media = tab == CardPrintSettingsTab::Media;
    setObjectName(media ? QStringLiteral("library-cards-page-layout-tab") : QStringLiteral("library-cards-printer-tab"));
    const auto& t = libraryCardSetupTexts(page->language());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto panel = library_cards_view::titledPanel(media ? QStringLiteral("▦") : QStringLiteral("⎙"),
                                                 LocalizationScope::text(media ? t.pageLayout : t.printerSettings), this,
                                                 QStringLiteral("library-cards-print-setup-panel"));
    if (!media) {
        _printer = library_cards_view::panelButton(QString(), false, panel.frame, QStringLiteral("library-cards-system-printer"));
        connect(_printer, &QPushButton::clicked, this, [this] {
            if (_page) _page->pickSystemPrinter([](std::optional<SystemPrinter>) {});
        });
        panel.actions->addWidget(_printer);
    }
    _import = library_cards_view::panelButton(
        QStringLiteral("⇪  ") + LocalizationScope::text(media ? t.importPageLayout : t.importPrinterProfile), false, panel.frame,
        QStringLiteral("library-cards-print-setup-import"));
    connect(_import, &QPushButton::clicked, this, [this, media] {
        if (!_page) return;
        if (media) {
            _page->importPageLayout();
        } else {
            _page->importPrinterProfile();
        }
    });
    _create = library_cards_view::panelButton(
        QStringLiteral("+  ") + LocalizationScope::text(media ? t.createPageLayout : t.createPrinterProfile), true, panel.frame,
        QStringLiteral("library-cards-print-setup-create"));
    connect(_create, &QPushButton::clicked, this, [this] {
        if (_page) _page->openPrintSetupEditor(_tab, library_cards::CardPrintEditorMode::Create, std::nullopt);
    });
    panel.actions->addWidget(_import);
    panel.actions->addWidget(_create);
    _table = library_cards_view::managerTable({LocalizationScope::text(media ? t.pageLayout : t.printerSettings), LocalizationScope::text(t.moreDetails),
                                               LocalizationScope::text(t.columnType), LocalizationScope::text(t.columnActions)},
                                              panel.frame, QStringLiteral("library-cards-print-setup-table"));
    const int widths[] = {240, 400, 150, 230};
    for (int c = 1; c < 4; ++c) {
        _table->setColumnWidth(c, widths[c]);
        _table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
    }
    _table->horizontalHeader()->setMinimumSectionSize(200);
    _table->verticalHeader()->setDefaultSectionSize(58);
    _table->setMinimumHeight(320);
    _table->setMaximumHeight(620);
    // The table takes the height there is up to its most; below it the panel stays empty.
    connect(_table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeVisibleRows(); });
    panel.body->addWidget(_table, 1);
    panel.body->addStretch(0);
    column->addWidget(panel.frame);
}

CardRowActions* CardPrintSetupPanel::rowActions(int row) {
    if (row < 0 || row >= static_cast<int>(_rows.size())) return nullptr;
    makeRow(row);
    return qobject_cast<CardRowActions*>(_table->cellWidget(row, 3));
}

void CardPrintSetupPanel::makeVisibleRows() {
    if (_rows.empty()) return;
    const int first = std::max(0, _table->rowAt(0));
    int last = _table->rowAt(_table->viewport()->height() - 1);
    if (last < 0) last = static_cast<int>(_rows.size()) - 1;
    for (int row = first; row <= last; ++row) makeRow(row);
}

void CardPrintSetupPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    _tableShape.clear();
    renderTable();
}

void CardPrintSetupPanel::render() {
    if (!_page) return;
    const bool media = _tab == CardPrintSettingsTab::Media;
    // Page layouts live in the card settings; printer profiles are the user's own records.
    const bool canSave = _page->allowed(media ? "library_cards.settings" : "library_cards.generate");
    _create->setVisible(canSave);
    _import->setVisible(canSave);
    if (_printer) {
        const auto& printer = _page->selectedPrinter();
        const auto& pageTexts = libraryCardPageTexts(_page->language());
        const bool loading = _page->isLoadingPrinters();
        _printer->setText((loading ? QStringLiteral("…  ") : QStringLiteral("⎙  ")) +
                          (printer ? QString::fromStdString(printer->name) : LocalizationScope::text(pageTexts.selectPrinter)));
        _printer->setEnabled(!loading);
    }
    renderTable();
}

void CardPrintSetupPanel::renderTable() {
    if (!_page) return;
    const bool media = _tab == CardPrintSettingsTab::Media;
    _rows = library_cards::printSetupRows(_tab, _page->printSetupSources(_tab));
    const bool inlineForm = _table->viewport()->width() >= kCardInlineActionsWidth;
    std::string shape = inlineForm ? "I" : "M";
    for (const auto& row : _rows) {
        shape += "|" + row.id + "/" + row.name + (row.isDefault ? "D" : "") +
                 library_cards::printSetupSummary(row.settings, media);
    }
    if (shape == _tableShape) return;
    _tableShape = std::move(shape);
    QColor selectedFill = QColor::fromRgb(print_labels_style::kAccent);
    selectedFill.setAlphaF(0.10);
    _table->clearContents();
    _table->setRowCount(static_cast<int>(_rows.size()));
    _inlineForm = inlineForm;
    _made.assign(_rows.size(), false);
    for (int r = 0; r < static_cast<int>(_rows.size()); ++r) {
        auto* summary = new QTableWidgetItem(QString::fromStdString(library_cards::printSetupSummary(_rows[r].settings, media)));
        if (_rows[r].isDefault) summary->setBackground(selectedFill);
        _table->setItem(r, 1, summary);
    }
    makeVisibleRows();
}

void CardPrintSetupPanel::makeRow(int r) {
    if (!_page || r < 0 || r >= static_cast<int>(_made.size()) || _made[r]) return;
    _made[r] = true;
    const bool media = _tab == CardPrintSettingsTab::Media;
    const bool inlineForm = _inlineForm;
    QColor selectedFill = QColor::fromRgb(print_labels_style::kAccent);
    selectedFill.setAlphaF(0.10);
    const auto& t = libraryCardSetupTexts(_page->language());
    const bool canDefault = _page->allowed("library_cards.settings");
    const bool canSave = _page->allowed(media ? "library_cards.settings" : "library_cards.generate");
    QPointer<LibraryCardsPage> page = _page;
    const CardPrintSettingsTab tab = _tab;
    {
        const CardPrintSetupRow& row = _rows[r];
        auto* nameHost = new QWidget(_table);
        nameHost->setObjectName(QStringLiteral("print-setup-name"));
        if (row.isDefault) {
            nameHost->setStyleSheet(QStringLiteral("QWidget#print-setup-name { background: %1; }")
                                        .arg(print_labels_style::rgbaText(selectedFill)));
        }
        auto* nameRow = new QHBoxLayout(nameHost);
        nameRow->setContentsMargins(10, 0, 10, 0);
        nameRow->setSpacing(8);
        auto* name = print_labels_style::titleLabel(QString::fromStdString(row.name), 13, nameHost);
        name->setObjectName(QStringLiteral("print-setup-row-name"));
        name->setMinimumWidth(40);
        nameRow->addWidget(name, 1);
        if (row.isDefault) nameRow->addWidget(library_cards_view::kindChip(LocalizationScope::text(t.isDefault), true, nameHost));
        _table->setCellWidget(r, 0, nameHost);
        auto* kindHost = new QWidget(_table);
        auto* kindRow = new QHBoxLayout(kindHost);
        kindRow->setContentsMargins(10, 0, 10, 0);
        kindRow->addWidget(library_cards_view::kindChip(LocalizationScope::text(row.isPredefined ? t.predefined : t.userDefined),
                                                        row.isPredefined, kindHost));
        kindRow->addStretch(1);
        _table->setCellWidget(r, 2, kindHost);
        std::vector<CardRowAction> actions;
        const auto onRow = [page, row](auto operation) {
            return std::function<void()>([page, row, operation] { if (page) operation(*page, row); });
        };
        if (row.isDefault) {
            actions.push_back({QStringLiteral("default"), LocalizationScope::text(t.isDefault), QStringLiteral("★"), {}, false, true});
        } else {
            actions.push_back({QStringLiteral("default"), LocalizationScope::text(t.setDefault), QStringLiteral("☆"),
                               canDefault ? onRow([tab](LibraryCardsPage& p, const CardPrintSetupRow& r) { p.setDefaultPrintSetup(r, tab); })
                                          : std::function<void()>()});
        }
        if (canSave) {
            actions.push_back({QStringLiteral("copy"), LocalizationScope::text(t.copyAndModify), QStringLiteral("⧉"),
                               onRow([tab](LibraryCardsPage& p, const CardPrintSetupRow& r) {
                                   p.openPrintSetupEditor(tab, library_cards::CardPrintEditorMode::Copy, r);
                               })});
        }
        if (!row.isPredefined) {
            if (canSave) {
                actions.push_back({QStringLiteral("edit"), LocalizationScope::text(t.edit), QStringLiteral("✎"),
                                   onRow([tab](LibraryCardsPage& p, const CardPrintSetupRow& r) {
                                       p.openPrintSetupEditor(tab, library_cards::CardPrintEditorMode::Edit, r);
                                   })});
            }
            actions.push_back({QStringLiteral("export"), LocalizationScope::text(media ? t.exportPageLayout : t.exportPrinterProfile),
                               QStringLiteral("⇩"), onRow([tab](LibraryCardsPage& p, const CardPrintSetupRow& r) {
                                   p.exportPrintSetup(r, tab);
                               })});
            if (canSave) {
                actions.push_back({QStringLiteral("delete"), LocalizationScope::text(t.deleteAction), QStringLiteral("🗑"),
                                   onRow([tab](LibraryCardsPage& p, const CardPrintSetupRow& r) { p.deletePrintSetup(r.id, tab); }),
                                   true});
            }
        }
        _table->setCellWidget(r, 3, new CardRowActions(std::move(actions), inlineForm, LocalizationScope::text(t.columnActions), _table));
    }
}

}  // namespace shelvora

#include "moc_card_print_setup_panel.cpp"
