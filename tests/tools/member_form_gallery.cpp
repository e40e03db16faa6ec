// The member form (first or payment tab) and the renewal dialog with sample data, for looking at
// them and for screenshots. Not a test; the form's service is never called.
//   member_form_gallery [--scene form|payment|renew|setup] [--theme light|dark] [--lang en|bn|ar]
//                       [--grab out.png]
#include <QApplication>
#include <QCommandLineParser>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <memory>

#include <nlohmann/json.hpp>

#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/members/presentation/member_form_dialog.h"
#include "features/members/presentation/member_renew_dialog.h"

using namespace shelvora;

namespace {

MemberTypeField galleryField(const std::string& key, const std::string& label, const std::string& type, long long order,
                             bool required, std::vector<std::string> options = {}) {
    MemberTypeField field;
    field.fieldKey = key;
    field.label = label;
    field.inputType = type;
    field.displayOrder = order;
    field.required = required;
    field.options = std::move(options);
    return field;
}

MemberFormInputs galleryInputs() {
    MemberFormInputs inputs;
    inputs.tenantId = "local-organization";
    MemberType student;
    student.id = "student";
    student.name = "Student";
    student.code = "STUDENT";
    student.fields = {galleryField("library_card_number", "Member ID", "text", 0, true),
                      galleryField("full_name", "Name", "text", 1, true),
                      galleryField("gender", "Gender", "single_select", 2, true, {"Female", "Male", "Other"}),
                      galleryField("email", "Email", "email", 3, false),
                      galleryField("phone", "Phone", "phone", 4, false),
                      galleryField("date_of_birth", "Date of birth", "date", 5, false)};
    inputs.memberTypes = {student};
    MembershipPlan plan;
    plan.id = "yearly";
    plan.name = "Yearly";
    MembershipRuleGroup fees;
    for (auto [key, value] : {std::pair{"registration_fee", 50}, std::pair{"membership_fee", 200}}) {
        MembershipRule rule;
        rule.ruleKey = key;
        rule.value = value;
        fees.rules.push_back(rule);
    }
    plan.ruleGroups.push_back(fees);
    inputs.membershipPlans = {plan};
    for (auto [id, name] : {std::pair{"main", "Main Library"}, std::pair{"branch", "Riverside Branch"}}) {
        Library library;
        library.id = id;
        library.name = name;
        inputs.libraries.push_back(library);
    }
    inputs.memberIdSettings.settings.mode = "auto";
    inputs.memberIdSettings.preview = "LIB-STU-00001";
    inputs.memberEmailSettings.settings.mode = "auto";
    return inputs;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"scene", "form, payment, renew or setup", "scene", "form"},
                       {"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"grab", "PNG to write", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);

    std::unique_ptr<QDialog> shown;
    if (parser.value("scene") == QLatin1String("renew")) {
        Member member;
        member.fullName = "Ayesha Rahman";
        member.membershipPlanId = "yearly";
        member.libraryIds = {"main"};
        MembershipPlan yearly;
        yearly.id = "yearly";
        yearly.name = "Yearly";
        member.membershipPlan = yearly;
        MembershipRuleGroup group;
        MembershipRule fee;
        fee.ruleKey = "renewal_fee";
        fee.value = 25;
        group.rules.push_back(fee);
        yearly.ruleGroups.push_back(group);
        const auto libraries = galleryInputs().libraries;
        shown = std::make_unique<MemberRenewDialog>(memberRenewalOffer(member, {yearly}, libraries, std::nullopt, true),
                                                    QStringLiteral("USD"), QStringLiteral("31/12/2026"));
        shown->resize(560, 480);
    } else {
        MemberFormContext context;
        context.adminDialingCode = "+880";
        context.adminCountryIso = "bd";
        context.adminCountry = "Bangladesh";
        context.mayRecordPayment = true;
        context.language = appLanguageFromCode(language);
        MemberFormServices services;
        services.currencyCode = "USD";
        const bool setup = parser.value("scene") == QLatin1String("setup");
        MemberFormInputs inputs = galleryInputs();
        MemberFormCallbacks callbacks;
        if (setup) {
            // A new installation without member types or plans: the setup-missing panel.
            inputs.memberTypes.clear();
            inputs.membershipPlans.clear();
            callbacks.onCreateMemberType = [] {};
            callbacks.onCreateMembershipPlan = [] {};
        }
        auto dialog = std::make_unique<MemberFormDialog>(std::move(inputs), context, services, std::move(callbacks));
        dialog->state().setValue("full_name", "Ayesha Rahman");
        dialog->state().setValue("gender", "Female");
        dialog->stateChanged();
        dialog->setTab(setup                                           ? MemberFormState::SetupTab
                       : parser.value("scene") == QLatin1String("payment") ? MemberFormState::PaymentTab
                                                                           : MemberFormState::CommonDataTab);
        shown = std::move(dialog);
        shown->resize(900, 640);
    }
    shown->show();
    if (!parser.isSet("grab")) return app.exec();
    const QString out = parser.value("grab");
    QTimer::singleShot(400, [&] {
        QApplication::processEvents();
        QPixmap shot(shown->size());
        shot.fill(shown->palette().color(QPalette::Window));
        QPainter painter(&shot);
        shown->render(&painter, {}, {}, QWidget::DrawChildren);
        painter.end();
        shot.save(out);
        app.quit();
    });
    return app.exec();
}
