#include "table_gallery_scenes.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <memory>

#include <nlohmann/json.hpp>

#include "core/services/interfaces/audit_log_service.h"
#include "core/widgets/contextual_bulk_action_overlay.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/destructive_batch_action_button.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/sticky_data_table_viewport.h"
#include "core/widgets/table_action_menu.h"
#include "core/widgets/table_icons.h"
#include "features/audit/presentation/audit_history_dialog.h"

namespace shelvora::gallery {

namespace {

struct PageTexts {
    QString columns[5];
    QString titles[8];
    QString edit, history, remove, selected, deleteSelected, builtIn;
    QString auditTitle;
};

PageTexts pageTexts(const std::string& language) {
    if (language == "ar") {
        return {{"", "العنوان", "المؤلف", "رقم الإيداع", "الحالة"},
                {"مقدمة ابن خلدون", "ألف ليلة وليلة", "كليلة ودمنة", "الأيام", "رجال في الشمس", "موسم الهجرة إلى الشمال", "الخبز الحافي", "عائد إلى حيفا"},
                "تعديل", "عرض السجل", "حذف", "3 عناصر محددة", "حذف العناصر المحددة", "لا يمكن حذف النسخ المعارة.",
                "سجل التدقيق: المكتبة الرئيسية"};
    }
    if (language == "bn") {
        return {{"", "শিরোনাম", "লেখক", "অ্যাক্সেশন নং", "অবস্থা"},
                {"গীতাঞ্জলি", "পথের পাঁচালী", "দেবদাস", "চোখের বালি", "আরণ্যক", "লালসালু", "হাজার বছর ধরে", "পদ্মা নদীর মাঝি"},
                "সম্পাদনা", "ইতিহাস দেখুন", "মুছুন", "৩টি নির্বাচিত", "নির্বাচিতগুলো মুছুন", "ধার দেওয়া কপি মোছা যায় না।",
                "নিরীক্ষা ইতিহাস: প্রধান গ্রন্থাগার"};
    }
    return {{"", "Title", "Author", "Accession", "Status"},
            {"The Muqaddimah", "One Thousand and One Nights", "Kalila and Dimna", "The Days", "Men in the Sun",
             "Season of Migration to the North", "For Bread Alone", "Returning to Haifa"},
            "Edit", "View history", "Delete", "3 selected", "Delete selected items", "Copies on loan cannot be deleted.",
            "Audit History: Main Library"};
}

TableActionItems galleryRowItems(const PageTexts& texts, int row) {
    const QColor ink(0x47, 0x55, 0x69);
    return {TableActionItem{texts.edit, QIcon(TableIcons::badge(18, ink)), [] {}},
            TableActionItem{texts.history, QIcon(TableIcons::history(18, ink)), [] {}},
            TableActionItem{texts.remove, QIcon(TableIcons::deleteBin(18, ink)), [] {}, true, row % 3 != 1, texts.builtIn}};
}

// An audit trail kept in memory for the gallery.
class GalleryAuditService : public AuditLogService {
public:
    std::vector<AuditLogEntry> getAuditLogs(const std::string&, const std::string&, const std::optional<std::string>&) override {
        std::vector<AuditLogEntry> entries;
        AuditLogEntry update;
        update.id = "2";
        update.event = "UPDATE";
        update.createdAt = "2026-03-11T09:30:00Z";
        update.actor = AuditActor{.userId = "7", .name = "Rahim Uddin", .email = "rahim@example.org", .role = "librarian"};
        update.oldValues = nlohmann::ordered_json::parse(R"({"name":"Central Library","opening_hours":{"sat":"9-5"},"is_main":false,
            "search_index":"central"})");
        update.newValues = nlohmann::ordered_json::parse(R"({"name":"Main Library","opening_hours":{"sat":"9-6","sun":"10-2"},
            "is_main":true,"search_index":"main"})");
        AuditLogEntry create;
        create.id = "1";
        create.event = "CREATE";
        create.createdAt = "2026-01-02T08:00:00Z";
        create.newValues = nlohmann::ordered_json::parse(R"({"name":"Central Library","phone":"+880 2 5555 0101"})");
        entries.push_back(update);
        entries.push_back(create);
        return entries;
    }
    void deleteAuditLog(const std::string&) override {}
};

}  // namespace

QWidget* sampleListPage(const std::string& language) {
    const PageTexts texts = pageTexts(language);
    auto* model = new QStandardItemModel(8, 6);
    for (int c = 0; c < 5; ++c) model->setHeaderData(c, Qt::Horizontal, texts.columns[c]);
    model->setHeaderData(5, Qt::Horizontal, QString());
    for (int r = 0; r < 8; ++r) {
        auto* box = new QStandardItem;
        box->setCheckable(true);
        box->setCheckState(r < 3 ? Qt::Checked : Qt::Unchecked);
        model->setItem(r, 0, box);
        model->setItem(r, 1, new QStandardItem(texts.titles[r]));
        model->setItem(r, 2, new QStandardItem(QStringLiteral("Author %1").arg(r + 1)));
        model->setItem(r, 3, new QStandardItem(QStringLiteral("ACC-%1").arg(1040 + r, 5, 10, QLatin1Char('0'))));
        model->setItem(r, 4, new QStandardItem(r % 3 == 1 ? QStringLiteral("On loan") : QStringLiteral("Available")));
        model->item(r, 3)->setTextAlignment(Qt::AlignCenter);
        model->item(r, 4)->setTextAlignment(Qt::AlignCenter);
    }

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("galleryListPage"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);
    auto* sticky = new StickyDataTableViewport(
        model, {.minTableWidth = 1000, .columnWidths = {56, 320, 220, 160, 140, 100}, .maxRowHeight = 64, .maxBodyHeight = 360,
                .showCheckboxColumn = true, .onSelectAll = [](bool) {}, .enableRowContextMenus = true,
                .rowActions = [texts](int row) -> std::optional<TableRowMenu> { return TableRowMenu{galleryRowItems(texts, row)}; }});
    model->setParent(sticky);
    sticky->setObjectName(QStringLiteral("galleryStickyTable"));
    for (int r = 0; r < 8; ++r) {
        auto* cell = new QWidget;
        auto* cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->addWidget(new TableActionMenu(galleryRowItems(texts, r)), 0, Qt::AlignCenter);
        sticky->view()->setIndexWidget(model->index(r, 5), cell);
    }
    column->addWidget(sticky);
    column->addWidget(new DataPagination({.page = 2, .lastPage = 12, .perPage = 25, .total = 287}, {}));
    column->addStretch(1);

    auto* toolbar = new QWidget;
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(18, 12, 18, 12);
    auto* count = new QLabel(texts.selected);
    count->setStyleSheet(QStringLiteral("font-weight: 800;"));
    bar->addWidget(count);
    bar->addStretch(1);
    bar->addWidget(new DestructiveBatchActionButton(texts.deleteSelected, [] {}));
    auto* overlay = new ContextualBulkActionOverlay(toolbar, content);
    overlay->setVisibleBar(true);
    (new QVBoxLayout(page))->addWidget(overlay);
    page->layout()->setContentsMargins(0, 0, 0, 0);
    return page;
}

void openFirstRowMenu(QWidget* page) {
    auto* sticky = page->findChild<StickyDataTableViewport*>(QStringLiteral("galleryStickyTable"));
    if (!sticky) return;
    auto* menu = TableActionMenu::fromWidget(sticky->view()->indexWidget(sticky->view()->model()->index(1, 5)));
    if (menu) menu->click();
}

QDialog* sampleAuditDialog(QWidget* parent, const std::string& language) {
    AuditHistoryContext context{.service = std::make_shared<GalleryAuditService>(), .mayDeleteEntries = true};
    auto* dialog = new AuditHistoryDialog({.tenantId = "local-organization", .entityType = "library", .entityId = "lib-1",
                                           .title = pageTexts(language).auditTitle, .allowDelete = true},
                                          context, parent);
    return dialog;
}

}  // namespace shelvora::gallery
