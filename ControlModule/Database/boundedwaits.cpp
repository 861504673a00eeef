#include "boundedwaits.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace {

// Retry pauses closer together than this belong to one wait: SQLite's retries follow each other
// within microseconds.
constexpr int64_t kRunGapUs = 100000;

sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_bounded;
thread_local int64_t t_limitUs = 0;
thread_local int64_t t_runStart = 0;
thread_local int64_t t_lastPauseEnd = INT64_MIN / 2;

int64_t nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int boundedSleep(sqlite3_vfs*, int microseconds)
{
    // The busy handler pauses in whole milliseconds and ends at the connection's time-out by
    // itself; the WAL reader's retries pause 1 us, then growing multiples of 39 us, and do not.
    if (t_limitUs <= 0 || microseconds % 1000 == 0)
        return g_base->xSleep(g_base, microseconds);
    const int64_t start = nowUs();
    if (start - t_lastPauseEnd > kRunGapUs)
        t_runStart = start;
    const int64_t left = t_runStart + t_limitUs - start;
    if (left > 0)
        g_base->xSleep(g_base, int(std::min<int64_t>(microseconds, left)));
    t_lastPauseEnd = nowUs();
    return microseconds;
}

} // namespace

void boundedwaits::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_base = sqlite3_vfs_find(nullptr);
        if (!g_base)
            return;
        // Everything but the pauses is the platform layer's own: its functions read what they
        // need (its finder, sizes) from this copy of its record.
        g_bounded = *g_base;
        g_bounded.zName = "tavrill-bounded";
        g_bounded.xSleep = boundedSleep;
        g_bounded.pNext = nullptr;
        if (sqlite3_vfs_register(&g_bounded, 1) != SQLITE_OK)
            g_base = nullptr;
    });
}

void boundedwaits::boundThisThread(int limitMs)
{
    t_limitUs = int64_t(std::max(limitMs, 0)) * 1000;
}
