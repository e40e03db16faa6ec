#pragma once

#include <QColor>
#include <QPixmap>

namespace shelvora::TableIcons {

// Line icons of the tables, pagers and the audit dialog, on the 24-unit grid of the controls.
QPixmap moreVertical(int size, const QColor& colour);  // the row actions button
QPixmap deleteBin(int size, const QColor& colour);     // delete entries and batch delete
QPixmap chevronStart(int size, const QColor& colour);  // previous page (mirrored by callers in RTL)
QPixmap chevronEnd(int size, const QColor& colour);    // next page
QPixmap history(int size, const QColor& colour);       // the audit dialog's tile
QPixmap clock(int size, const QColor& colour);
QPixmap person(int size, const QColor& colour);
QPixmap mail(int size, const QColor& colour);
QPixmap badge(int size, const QColor& colour);

}  // namespace shelvora::TableIcons
