#pragma once

namespace shelvora {

// Lowers the calling thread's scheduling priority to at least `nice` (a Linux nice value, 1 to
// 19; higher gives way more), so that while it and normal threads want a processor, they get the
// larger share; when nothing else runs it takes what is left. A thread already lower stays as it
// is. An ordinary program cannot raise it back: only for a thread that ends with its work.
void lowerCurrentThreadPriority(int nice);

// The calling thread's nice value (0 normally).
int currentThreadNice();

}  // namespace shelvora
