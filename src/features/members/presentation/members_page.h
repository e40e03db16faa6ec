#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Members page (features/members): the Qt-free rules sit in domain: the field vocabulary (labels
// through the member_page_texts catalogue, icons, display values, dates), the table columns and
// saved column order, the list query, the selection (ids, or all filtered less exclusions) with
// the paging that gathers a whole selection, the promotion rules (levels, sessions, sections, and
// the check that only selected members of the source group move), the batch result order and the
// export table. data/member_photo_zip validates photo archives (archive size, entry count and
// unpacked size capped before anything is read) and applies them. The spreadsheet writers the
// export uses (CSV with formula-start guard, XML Spreadsheet 2003, XLSX, ODS; text cells only) are
// shared in core/utils/spreadsheet_writers.h over the in-memory zip writer
// core/utils/zip_memory_writer.h. presentation holds MembersPage (every call through
// runInBackground, list loads numbered so only the newest is shown) and its batch dialogs.

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/models/member.h"
#include "core/models/organization_settings.h"
#include "core/widgets/async_task.h"
#include "core/widgets/list_page_parts.h"
#include "core/widgets/table_row_context_menu.h"
#include "core/widgets/typed_confirmation_dialog.h"
#include "features/members/domain/member_list_query.h"
#include "features/members/domain/member_row_actions.h"
#include "features/members/domain/member_selection.h"
#include "features/members/presentation/member_import_launch.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace shelvora {

class AppConfig;
class CollectionViewToggle;
class DataPagination;
class LibraryCardService;
class LibraryService;
class MemberService;
class MembersTableModel;
class MemberGridTile;
class MemberListCard;
struct MemberFormServices;

// Where the members page reaches its services and the file dialogs; every unset entry falls
// back to the application's (the backend manager, the platform dialogs).
struct MembersPageServices {
    std::function<std::shared_ptr<MemberService>()> members;
    std::function<std::shared_ptr<LibraryService>()> library;
    std::function<std::shared_ptr<LibraryCardService>()> libraryCards;
    // The chosen export extension, or none when cancelled.
    std::function<std::optional<std::string>()> chooseExportFormat;
    // The chosen file for the suggested name, or none when cancelled.
    std::function<std::optional<std::string>(const std::string& suggestedName, const std::string& extension)>
        chooseExportPath;
    // The photo archive for a batch image update, or none; unset: the platform's file dialog.
    std::function<std::optional<std::string>()> choosePhotoZip;
    // Adjusts what the member form reaches (tests give it a fake camera and picture store).
    std::function<void(MemberFormServices&)> memberForm;
    // The row actions' questions; unset: the dialogs.
    std::function<bool(QWidget*, const TypedConfirmationTexts&)> confirmDelete;
    std::function<std::optional<MemberRenewalAnswer>(QWidget*, const MemberRenewalOffer&)> confirmRenewal;
    std::function<bool(QWidget*, const QString& memberName)> confirmPasswordReset;
    // The name and description of a new card list, or none when cancelled; unset: the dialog.
    std::function<std::optional<std::pair<QString, QString>>(QWidget*, long long count, const QString& name)>
        askCardList;
    // A card list was made from the selection (its id and the notice saying so); set when the page
    // was opened from Library Cards, which takes the librarian back there. Unset: the page stays.
    std::function<void(const std::string& listId, const QString& notice)> cardListCreated;
    // The member import dialog; unset: MemberImportDialog. "Import Members" needs
    // "members.create".
    MemberImportDialogOpener importDialog;
    // Opens the member types or membership plans page (the member form's setup-missing panel);
    // unset: the panel offers no button.
    std::function<void()> openMemberTypes;
    std::function<void()> openMembershipPlans;
};

// The workspace for member records: search and filters, the members of one page as a table (a
// list on narrow windows), paging, a selection that spans pages, and the batch actions over it.
// Every service call runs on a worker; only the newest load of the list is shown.
class MembersPage : public QWidget {
    Q_OBJECT
public:
    MembersPage(AppConfig& config, std::function<void()> onClose, MembersPageServices services = {},
                QWidget* parent = nullptr);
    ~MembersPage() override;

    // Actions of the page's controls (public for the batch dialogs and tests).
    void runSearch();
    void clearSearch();
    void refresh();
    void goToPage(int page);
    void setPageSize(int size);
    void sortByColumn(int index);
    void toggleMember(const std::string& memberId);
    void togglePage();
    void selectAllFiltered();
    void clearSelection();
    void exportSelection();
    void openBatchEdit();
    void openBatchDelete();
    // A library card list of exactly the selected members.
    void openCreateCardList();
    // The member import dialog over the page's lists; imported members join the page, which
    // then reloads.
    void openImport();
    bool importOffered() const;
    void toggleFilterPanel();
    // The member form: adds members (none given) or edits one.
    void openForm(const std::optional<Member>& member = std::nullopt);
    // The actions of one member row; each changes only that row and the banner.
    void deleteMember(const Member& member);
    void renewMember(const Member& member);
    // The member's overview (Member 360), above the page.
    void openMember360(const Member& member);
    // After the next load, reads this member and opens its form (`edit`, with "members.update")
    // or its overview, unless the mode, organization, library or user changed meanwhile.
    void reviewMember(const std::string& memberId, bool edit);
    // Smart lists: "all", "active", "expired", "expiring_soon", "missing_photo", "missing_phone",
    // "recently_added".
    void chooseSmartList(const std::string& key);
    void toggleSmartListPanel();
    void changeMemberStatus(const Member& member);
    void resetMemberPassword(const Member& member);
    // The actions of one member, as the table row, the list card and the grid tile offer them.
    TableActionItems rowActions(const Member& member);
    std::optional<TableRowMenu> rowMenu(int row);
    // The table's column order (unknown keys dropped, missing ones appended) and the view mode,
    // applied at once and stored for the user.
    void saveColumnOrder(const std::vector<std::string>& keys);
    void saveViewMode(const std::string& mode);

    // What the page shows now.
    const std::vector<Member>& members() const;
    const MemberSelection& selection() const { return _selection; }
    const MemberListQueryState& query() const { return _query; }
    const std::vector<std::string>& columnOrder() const { return _columnOrder; }
    const std::string& viewMode() const { return _viewMode; }
    long long total() const { return _load.total; }
    bool isReloading() const { return _reloading; }
    bool isExporting() const { return _load.exporting; }
    bool showsList() const;
    QString bannerText() const;
    bool bannerIsError() const { return _bannerIsError; }
    bool isBusy(const std::string& memberId) const { return _busyMemberIds.count(memberId) > 0; }
    QPushButton* addButton() const { return _addButton; }
    QPushButton* importButton() const { return _importButton; }
    QPushButton* filtersButton() const { return _controls.filtersButton; }
    QWidget* filterPanel() const { return _controls.filterPanel; }
    QWidget* headerCard() const { return _headerCard; }
    QPushButton* smartListButton() const { return _smartListButton; }
    QWidget* smartListBar() const { return _smartBar; }
    QPushButton* smartListChip(const std::string& key) const;

    QLineEdit* searchBox() const { return _controls.searchBox; }
    QComboBox* searchFieldBox() const { return _searchField; }
    QComboBox* searchMatchBox() const { return _searchMatch; }
    QTableView* table() const { return _table; }
    QListWidget* list() const { return _list; }
    QListWidget* grid() const { return _grid; }
    // The card or tile of a row of the compact list or the grid, once that view has been shown.
    MemberListCard* listCard(int row) const;
    MemberGridTile* gridTile(int row) const;
    DataPagination* pager() const { return _controls.pagination; }

signals:
    // A load finished (true) or failed (false); for tests and the exact review.
    void loadFinished(bool success);
    void exportFinished(bool success);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct LoadAnswer;

    void buildLayout();
    void retranslate();
    void load(bool showLoading);
    void applyLoad(LoadAnswer answer, bool lookups);
    void showError(const QString& text);
    void showStatus(const QString& text);
    void fillFilterChoices();
    // A member answered by a save or a row action replaces its row, or joins the page.
    void putMember(const Member& member);
    void fillSearchFields();
    void filterChanged();
    void renderMembers();
    void renderSelection();
    // The status pills of the table and the compact list show who is being worked on.
    void renderBusy();
    // The cards of the compact list or the tiles of the grid, made when that view is shown.
    void fillCards(QListWidget* view);
    void sizeGridTiles();
    void updateLayoutMode();
    void columnMoved();
    void renderSmartList();
    void renderFilterButtons();
    // The wide and narrow arrangements of the header, the search card and the filter panel.
    void arrangeHeader(int width);
    void arrangeSearchCard(int width);
    void arrangeFilterPanel(int width);
    void startReview();
    // Mode, organization and active library; a change starts the page afresh.
    std::string contextKey() const;
    void contextChanged();
    std::vector<MemberTypeField> fieldColumns() const;
    std::shared_ptr<MemberService> memberService() const;
    std::shared_ptr<LibraryService> libraryService() const;
    // The organization of the current mode; called on a worker.
    static std::string resolveTenant(LibraryService& library, const AppConfig& config);

    AppConfig& _config;
    std::function<void()> _onClose;
    MembersPageServices _services;
    RequestSequence _loadSequence;

    MemberListQueryState _query;
    MemberSelection _selection;
    std::vector<MemberType> _memberTypes;
    std::vector<MembershipPlan> _membershipPlans;
    std::vector<Library> _libraries;
    std::optional<OrganizationSettings> _organizationSettings;
    MemberIdSettingsPreview _memberIdSettingsPreview;
    MemberEmailSettingsPreview _memberEmailSettingsPreview;
    std::set<std::string> _busyMemberIds;
    std::string _lookupTenantId;
    std::string _contextKey;
    std::vector<std::string> _columnOrder;
    std::string _viewMode = "table";
    ListPageLoad _load{.loading = true};
    ListPageControls _controls;
    long long _overallTotal = 0;
    bool _reloading = false;
    bool _fillingChoices = false;

    QFrame* _headerCard = nullptr;
    QGridLayout* _headerGrid = nullptr;
    QWidget* _titleBlock = nullptr;
    QLabel* _iconTile = nullptr;
    QPushButton* _importButton = nullptr;
    QPushButton* _addButton = nullptr;
    QWidget* _searchCard = nullptr;
    QWidget* _searchGroup = nullptr;
    QComboBox* _searchField = nullptr;
    QComboBox* _searchMatch = nullptr;
    QComboBox* _statusFilter = nullptr;
    QComboBox* _typeFilter = nullptr;
    QComboBox* _planFilter = nullptr;
    QComboBox* _libraryFilter = nullptr;
    QLabel* _banner = nullptr;
    QCheckBox* _pageTick = nullptr;
    QStackedWidget* _views = nullptr;
    QTableView* _table = nullptr;
    QListWidget* _list = nullptr;
    QListWidget* _grid = nullptr;
    // Views whose cards no longer match the page's members.
    std::set<QListWidget*> _staleCards;
    CollectionViewToggle* _viewToggle = nullptr;
    MembersTableModel* _model = nullptr;
    QLabel* _empty = nullptr;
    QWidget* _batchBar = nullptr;
    QLabel* _batchCount = nullptr;
    QPushButton* _selectAllButton = nullptr;
    QPushButton* _clearSelectionButton = nullptr;
    QPushButton* _batchEditButton = nullptr;
    QPushButton* _deleteButton = nullptr;
    QPushButton* _cardListButton = nullptr;
    QPushButton* _smartListButton = nullptr;
    QWidget* _smartBar = nullptr;
    QLabel* _smartHeading = nullptr;
    std::vector<std::pair<std::string, QPushButton*>> _smartChips;
    QPushButton* _smartClear = nullptr;
    QPushButton* _smartDone = nullptr;
    class MemberCellDelegate* _matchDelegate = nullptr;
    std::optional<std::pair<std::string, bool>> _pendingReview;  // member id, edit
    QString _bannerText;
    bool _bannerIsError = false;
};

}  // namespace shelvora
