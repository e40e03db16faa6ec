#include "features/member_types/presentation/member_catalogue_ui.h"

#include <QLabel>

#include "core/widgets/async_task.h"

namespace shelvora {

QString cleanCatalogueError(const std::exception_ptr& failure, std::string_view fallback) {
    QString text = QString::fromStdString(describeFailure(failure));
    const int at = text.indexOf(QStringLiteral("Exception: "));
    if (at >= 0) text.remove(at, 11);
    text = text.trimmed();
    const QString lower = text.toLower();
    if (text.isEmpty() || lower.contains(QStringLiteral("sqlite")) || lower.contains(QStringLiteral("sqflite")) ||
        lower.contains(QStringLiteral("databaseexception"))) {
        return LocalizationScope::text(fallback);
    }
    return text;
}

void showCatalogueMessage(QLabel* label, const QString& success, const QString& error) {
    const QString& shown = error.isEmpty() ? success : error;
    label->setVisible(!shown.isEmpty());
    label->setText(shown);
    label->setStyleSheet(error.isEmpty() ? QStringLiteral("color:#0f766e;") : QStringLiteral("color:#b91c1c;"));
}

}  // namespace shelvora
