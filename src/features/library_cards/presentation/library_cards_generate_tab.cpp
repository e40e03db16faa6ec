#include "features/library_cards/presentation/library_cards_generate_tab.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>

#include "core/localization/library_card_page_texts.h"
#include "core/widgets/app_select_field.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"
#include "features/library_cards/domain/library_cards_page_rules.h"
#include "features/library_cards/presentation/library_cards_page.h"
#include "features/library_cards/presentation/library_cards_preview_panel.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

using library_cards::Json;
using library_cards::recordText;

namespace {

QString tabText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The sortable columns and their keys; the tick and the actions have none.
constexpr const char* kColumnKeys[] = {"", "name", "members_count", "created_by_name", "updated_at", ""};

QLabel* noticeLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { background: rgba(20,184,166,0.10); color: #0F766E; border-radius: 10px;"
                                        " padding: 10px 14px; font-weight: 700; }"));
    return label;
}

QLabel* chip(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("QLabel { background: rgba(20,184,166,0.10); border-radius: 10px; padding: 6px 10px;"
                                        " font-weight: 700; }"));
    return label;
}

}  // namespace

LibraryCardsGenerateTab::LibraryCardsGenerateTab(LibraryCardsPage* page, QWidget* parent) : QFrame(parent), _page(page) {
    setObjectName(QStringLiteral("library-cards-generate-tab"));
    const auto& t = libraryCardPageTexts(page->language());
    _columns = new QBoxLayout(QBoxLayout::LeftToRight, this);
    _columns->setContentsMargins(0, 0, 0, 0);
    _columns->setSpacing(16);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("library-cards-generate-panel"));
    print_labels_style::decorateCard(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->addWidget(print_labels_style::iconTile(QStringLiteral("✦"), QColor::fromRgb(print_labels_style::kAccent), panel));
    head->addWidget(print_labels_style::titleLabel(tabText(t.tabGenerate), 17, panel), 1);
    _guide = new QPushButton(QStringLiteral("?  ") + tabText(t.guide), panel);
    _guide->setObjectName(QStringLiteral("library-cards-guide"));
    print_labels_style::styleOutlinedButton(_guide);
    connect(_guide, &QPushButton::clicked, this, [this] { if (_page) _page->openGuide(); });
    head->addWidget(_guide);
    _createList = new QPushButton(QStringLiteral("+  ") + tabText(t.createMemberList), panel);
    _createList->setObjectName(QStringLiteral("library-cards-create-list"));
    print_labels_style::styleFilledButton(_createList);
    connect(_createList, &QPushButton::clicked, this, [this] { if (_page) _page->openMemberListCreator(); });
    head->addWidget(_createList);
    column->addLayout(head);

    _search = new QLineEdit(panel);
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("library-cards-search"));
    _search->setPlaceholderText(tabText(t.searchHint));
    _search->setClearButtonEnabled(true);
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) { if (_page) _page->setSearchText(text); });
    column->addWidget(_search);

    _loadingNotice = noticeLabel(QStringLiteral("…  ") + tabText(t.loadingMembers), panel);
    _loadingNotice->setObjectName(QStringLiteral("library-cards-loading"));
    column->addWidget(_loadingNotice);
    _empty = noticeLabel(QStringLiteral("ⓘ  ") + tabText(t.noLists), panel);
    _empty->setObjectName(QStringLiteral("library-cards-no-lists"));
    column->addWidget(_empty);

    _table = new QTableWidget(0, 6, panel);
    _table->setObjectName(QStringLiteral("library-cards-list-table"));
    _table->verticalHeader()->hide();
    _table->setSelectionMode(QAbstractItemView::NoSelection);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setFocusPolicy(Qt::NoFocus);
    _table->setShowGrid(false);
    _table->horizontalHeader()->setFixedHeight(42);
    _table->verticalHeader()->setDefaultSectionSize(50);
    // The name takes the room the other columns leave; a narrow pane scrolls sideways.
    const int widths[] = {56, 200, 120, 150, 130, 80};
    for (int c = 0; c < 6; ++c) _table->setColumnWidth(c, widths[c]);
    _table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    _table->horizontalHeader()->setMinimumSectionSize(56);
    _table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QColor heading = QColor::fromRgb(print_labels_style::kAccent);
    heading.setAlphaF(0.06);
    _table->setStyleSheet(QStringLiteral("QHeaderView::section { background: %1; border: none; padding: 0 8px; font-size: 12px;"
                                         " font-weight: 900; } QTableWidget { border: none; background: transparent; }")
                              .arg(heading.name(QColor::HexArgb)));
    connect(_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (!_page || section < 0 || section > 5 || !*kColumnKeys[section]) return;
        _page->sortBy(kColumnKeys[section]);
    });
    connect(_table, &QTableWidget::cellClicked, this, [this](int r, int c) {
        if (!_page || c == 5 || r < 0 || r >= static_cast<int>(_rows.size())) return;
        _page->toggleList(recordText(_rows[r], "id"));
    });
    column->addWidget(_table);

    _bar = new QFrame(panel);
    _bar->setObjectName(QStringLiteral("library-cards-selection-bar"));
    _bar->setStyleSheet(QStringLiteral("QFrame#library-cards-selection-bar { background: rgba(20,184,166,0.12); border-radius: 12px; }"));
    auto* barRow = new QHBoxLayout(_bar);
    barRow->setContentsMargins(14, 8, 8, 8);
    _barCount = new QLabel(_bar);
    _barCount->setObjectName(QStringLiteral("library-cards-selection-count"));
    barRow->addWidget(_barCount, 1);
    _barGenerate = new QPushButton(tabText(t.generate), _bar);
    _barGenerate->setObjectName(QStringLiteral("library-cards-bar-generate"));
    print_labels_style::styleFilledButton(_barGenerate);
    connect(_barGenerate, &QPushButton::clicked, this, [this] { if (_page) _page->openGenerateDialog(); });
    barRow->addWidget(_barGenerate);
    column->addWidget(_bar);

    _count = print_labels_style::mutedLabel(QString(), panel);
    _count->setObjectName(QStringLiteral("library-cards-count"));
    column->addWidget(_count);

    auto* templateRow = new QHBoxLayout;
    templateRow->setSpacing(12);
    AppSelectFieldOptions options;
    options.label = tabText(t.cardTemplate);
    options.labelAbove = true;
    _template = new AppSelectField<std::string>(options, {}, std::nullopt,
                                                [this](std::optional<std::string> id) {
                                                    if (id && _page) _page->selectTemplate(*id);
                                                },
                                                panel);
    _template->setObjectName(QStringLiteral("library-cards-template"));
    templateRow->addWidget(_template, 1, Qt::AlignBottom);
    _generate = new QPushButton(panel);
    _generate->setObjectName(QStringLiteral("library-cards-generate"));
    _generate->setMinimumHeight(48);
    print_labels_style::styleFilledButton(_generate);
    connect(_generate, &QPushButton::clicked, this, [this] { if (_page) _page->openGenerateDialog(); });
    templateRow->addWidget(_generate, 0, Qt::AlignBottom);
    column->addLayout(templateRow);

    auto* chips = new QHBoxLayout;
    _selectedChip = chip(panel, QStringLiteral("library-cards-selected-chip"));
    _totalChip = chip(panel, QStringLiteral("library-cards-total-chip"));
    chips->addWidget(_selectedChip);
    chips->addWidget(_totalChip);
    chips->addStretch(1);
    column->addLayout(chips);
    column->addStretch(1);
    _columns->addWidget(panel, 7);

    _preview = new LibraryCardsPreviewPanel(page, this);
    _columns->addWidget(_preview, 4);
}

QPushButton* LibraryCardsGenerateTab::deleteButton(int row) const {
    return qobject_cast<QPushButton*>(_table->cellWidget(row, 5));
}

void LibraryCardsGenerateTab::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    _columns->setDirection(event->size().width() >= 980 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void LibraryCardsGenerateTab::render() {
    if (!_page) return;
    const auto& t = libraryCardPageTexts(_page->language());
    const bool busy = _page->isBusy();
    const bool canGenerate = _page->allowed("library_cards.generate");
    _loadingNotice->setVisible(_page->isLoading());
    renderTable();

    const auto selected = _page->selectedLists();
    const std::size_t ticked = _page->selectedListIds().size();
    const bool hasTemplate = _page->selectedTemplate() != nullptr;
    _bar->setVisible(!_page->isLoading() && ticked > 0);
    _barCount->setText(tabText(t.selectedLists) + QStringLiteral(": <b>%1</b>").arg(ticked));
    _barGenerate->setEnabled(!busy && hasTemplate);
    _barGenerate->setVisible(canGenerate);
    _count->setText(QString::number(_rows.size()) + QStringLiteral(" ") + tabText(t.listsFound));

    std::vector<AppSelectItem<std::string>> items;
    for (const auto& card : _page->templates()) items.push_back({card.id, QString::fromStdString(card.name)});
    _template->setItems(std::move(items));
    const auto* chosen = _page->selectedTemplate();
    _template->setValue(chosen ? std::optional<std::string>(chosen->id) : std::nullopt);
    _generate->setText(busy ? QStringLiteral("…  ") + tabText(t.generate) : QStringLiteral("✦  ") + tabText(t.generate));
    _generate->setEnabled(!busy && ticked > 0 && hasTemplate);
    _generate->setVisible(canGenerate);
    _selectedChip->setText(tabText(t.selectedLists) + QStringLiteral(": ") + QString::number(selected.size()));
    _totalChip->setText(tabText(t.totalMembers) + QStringLiteral(": ") +
                        QString::number(library_cards::totalCardListMembers(selected)));
    _preview->render();
}

void LibraryCardsGenerateTab::renderTable() {
    const auto& t = libraryCardPageTexts(_page->language());
    std::vector<Json> rows = _page->filteredLists();
    const bool loading = _page->isLoading();
    // Redraws that change nothing in the table (the preview, the template) keep its rows.
    std::string shape = Json(rows).dump();
    for (const auto& id : _page->selectedListIds()) shape += "|" + id;
    shape += std::string(loading ? "L" : "-") + (_page->isBusy() ? "B" : "-") + _page->sort().column +
             (_page->sort().ascending ? "A" : "D") + std::to_string(static_cast<int>(_page->language()));
    if (shape == _tableShape) return;
    _tableShape = std::move(shape);
    _rows = std::move(rows);
    _empty->setVisible(!loading && _rows.empty());
    _table->setVisible(!loading && !_rows.empty());
    const auto& sort = _page->sort();
    const std::string_view headers[] = {{}, t.columnListName, t.totalMembers, t.columnCreatedBy, t.columnLastModified, t.columnActions};
    QStringList labels;
    for (int c = 0; c < 6; ++c) {
        QString text = tabText(headers[c]);
        if (*kColumnKeys[c] && sort.column == kColumnKeys[c]) text += sort.ascending ? QStringLiteral("  ▲") : QStringLiteral("  ▼");
        labels << text;
    }
    _table->setHorizontalHeaderLabels(labels);
    _table->clearContents();
    _table->setRowCount(static_cast<int>(_rows.size()));
    const auto& ids = _page->selectedListIds();
    const bool busy = _page->isBusy();
    const bool canDelete = _page->allowed("library_cards.create") || _page->allowed("library_cards.update");
    const std::string zone = _page->timezone();
    QColor selectedFill = QColor::fromRgb(print_labels_style::kAccent);
    selectedFill.setAlphaF(0.10);
    for (int r = 0; r < static_cast<int>(_rows.size()); ++r) {
        const Json& row = _rows[r];
        const std::string id = recordText(row, "id");
        const bool on = std::find(ids.begin(), ids.end(), id) != ids.end();
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled);
        tick->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        tick->setData(Qt::AccessibleTextRole, QString::fromStdString(recordText(row, "name")));
        _table->setItem(r, 0, tick);
        const auto cell = [&](const std::string& text) { return new QTableWidgetItem(QString::fromStdString(text)); };
        const std::string name = recordText(row, "name");
        auto* nameItem = cell(name.empty() ? "-" : name);
        QFont bold = nameItem->font();
        bold.setBold(true);
        nameItem->setFont(bold);
        _table->setItem(r, 1, nameItem);
        const std::string count = recordText(row, "members_count");
        _table->setItem(r, 2, cell(count.empty() ? "0" : count));
        const std::string creator = recordText(row, "created_by_name");
        _table->setItem(r, 3, cell(creator.empty() ? "-" : creator));
        _table->setItem(r, 4, cell(library_cards::cardListDate(row.value("updated_at", Json()), zone)));
        if (on) {
            for (int c = 0; c <= 4; ++c) _table->item(r, c)->setBackground(selectedFill);
        }
        auto* remove = new QPushButton(QStringLiteral("🗑"), _table);
        remove->setObjectName(QStringLiteral("library-cards-delete-%1").arg(r));
        remove->setToolTip(tabText(t.deleteAction));
        remove->setAccessibleName(tabText(t.deleteAction));
        remove->setFlat(true);
        remove->setStyleSheet(QStringLiteral("QPushButton { color: #EF4444; font-size: 18px; border: none; }"));
        remove->setEnabled(!busy);
        remove->setVisible(canDelete);
        connect(remove, &QPushButton::clicked, this, [this, row] { if (_page) _page->deleteMemberList(row); });
        _table->setCellWidget(r, 5, remove);
    }
    _table->setFixedHeight(std::min(172, 50 * static_cast<int>(_rows.size())) + 42 + 4);
}

}  // namespace shelvora

#include "moc_library_cards_generate_tab.cpp"
