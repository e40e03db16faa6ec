// The circulation desk's queue and dialogs with sample data, for looking at them in each theme and
// language.
//   circulation_desk_gallery [--theme light|dark] [--lang en|bn|ar] [--scene queue|cards|return|fine|approval]
//                            [--grab out.png]
// queue: the return queue as a table with ready and blocked rows, covers shown; cards: the same
// queue on a narrow desk; return: the return resolution dialog of a damaged copy; fine: the
// renewal-fine dialog; approval: the special lending approval. Without --grab the window stays open.
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "core/localization/circulation_desk_texts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/circulation_manager/domain/circulation_overdue_policy.h"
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

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"grab", "PNG to write", "file"},
                       {"scene", "queue, cards, return, fine or approval", "scene", "queue"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    const QString scene = parser.value("scene");
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);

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
