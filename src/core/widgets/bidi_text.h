#pragma once

#include <QString>

namespace shelvora {

// Unicode isolates keep a run in its own order inside text of the other direction (without them an
// Arabic line shows "08:00–09:00" as "09:00–08:00"): a run that is always left to right (a time,
// a range, an ISBN), a run that takes its own first letter's direction (a name), and "start–end"
// as one left-to-right run.
inline QString leftToRightRun(const QString& text) { return QChar(0x2066) + text + QChar(0x2069); }
inline QString firstStrongRun(const QString& text) { return QChar(0x2068) + text + QChar(0x2069); }
inline QString rangeRun(const QString& start, const QString& end) { return leftToRightRun(start + QChar(0x2013) + end); }

}  // namespace shelvora
