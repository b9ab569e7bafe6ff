/*
 * Tracks record pointers between posting and receipt in a mutex-guarded set; PostRecord adds each
 * one before posting, so a receiver running first still finds it, and ReceiveRecord removes it.
 */
#include "common/PostedRecords.h"

#include <mutex>
#include <unordered_set>

namespace {

std::mutex g_lock;
std::unordered_set<const void*> g_onTheirWay;

}  // namespace

bool PostRecord(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const void* record)
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_onTheirWay.insert(record);
    }
    if (::PostMessageW(window, message, wParam, lParam))
        return true;
    ReceiveRecord(record);
    return false;
}

bool ReceiveRecord(const void* record)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return record && g_onTheirWay.erase(record) > 0;
}
