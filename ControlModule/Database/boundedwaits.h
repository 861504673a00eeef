#pragma once
// Waits inside SQLite that its busy time-out does not cover. A reader that finds the WAL's read
// locks held by another program retries about a hundred times with growing pauses, some ten
// seconds in all, whatever the connection's time-out; on the GUI thread that froze the window.

namespace boundedwaits {

// Makes the process's default file system layer one whose retry pauses, on a thread that asked
// for a bound, stop once one run of them has lasted limitMs: SQLite then gives up at once
// ("locking protocol") instead of waiting on. The busy handler's own pauses, bounded by the
// connection's time-out, and every other thread's wait as before. Once per
// process, before the connections that should use it are opened; later calls do nothing.
void install();
// Bounds the calling thread's runs of pauses to limitMs (0: unbounded).
void boundThisThread(int limitMs);

} // namespace boundedwaits
