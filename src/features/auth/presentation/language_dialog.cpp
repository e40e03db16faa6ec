#include "features/auth/presentation/language_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {

LanguageDialog::LanguageDialog(const std::string& currentLanguage, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("language_dialog"));
    setModal(true);
    const SignInTexts& t = LocalizationScope::current().signIn();
    setWindowTitle(LocalizationScope::text(t.selectLanguage));
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    auto* title = new QLabel(QStringLiteral("🌐  ") + LocalizationScope::text(t.selectLanguage), this);
    title->setFont(AppTheme::textFont(20, QFont::Bold));
    column->addWidget(title);
    struct Language {
        const char* code;
        const char* english;
        const char* native;
    };
    static constexpr Language kLanguages[] = {
        {"en", "English", "English"}, {"bn", "Bengali", "বাংলা"}, {"ar", "Arabic", "العربية"}};
    for (const auto& language : kLanguages) {
        const bool current = currentLanguage == language.code;
        auto* entry = new QPushButton(this);
        entry->setObjectName(QStringLiteral("language-%1").arg(QString::fromLatin1(language.code)));
        entry->setText(QStringLiteral("%1   %2 — %3%4")
                           .arg(QString::fromLatin1(language.code).toUpper(), QString::fromUtf8(language.native),
                                QString::fromLatin1(language.english), current ? QStringLiteral("   ✓") : QString()));
        entry->setMinimumHeight(48);
        AppTheme::setButtonVariant(entry, current ? ButtonVariant::Primary : ButtonVariant::Secondary);
        const QString code = QString::fromLatin1(language.code);
        connect(entry, &QPushButton::clicked, this, [this, code] {
            emit languageChosen(code);
            accept();
        });
        column->addWidget(entry);
    }
    auto* close = new QPushButton(LocalizationScope::text(t.close).toUpper(), this);
    AppTheme::setButtonVariant(close, ButtonVariant::Text);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(close, 0, Qt::AlignRight);
}

}  // namespace shelvora

#include "moc_language_dialog.cpp"
