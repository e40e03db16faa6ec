#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <exception>
#include <string>
#include <string_view>

#include "core/localization/member_catalogue_texts.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/workspace_section_tabs.h"
#include "core/widgets/table_action_menu.h"
#include "core/widgets/localization_scope.h"

class QBoxLayout;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

#include <functional>
#include <memory>
#include <vector>

namespace shelvora {

class AppConfig;
class LibraryService;
class MemberTypeService;
class MembershipPlanService;

// Where the member types and plans pages get their services; an unset one comes from the
// application's backend (none when the application has no backend).
struct MemberCatalogueServices {
    std::function<std::shared_ptr<LibraryService>()> library;
    std::function<std::shared_ptr<MemberTypeService>()> memberTypes;
    std::function<std::shared_ptr<MembershipPlanService>()> membershipPlans;

    MemberCatalogueServices withDefaults(AppConfig& config) const;
};

// The member catalogue texts of the interface language.
inline const MemberCatalogueTexts& catalogueTexts() {
    return memberCatalogueTexts(LocalizationScope::current().language());
}
inline QString catalogueText(std::string_view MemberCatalogueTexts::*text) {
    return LocalizationScope::text(catalogueTexts().*text);
}

// A failure's own text without its first "Exception: ", trimmed; the fallback when it is empty or
// names the database layer.
QString cleanCatalogueError(const std::exception_ptr& failure, std::string_view fallback);

// The page's message line: red for an error, teal otherwise; hidden when empty.
void showCatalogueMessage(QLabel* label, const QString& success, const QString& error);

// The filter card's status select: "All statuses" ("all"), "Active" and "Inactive".
AppSelectField<std::string>* makeCatalogueStatusFilter(QWidget* parent);

// A list entry's name (at most two lines) and, when not empty, its code in teal under it.
QWidget* makeCatalogueIdentity(const QString& name, const QString& code);

// A plain table cell whose text starts on the reading side, whatever its own script; with
// `maxLines` it wraps and is cut after that many lines.
QWidget* makeCatalogueText(const QString& text, int maxLines = 1);

// Loads the picture at `url` off the UI thread into `target`, scaled to cover a square of `size`
// (cut to a circle when `round`), and keeps it in `cache` by address; `target` keeps what it shows
// when there is no picture or it cannot be read. `owner` holds the cache.
void loadCataloguePhoto(QWidget* owner, QLabel* target, const QString& url, int size, bool round,
                        QHash<QString, QPixmap>* cache);

// One row of a page's list: a widget per column, and the card that stands for it on narrow
// widths (none when the list has no cards). Both are taken over by the table.
struct CatalogueTableRow {
    std::vector<QWidget*> cells;
    QWidget* card = nullptr;
};

// The shared small table of the request and catalogue pages: the columns, the smallest width
// before it scrolls sideways, the row height and the width under which the cards replace it.
struct CatalogueTableShape {
    std::vector<SmallDataColumn> columns;
    std::optional<double> minTableWidth;
    double rowHeight = 88;
    double compactBreakpoint = 640;
    // Each row's own height; given, the whole table is laid out (the page scrolls it).
    std::vector<std::optional<double>> rowHeights;
};

// The table with one row per entry (and its cards, when every row has one), or `emptyText` when
// there are none. Its body scrolls beyond 560.
SmallDataTable* makeCatalogueTable(const CatalogueTableShape& shape, std::vector<CatalogueTableRow> rows,
                                   const QString& emptyText, QWidget* parent);
// The widget shown in a table cell, wherever the table keeps that column; null when none.
QWidget* catalogueTableCell(const SmallDataTable* table, int row, int column);

// A rounded pill in a table cell or card: teal for what is in force or done, amber for what waits
// or is off, slate otherwise.
enum class CataloguePillTone { Teal, Amber, Slate };
QWidget* makeCataloguePill(const QString& text, CataloguePillTone tone);

// The "Active" (teal) or "Inactive" (amber) pill of a list row or card.
QWidget* makeCatalogueStatusPill(bool active);

// The editors' header: the title, an optional control beside it (`extraWidth` wide) and a close
// cross, which rejects the dialog. Under 640 of width the control lies under the title, full width.
QPushButton* addCatalogueDialogHeader(QDialog* dialog, QBoxLayout* column, const QString& title, QWidget* extra,
                                      int extraWidth);

// A choice chip of the editors (a library of a plan, a field's "Required" or "Unique"): a
// rounded, checkable pill, filled teal with a check mark while selected, dimmed when it cannot
// change and is off.
QPushButton* makeCatalogueChip(const QString& label, bool selected, QWidget* parent = nullptr);

// A switch of the plan editor: a tile as wide as its column, its caption on the reading side,
// with a check mark and a teal highlight while on.
QPushButton* makeCatalogueTile(const QString& label, bool on, QWidget* parent = nullptr);

// The editors' tabs: the shared strip of section chips (it scrolls sideways, also by dragging)
// over the open tab's content, which scrolls on its own.
class CatalogueEditorTabs : public QWidget {
public:
    explicit CatalogueEditorTabs(const QString& semanticLabel, QWidget* parent = nullptr);

    void addTab(QWidget* page, const QString& label);
    void setCurrentIndex(int index);
    int currentIndex() const;
    int count() const;
    WorkspaceSectionTabs* strip() const { return _strip; }

private:
    WorkspaceSectionTabs* _strip = nullptr;
    QStackedWidget* _pages = nullptr;
    std::vector<AppSelectItem<QString>> _items;
};

// A row's or card's actions button (the shared table action menu), centred in its cell.
QWidget* makeCatalogueActionMenu(TableActionItems items, const QString& rowTitle);

}  // namespace shelvora
