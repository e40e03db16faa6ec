#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/database/store_open_failure.h"

namespace shelvora {

// The part of the repair screen that explains a local database that did not open: the reason in
// the user's language, whether the file was left as it was, what the user can do, and the
// technical message.
class StoreFailurePanel : public QWidget {
    Q_OBJECT
public:
    explicit StoreFailurePanel(const StoreOpenFailure& failure, QWidget* parent = nullptr);

    // The reason sentence and the steps the user can take, in the active language.
    static QString reason(StoreOpenFailure::Kind kind);
    static QStringList advice(StoreOpenFailure::Kind kind);
};

// The plain-text report that "Copy details" puts on the clipboard for support. English, like the
// support log, so that support reads it whatever the user's language.
QString storeFailureReport(const StoreOpenFailure& failure, const QString& applicationVersion,
                           const QDateTime& nowUtc);

}  // namespace shelvora
