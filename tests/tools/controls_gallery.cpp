// A window showing the shared controls, for looking at them in each theme and language.
//   controls_gallery [--theme light|dark] [--lang en|bn|ar] [--grab out.png]
//                    [--scene main|menu|dialog|help|table|tablemenu|audit]
// With --grab it renders the window (and for "menu" its open select menu, for "dialog" the typed
// confirmation, for "help" the help dialog) to a PNG and exits; without it the window stays open.
// "table" is a sample list page (sticky table, batch bar, pager), "tablemenu" the same page with a
// row's actions open, "audit" the audit history dialog of a sample record.
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/services/fake_user_preference_backend.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_autocomplete_field.h"
#include "core/widgets/app_notification_message.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/collection_view_toggle.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/copy_icon_button.h"
#include "core/widgets/header_preference_controls.h"
#include "core/widgets/heart_indicator.h"
#include "core/widgets/hover_image_preview.h"
#include "core/widgets/info_help_button.h"
#include "core/widgets/library_selection_menu_item.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/required_field_label.h"
#include "core/widgets/section_refresh.h"
#include "core/widgets/session_role_icon.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/typed_confirmation_dialog.h"
#include "core/widgets/workspace_section_tabs.h"
#include "support/app_config_fakes.h"
#include "support/test_environment.h"
#include "table_gallery_scenes.h"

using namespace shelvora;

namespace {

// Sample page texts in the gallery's language (the controls bring their own texts).
struct Samples {
    QString saved, failed, warning, info, retry, shelf, chooseShelf, search, location, plan, sections[3], refresh,
        heading, library, helpTitle, helpMessage, deleteTitle, deleteMessage, member, remove, cancel;
};

Samples samples(const std::string& language) {
    if (language == "ar") {
        return {"تم حفظ العضو بنجاح.", "تعذر تصدير القائمة. يرجى المحاولة مرة أخرى.", "النسخة محجوزة لعضو آخر.",
                "امسح الرمز الشريطي للنسخة.", "إعادة المحاولة", "الرف", "اختر رفاً", "ابحث عن رف", "رمز الموقع",
                "خطة العضوية", {"الاستعارة", "الإعارة", "الرسوم"}, "تحديث", "غرفة القراءة", "المكتبة المركزية للجامعة",
                "وضع المعاينة", "تعرض المعاينة الملصقات كما ستطبع على الورق.", "حذف العضو",
                "سيتم حذف العضو وسجله. اكتب اسم العضو للتأكيد.", "رحيم الدين", "حذف", "إلغاء"};
    }
    if (language == "bn") {
        return {"সদস্য সংরক্ষিত হয়েছে।", "তালিকা রপ্তানি করা যায়নি। আবার চেষ্টা করুন।", "কপিটি অন্য সদস্যের জন্য সংরক্ষিত।",
                "কপির বারকোড স্ক্যান করুন।", "আবার চেষ্টা", "তাক", "একটি তাক বেছে নিন", "তাক খুঁজুন", "অবস্থানের কোড",
                "সদস্যপদ পরিকল্পনা", {"ধার নেওয়া", "ধার দেওয়া", "ফি"}, "রিফ্রেশ", "পাঠকক্ষ", "কেন্দ্রীয় বিশ্ববিদ্যালয় গ্রন্থাগার",
                "প্রিভিউ মোড", "প্রিভিউ লেবেলগুলো কাগজে যেমন ছাপা হবে তেমন দেখায়।", "সদস্য মুছুন",
                "সদস্য ও তাঁর রেকর্ড মুছে যাবে। নিশ্চিত করতে সদস্যের নাম লিখুন।", "রহিম উদ্দিন", "মুছুন", "বাতিল"};
    }
    return {"Member saved successfully.", "Unable to export the list. Please try again.", "This copy is reserved for another member.",
            "Scan the copy's barcode.", "Retry", "Shelf", "Choose a shelf", "Search shelves", "Location code", "Membership plan",
            {"Borrowing", "Lending", "Fees"}, "Refresh", "Reading room", "Central University Library", "Preview mode",
            "The preview shows the labels as they will print on the sheet.", "Delete member",
            "The member and their record will be deleted. Type the member's name to confirm.", "Rahim Uddin", "Delete", "Cancel"};
}

QPixmap cover() {
    QPixmap pixmap(120, 180);
    pixmap.fill(QColor(0x0F, 0x76, 0x6E));
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    painter.setFont(AppTheme::textFont(18, QFont::Bold));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Cover"));
    return pixmap;
}

// The scenes of the list controls: the sample page alone, with a row menu, or the audit dialog.
int runTableScene(QApplication& app, const QString& scene, const std::string& language, const QString& out) {
    QWidget* page = gallery::sampleListPage(language);
    page->setWindowTitle(QStringLiteral("List controls"));
    page->resize(1180, 720);
    page->show();
    QApplication::processEvents();
    QDialog* dialog = nullptr;
    if (scene == QLatin1String("audit")) {
        dialog = gallery::sampleAuditDialog(page, language);
        dialog->resize(760, 680);
        dialog->show();
    }
    if (scene == QLatin1String("tablemenu")) QTimer::singleShot(150, [page] { gallery::openFirstRowMenu(page); });
    if (out.isEmpty()) return app.exec();
    QTimer::singleShot(700, [&] {
        QWidget* target = dialog ? static_cast<QWidget*>(dialog) : page;
        QPixmap shot = target->grab();
        if (scene == QLatin1String("tablemenu")) {
            // The popup is a window of its own: draw it onto the page where it stands.
            QPainter painter(&shot);
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top != page && top->isVisible() && top->windowFlags().testFlag(Qt::Popup)) {
                    painter.drawPixmap(page->mapFromGlobal(top->pos()), top->grab());
                }
            }
        }
        shot.save(out);
        app.quit();
    });
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"grab", "PNG to write", "file"},
                       {"scene", "main, menu, dialog or help", "scene", "main"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    const bool dark = parser.value("theme") == QLatin1String("dark");
    AppTheme::apply(app, dark ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);
    const Samples s = samples(language);

    testing::IsolatedDataFolder folder;
    testing::AppConfigFakes fakes;
    AppConfig config(fakes.dependencies());
    AppConfigNotifier notifier(config);
    testing::FakeUserPreferenceBackend preferences;

    QWidget window;
    window.setWindowTitle(QStringLiteral("Shared controls"));
    window.resize(1100, 760);
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->setHorizontalSpacing(28);
    grid->setVerticalSpacing(14);

    // Column one: banners and fields.
    auto* left = new QVBoxLayout;
    left->setSpacing(10);
    left->addWidget(new AppNotificationMessage({.message = s.saved, .type = AppNotificationType::success, .onClose = [] {}}));
    left->addWidget(new AppNotificationMessage({.message = s.failed, .type = AppNotificationType::error, .onClose = [] {},
                                                .actionLabel = s.retry, .onAction = [] {}, .persistent = true}));
    left->addWidget(new AppNotificationMessage({.message = s.warning, .type = AppNotificationType::warning, .onClose = [] {}}));
    left->addWidget(new AppNotificationMessage({.message = s.info, .type = AppNotificationType::info, .onClose = [] {}}));
    std::vector<AppSelectItem<QString>> shelves;
    for (int i = 1; i <= 12; ++i) {
        shelves.push_back({QStringLiteral("S-%1").arg(i), QStringLiteral("%1 %2").arg(s.shelf).arg(i),
                           i % 3 == 0 ? ControlIcons::icon(ControlIcons::bookmark(18, Qt::black)) : QIcon(), {}});
    }
    auto* shelf = new AppSelectField<QString>({.label = s.shelf, .required = true, .searchable = true, .searchHint = s.search},
                                              shelves, QStringLiteral("S-3"), [](std::optional<QString>) {});
    shelf->setObjectName(QStringLiteral("galleryShelf"));
    left->addWidget(shelf);
    left->addWidget(new AppSelectField<int>({.label = s.plan, .hint = s.chooseShelf, .required = true, .labelAbove = true},
                                            {{1, s.plan + QStringLiteral(" A")}}, std::nullopt, [](std::optional<int>) {}));
    auto* disabled = new AppSelectField<int>({.label = s.plan, .dense = true}, {{1, s.plan}}, 1, [](std::optional<int>) {});
    disabled->setEnabled(false);
    left->addWidget(disabled);
    left->addWidget(new AppAutocompleteField({.label = s.location, .loadErrorText = s.failed, .required = true},
                                             QStringLiteral("REF-07"), [](QString) {},
                                             [](const QString& q) { return QStringList{q}; }));
    left->addStretch(1);
    grid->addLayout(left, 0, 0);

    // Column two: header and page controls.
    auto* right = new QVBoxLayout;
    right->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->addWidget(new HeaderPreferenceControls(config, [&]() -> UserPreferenceBackend& { return preferences; }, &notifier));
    header->addSpacing(12);
    for (const char* role : {"admin", "librarian", "sub_librarian", "cataloguer"}) {
        header->addWidget(new SessionRoleIcon(std::string(role), 13));
        auto* name = new QLabel(QString::fromUtf8(role));
        header->addWidget(name);
    }
    header->addStretch(1);
    auto* heart = new HeartIndicator(11, QColor(0x14, 0xB8, 0xA6));
    header->addWidget(heart);
    right->addLayout(header);
    right->addWidget(new WorkspaceSectionTabs(s.heading,
                                              {{QStringLiteral("b"), s.sections[0]}, {QStringLiteral("l"), s.sections[1]},
                                               {QStringLiteral("f"), s.sections[2]}},
                                              QStringLiteral("l"), [](QString) {}));
    auto* row = new QHBoxLayout;
    row->addWidget(new CollectionViewToggle(QStringLiteral("table"), [](QString) {}));
    auto* caption = new QLabel(s.helpTitle);
    row->addWidget(caption);
    row->addWidget(new InfoHelpButton(s.helpTitle, s.helpMessage));
    row->addWidget(new CopyIconButton(QStringLiteral("ACC-0042"), {.tooltip = QStringLiteral("Copy"), .copiedTooltip = QStringLiteral("Copied")}));
    row->addStretch(1);
    right->addLayout(row);
    auto* heading = new QLabel(s.heading);
    AppTheme::setTextRole(heading, TextRole::TitleMedium);
    right->addWidget(new SectionRefreshLayout(heading, new SectionRefreshButton(s.refresh, [] {})));
    auto* libraries = new QFrame;
    auto* librariesLayout = new QVBoxLayout(libraries);
    auto* badge = new QLabel(QStringLiteral("C"));
    badge->setFixedSize(30, 30);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: #14B8A6; color: white; border-radius: 8px; font-weight: 800;"));
    librariesLayout->addWidget(new LibrarySelectionMenuItem(QStringLiteral("1"), s.library, true, badge));
    librariesLayout->addWidget(new LibrarySelectionMenuItem(
        QStringLiteral("2"), s.library + QStringLiteral(" ") + s.library + QStringLiteral(" ") + s.library + QStringLiteral(" ") + s.library, false));
    libraries->setFixedWidth(300);
    right->addWidget(libraries);
    right->addWidget(new HoverImagePreview(cover(), [] {
        auto* thumb = new QLabel;
        thumb->setPixmap(cover().scaled(40, 60));
        return thumb;
    }(), {.previewWidth = 240, .previewHeight = 360}));
    right->addStretch(1);
    grid->addLayout(right, 0, 1);

    window.show();
    showAppNotification(&window, s.saved, AppNotificationType::success);

    const QString scene = parser.value("scene");
    if (scene == QLatin1String("table") || scene == QLatin1String("tablemenu") || scene == QLatin1String("audit")) {
        return runTableScene(app, scene, language, parser.isSet("grab") ? parser.value("grab") : QString());
    }
    if (!parser.isSet("grab")) {
        if (scene == QLatin1String("menu")) QTimer::singleShot(300, [shelf] { shelf->toggle(); });
        return app.exec();
    }
    const QString out = parser.value("grab");
    QTimer::singleShot(200, [&] {
        if (scene == QLatin1String("menu")) {
            shelf->toggle();
            QApplication::processEvents();
            window.grab().save(out);
        } else if (scene == QLatin1String("dialog")) {
            TypedConfirmationDialog dialog({s.deleteTitle, s.deleteMessage, s.member, s.remove, s.cancel}, &window);
            dialog.show();
            QApplication::processEvents();
            dialog.grab().save(out);
        } else if (scene == QLatin1String("help")) {
            QTimer::singleShot(150, [&] {
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    if (top->objectName() == QLatin1String("infoHelpDialog")) {
                        top->grab().save(out);
                        static_cast<QDialog*>(top)->reject();
                    }
                }
            });
            showInfoHelpDialog(&window, s.helpTitle, s.helpMessage);
        } else {
            window.grab().save(out);
        }
        app.quit();
    });
    return app.exec();
}
