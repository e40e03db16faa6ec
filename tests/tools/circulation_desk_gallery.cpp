// The circulation desk's queue and dialogs with sample data, for looking at them in each theme and
// language.
//   circulation_desk_gallery [--theme light|dark] [--lang en|bn|ar]
//                            [--scene desk|narrow|settings|scanner|renew|queue|cards|return|fine|approval]
//                            [--width px] [--grab out.png]
// desk: the whole desk page with a member's card and two copies queued for issue (--width sets the
// window's width); narrow: the same at 640 across; settings: the desk settings dialog over the
// desk; scanner: the camera scanner over the desk; renew: the renew desk with the policy panel
// listing the loans that are blocked or come with warnings; queue: the return queue as a table with ready and
// blocked rows, covers shown; cards: the same queue on a narrow desk; return: the return resolution
// dialog of a damaged copy; fine: the renewal-fine dialog; approval: the special lending approval.
// Without --grab the window stays open.
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/printing/recording_document_printer.h"
#include "features/circulation_manager/fake_circulation_service.h"
#include "features/circulation_manager/presentation/circulation_manager_page.h"
#include "features/circulation_manager/presentation/desk_lookup_box.h"
#include "features/circulation_manager/presentation/desk_sounds.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/dashboard/presentation/scan_desk_header.h"
#include "platform/camera.h"
#include "support/app_config_fakes.h"
#include "support/test_environment.h"

#include "core/localization/circulation_desk_texts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/domain/circulation/circulation_overdue_policy.h"
#include "features/circulation_manager/presentation/desk_queue_cards.h"
#include "features/circulation_manager/presentation/desk_queue_table.h"
#include "features/circulation_manager/presentation/desk_row_look.h"
#include "features/circulation_manager/presentation/desk_special_approval_dialog.h"
#include "features/circulation_manager/presentation/desk_widgets.h"
#include "features/circulation_manager/presentation/renewal_fine_resolution_dialog.h"
#include "features/circulation_manager/presentation/return_resolution_dialog.h"

using namespace shelvora;
using Json = nlohmann::ordered_json;

namespace {

std::vector<Json> galleryQueue() {
    return {
        Json{{"copyId", "c1"}, {"title", "Gitanjali"}, {"status", "issued"}, {"activeTransactionId", "t1"},
             {"accessionNumber", "ACC-00120"}, {"shelfLocation", "891.44 TAG"}, {"returnSelected", true},
             {"dueAt", "2026-12-24T10:00:00Z"}},
        Json{{"copyId", "c2"}, {"title", "The Hungry Tide"}, {"status", "overdue"}, {"activeTransactionId", "t2"},
             {"accessionNumber", "ACC-00121"}, {"shelfLocation", "823.92 GHO"}, {"returnSelected", true},
             {"returnCondition", "damaged"}, {"dueAt", "2026-12-02T10:00:00Z"}},
        Json{{"copyId", "c3"}, {"title", "Pather Panchali"}, {"status", "lost"}, {"activeTransactionId", "t3"},
             {"accessionNumber", "ACC-00122"}, {"shelfLocation", "891.443 BAN"}, {"dueAt", "2026-11-28T10:00:00Z"}},
        Json{{"copyId", "c4"}, {"title", "Dune"}, {"status", "available"}, {"accessionNumber", "ACC-00123"},
             {"shelfLocation", "813.54 HER"}},
    };
}

class GalleryDeskSounds final : public DeskSounds {
public:
    void click() override {}
    void alert() override {}
};

// A camera whose live picture is a drawn shelf label with a barcode, as the desk's camera sees it.
class GalleryCameraProvider final : public CameraProvider {
public:
    class Controller final : public CameraController {
    public:
        void initialize(std::function<void(const QString&)> done) override {
            _ready = true;
            done({});
        }
        bool isInitialized() const override { return _ready; }
        bool isTakingPicture() const override { return false; }
        void takePicture(std::function<void(const QByteArray&, const QString&)> done) override { done({}, {}); }
        QWidget* createPreview(QWidget* parent) override {
            QImage picture(640, 400, QImage::Format_RGB32);
            QPainter painter(&picture);
            QLinearGradient light(0, 0, 640, 400);
            light.setColorAt(0, QColor(0x5B, 0x53, 0x4A));
            light.setColorAt(1, QColor(0x2F, 0x2A, 0x26));
            painter.fillRect(picture.rect(), light);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xF4, 0xF1, 0xEA));
            painter.drawRoundedRect(QRect(150, 110, 340, 180), 10, 10);
            painter.setBrush(Qt::black);
            int x = 180;
            for (int i = 0; i < 46; ++i) {
                const int bar = 1 + (i * 7 + i / 3) % 4;
                if (i % 2 == 0) painter.drawRect(x, 130, bar * 2, 110);
                x += bar * 2 + 1;
            }
            painter.setPen(Qt::black);
            painter.drawText(QRect(150, 248, 340, 30), Qt::AlignCenter, QStringLiteral("DBC0300008"));
            painter.end();
            auto* view = new QLabel(parent);
            view->setPixmap(QPixmap::fromImage(picture));
            view->setScaledContents(true);
            return view;
        }
        void dispose() override {}

    private:
        bool _ready = false;
    };

    void availableCameras(std::function<void(const std::vector<CameraDescription>&)> done) override {
        done({{QStringLiteral("gallery-0"), QStringLiteral("Desk camera")}});
    }
    std::unique_ptr<CameraController> createController(const CameraDescription&, CameraResolutionPreset) override {
        return std::make_unique<Controller>();
    }
};

Json galleryLoan(const std::string& id, const std::string& title, const std::string& accession, const std::string& due,
                 const std::string& status, int overdueDays) {
    return Json{{"id", id}, {"copyId", "c-" + id}, {"title", title}, {"accessionNumber", accession},
                {"barcode", "B-" + accession}, {"issueDate", "2026-11-20T10:00:00Z"}, {"dueAt", due},
                {"status", status}, {"storedStatus", "issued"}, {"transactionType", "issue"},
                {"overdueDays", overdueDays}, {"fineAmountDue", overdueDays * 2}, {"currencyCode", "BDT"}};
}

Json galleryDeskMember() {
    Json loans = Json::array({galleryLoan("t1", "Gitanjali", "ACC-00120", "2026-12-24T10:00:00Z", "issued", 0),
                              galleryLoan("t2", "The Hungry Tide", "ACC-00121", "2026-12-02T10:00:00Z", "overdue", 16)});
    Json reservations = Json::array({Json{{"id", "r1"}, {"title", "Pather Panchali"}, {"accessionNumber", "ACC-00122"},
                                          {"reservationDate", "2026-12-10T09:00:00Z"}, {"status", "queued"},
                                          {"availabilityStatus", "issued"}, {"queuePosition", 2}}});
    return Json{{"id", "m-2041"},
                {"memberId", "m-2041"},
                {"visibleMemberId", "STU-2041"},
                {"libraryCardNumber", "STU-2041"},
                {"name", "Asha Rahman"},
                {"email", "asha.rahman@example.org"},
                {"phone", "+880 1711 204104"},
                {"status", "active"},
                {"memberTypeName", "Student"},
                {"membershipPlanName", "Undergraduate"},
                {"classGrade", "Year 3"},
                {"section", "B"},
                {"programCourse", "BA English"},
                {"semester", "6"},
                {"memberSince", "2024-07-01"},
                {"membershipExpiryDate", "2027-06-30"},
                {"borrowingLimit", 6},
                {"activeLoans", 2},
                {"overdueItems", 1},
                {"amountDue", 32.5},
                {"activeLoanItems", loans},
                {"activeReservations", 1},
                {"activeReservationItems", reservations}};
}

Json galleryDeskCopy(const std::string& id, const std::string& barcode, const std::string& title,
                     const std::string& author, const std::string& shelf) {
    return Json{{"copyId", id}, {"catalogId", "cat-" + id}, {"barcode", barcode}, {"accessionNumber", "ACC-" + id},
                {"title", title}, {"author", author}, {"shelfLocation", shelf}, {"status", "available"},
                {"materialType", "book"}};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"grab", "PNG to write", "file"},
                       {"scene", "desk, desk-return, narrow, settings, scanner, renew, queue, cards, return, fine or approval",
                        "scene", "queue"},
                       {"width", "window width of the desk scenes", "pixels", "1280"},
                       {"height", "window height of the desk scenes (a window, not the whole page)", "pixels"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    const QString scene = parser.value("scene");
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);

    if (scene == QLatin1String("desk") || scene == QLatin1String("narrow") || scene == QLatin1String("settings") ||
        scene == QLatin1String("scanner") || scene == QLatin1String("renew") || scene == QLatin1String("desk-return")) {
        const bool renew = scene == QLatin1String("renew");
        const bool returning = scene == QLatin1String("desk-return");
        testing::IsolatedDataFolder folder;
        testing::AppConfigFakes fakes;
        AppConfig config(fakes.dependencies());
        config.initialize();
        config.setTenantId(std::string("org-gallery"));
        config.setActiveLibraryId(std::string("L1"));
        SessionUserUpdate user;
        user.role = "admin";
        user.email = "desk@city-lib.org";
        config.setSessionUser(user);
        auto service = std::make_shared<testing::FakeCirculationService>();
        service->onSummary = [] {
            return Json{{"issuedToday", 42}, {"returnedToday", 37}, {"activeLoans", 1204}, {"overdue", 88},
                        {"reservations", 19}, {"finesCollectedToday", 350.5}};
        };
        service->onLookupMembers = [renew](const std::string&, const std::string&) {
            Json member = galleryDeskMember();
            if (renew) {
                member["activeLoanItems"].push_back(
                    galleryLoan("t3", "Pather Panchali", "ACC-00122", "2026-12-28T10:00:00Z", "issued", 0));
                member["activeLoanItems"].push_back(
                    galleryLoan("t4", "A Suitable Boy", "ACC-00131", "2026-12-30T10:00:00Z", "issued", 0));
                member["activeLoans"] = 4;
            }
            return std::vector<Json>{member};
        };
        if (renew) service->storedDeskPreferences = Json{{"mode", "renew"}};
        if (returning) service->storedDeskPreferences = Json{{"mode", "return"}};
        const std::vector<Json> shelf{galleryDeskCopy("c-31", "B-031", "A Suitable Boy", "Vikram Seth", "823.914 SET"),
                                      galleryDeskCopy("c-32", "B-032", "Midnight's Children", "Salman Rushdie",
                                                      "823.914 RUS")};
        service->onLookupCopies = [shelf](const std::string& query) {
            std::vector<Json> rows;
            for (const Json& copy : shelf) {
                if (copy["barcode"] == query) rows.push_back(copy);
            }
            return rows;
        };
        service->onPreviewPolicy = [](const Json& body) {
            if (body["action"] == "renew") {
                return Json{{"items", Json::array({
                    Json{{"copyId", "c-t1"}, {"allowed", true}, {"dueAt", "2027-01-07T10:00:00Z"}},
                    // The store's own refusal and warning, with their codes, as the local store sends them.
                    Json{{"copyId", "c-t2"}, {"allowed", false},
                         {"warnings", Json::array({"Bad state: Resolve the outstanding overdue fine before renewing this item."})},
                         {"warningCodes", Json::array({"renewal_fine_unresolved"})}},
                    Json{{"copyId", "c-t3"}, {"allowed", false}, {"specialApprovalRequired", true}},
                    Json{{"copyId", "c-t4"}, {"allowed", true}, {"dueAt", "2027-01-14T10:00:00Z"},
                         {"warnings", Json::array({"Reading-room use only. This item must be returned today."})},
                         {"warningCodes", Json::array({"reading_room_only"})}},
                })}};
            }
            const std::string copyId = body["copyIds"][0];
            return Json{{"items", Json::array({Json{{"copyId", copyId}, {"allowed", true},
                                                    {"dueAt", "2027-01-01T00:00:00Z"}}})}};
        };
        CirculationManagerPage::Options options;
        options.circulation = [service] { return service; };
        options.sounds = std::make_shared<GalleryDeskSounds>();
        options.printer = std::make_shared<testing::RecordingDocumentPrinter>();
        options.cameras = std::make_shared<GalleryCameraProvider>();
        CirculationManagerPage page(config, "desk", std::move(options));
        page.setLayoutDirection(language == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        const int width = scene == QLatin1String("narrow") ? 640 : std::max(parser.value("width").toInt(), 360);
        const int height = parser.isSet("height") ? std::max(parser.value("height").toInt(), 360)
                           : scene == QLatin1String("narrow")  ? 1500
                           : renew                             ? 1320
                                                               : 1180;
        page.resize(width, height);
        page.show();
        const auto type = [](DeskLookupBox* box, const QString& text) {
            box->field()->setFocus();
            box->field()->setText(text);
            QTest::keyClick(box->field(), Qt::Key_Return);
        };
        QTimer::singleShot(200, [&] {
            type(page.memberBox(), QStringLiteral("STU-2041"));
            if (renew || returning) return;
            QTimer::singleShot(200, [&] { type(page.itemBox(), QStringLiteral("B-031")); });
            QTimer::singleShot(400, [&] { type(page.itemBox(), QStringLiteral("B-032")); });
        });
        if (scene == QLatin1String("settings")) {
            QTimer::singleShot(800, [&] { page.header()->scanDeskHeader()->settingsButton()->click(); });
        } else if (scene == QLatin1String("scanner")) {
            QTimer::singleShot(800, [&] {
                if (auto* camera = page.memberBox()->findChild<QToolButton*>(QStringLiteral("desk-member-lookup-camera"))) {
                    camera->click();
                }
            });
        }
        if (parser.isSet("grab")) {
            QTimer::singleShot(1500, [&] {
                QImage image = page.grab().toImage();
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!dialog) {
                    for (QDialog* open : page.findChildren<QDialog*>()) {
                        if (open->isVisible()) dialog = open;
                    }
                }
                if (dialog) {
                    QPainter painter(&image);
                    painter.fillRect(image.rect(), QColor(0, 0, 0, 120));
                    const QImage shown = dialog->grab().toImage();
                    painter.drawImage(QPoint((image.width() - shown.width()) / 2,
                                             std::max(0, (image.height() - shown.height()) / 2)),
                                      shown);
                }
                image.save(parser.value("grab"));
                if (dialog) dialog->reject();
                app.quit();
            });
        }
        return app.exec();
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Circulation desk gallery"));
    window.setLayoutDirection(language == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(24, 24, 24, 24);
    const DeskRowLook look(circulationDeskTexts(LocalizationScope::current()), "BDT", "d/m/Y",
                           std::make_shared<CirculationOverduePolicy>("Asia/Dhaka"));
    QWidget* front = nullptr;  // a dialog drawn over the window
    std::unique_ptr<ReturnResolutionDialog> returnDialog;
    std::unique_ptr<RenewalFineResolutionDialog> fineDialog;
    QSize size(1180, 460);
    if (scene == QLatin1String("queue") || scene == QLatin1String("cards")) {
        auto* surface = desk_widgets::surface(&window);
        auto* column = new QVBoxLayout(surface);
        column->setContentsMargins(14, 10, 14, 10);
        if (scene == QLatin1String("queue")) {
            auto* table = new DeskQueueTable(DeskQueueTable::Actions{}, surface);
            table->showQueue(galleryQueue(), "return", look, false, true);
            column->addWidget(table);
        } else {
            auto* cards = new DeskQueueCards(DeskQueueTable::Actions{}, surface);
            cards->setMaximumHeight(720);
            cards->showQueue(galleryQueue(), "return", look, false, true);
            column->addWidget(cards);
            size = QSize(560, 860);
        }
        layout->addWidget(surface);
        layout->addStretch(1);
    } else if (scene == QLatin1String("return")) {
        ReturnResolutionDialogInputs inputs;
        inputs.row = Json{{"title", "The Hungry Tide"}, {"accessionNumber", "ACC-00121"}, {"memberName", "Asha Rahman"},
                          {"replacementCostSuggestion", 450}, {"fineAmountDue", 20}, {"currencyCode", "BDT"},
                          {"materialType", "book"}};
        inputs.transactionId = "t2";
        inputs.condition = ReturnItemCondition::damaged;
        inputs.retryKey = "return-t2";
        inputs.mayCollect = true;
        inputs.mayOverride = true;
        inputs.mayAddReplacementCopy = true;
        returnDialog = std::make_unique<ReturnResolutionDialog>(inputs, [](ReturnResolutionRequest&) {}, &window);
        returnDialog->setLayoutDirection(window.layoutDirection());
        returnDialog->amountField()->setText(QStringLiteral("120.50"));
        front = returnDialog.get();
        size = QSize(900, 900);
    } else if (scene == QLatin1String("fine")) {
        fineDialog = std::make_unique<RenewalFineResolutionDialog>(
            Json{{"title", "Gitanjali"}, {"accessionNumber", "ACC-00120"}, {"fineAmountDue", 50}, {"currencyCode", "BDT"},
                 {"overdueDays", 10}},
            1, 2, &window);
        fineDialog->setLayoutDirection(window.layoutDirection());
        front = fineDialog.get();
        size = QSize(820, 700);
    }
    window.resize(size);
    window.show();
    if (front) front->show();

    const bool approval = scene == QLatin1String("approval");
    if (approval) {
        window.resize(820, 520);
        // The approval dialog runs modally: type a reason, grab it over the window, then close it.
        QTimer::singleShot(300, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            if (auto* reason = dialog->findChild<QPlainTextEdit*>(QStringLiteral("desk-approval-reason"))) {
                reason->setPlainText(QStringLiteral("Course reserve for the final-year seminar"));
            }
            front = dialog;
        });
    }
    if (parser.isSet("grab")) {
        QTimer::singleShot(900, [&] {
            QImage image = window.grab().toImage();
            if (front) {
                QPainter painter(&image);
                painter.fillRect(image.rect(), QColor(0, 0, 0, 120));
                const QImage shown = front->grab().toImage();
                painter.drawImage(QPoint((image.width() - shown.width()) / 2, std::max(0, (image.height() - shown.height()) / 2)),
                                  shown);
            }
            image.save(parser.value("grab"));
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
            app.quit();
        });
    }
    if (approval) {
        QTimer::singleShot(0, [&] {
            requestSpecialApprovalReason(&window);
        });
    }
    return app.exec();
}
