/*
 * Tracks which start-up loads each page still waits for. Registering fills a pending list per
 * page, and each finished code is taken off its list, with failures noted separately. The caller
 * learns from the returned page code when a page has nothing left to wait for.
 */
#include "app/startuploadtable.h"

#include "core/commandcode.h"

using namespace CommandCode;

const QList<int> &StartupLoadTable::pageOrder()
{
    static const QList<int> order{TRADE_VL_REQUEST_MAINUI, TRADE_VL_REQUEST_CONTACT, TRADE_VL_REQUEST_MESSAGE,
                                  TRADE_VL_REQUEST_SOFT, TRADE_VL_REQUEST_MUSIC, TRADE_VL_REQUEST_PICTURE};
    return order;
}

QList<int> StartupLoadTable::registeredCodes(int page)
{
    switch (page) {
    case TRADE_VL_REQUEST_MAINUI:
        return {TRADE_PHONE_ANDROID_GET_COMMON_INFO, TRADE_PHONE_ANDROID_GET_MEMORY_INFO,
                TRADE_PHONE_ANDROID_WHETHERROOT, TRADE_PHONE_ANDROID_BATTERY_QUERY, TRADE_PHONE_ANDROID_SIM_GEMINI};
    case TRADE_VL_REQUEST_CONTACT:
        return {TRADE_PHONE_ANDROID_GET_CONSTANT, TRADE_PHONE_ANDROID_GET_GROUPS, TRADE_PHONE_ANDROID_CONTACT_LABELS,
                TRADE_PHONE_ANDROID_GET_CALLS, TRADE_PHONE_ANDROID_GET_DATA, TRADE_PHONE_ANDROID_GET_RAW_CONTACTS};
    case TRADE_VL_REQUEST_MESSAGE:
        return {TRADE_PHONE_ANDROID_GET_THREADS, TRADE_PHONE_ANDROID_GET_CANONICAL_ADDRESSES,
                TRADE_PHONE_ANDROID_GET_SMS};
    case TRADE_VL_REQUEST_SOFT:
        return {TRADE_PHONE_ANDROID_APP_QUERY};
    case TRADE_VL_REQUEST_MUSIC:
        return {TRADE_PHONE_ANDROID_AUDIO_DATA};
    case TRADE_VL_REQUEST_PICTURE:
        return {TRADE_PHONE_ANDROID_TRAVERSE};
    default:
        return {};
    }
}

int StartupLoadTable::groupOf(int code)
{
    // These two codes are in no registered list, so the search below would give 0 for them.
    if (code == TRADE_PHONE_ANDROID_CONTACT_PHOTOS || code == TRADE_PHONE_ANDROID_APP_QUERY_ICONS)
        return TRADE_VL_REQUEST_PICTURE;
    for (int page : pageOrder()) {
        if (registeredCodes(page).contains(code))
            return page;
    }
    return 0;
}

void StartupLoadTable::registerAll()
{
    m_failed.clear();
    // Appends to what is pending: a second call without clear() makes each code wait for two
    // finishes.
    for (int page : pageOrder())
        m_pending[page] += registeredCodes(page);
}

void StartupLoadTable::clear()
{
    m_pending.clear();
    m_failed.clear();
}

// Returns the page that is now complete, or 0. With the three message codes pending, the first two
// to finish return 0 and the third returns TRADE_VL_REQUEST_MESSAGE. A failed load completes its
// page just as a successful one does.
int StartupLoadTable::finish(int code, bool failed)
{
    if (m_pending.isEmpty())
        return 0;
    bool awaited = false;
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it.value().removeOne(code)) {
            awaited = true;
            if (failed)
                m_failed[it.key()] << code;
            break;
        }
    }
    const int group = groupOf(code);
    // A code no longer awaited (given up before it came) completes nothing a second time; the
    // contact photos and app icons are never awaited and look at the picture group.
    const bool pictureItems = code == TRADE_PHONE_ANDROID_CONTACT_PHOTOS || code == TRADE_PHONE_ANDROID_APP_QUERY_ICONS;
    // Photos and icons pass here each time, so the picture page can be returned repeatedly once
    // its own list is empty.
    if (group == 0 || (!awaited && !pictureItems))
        return 0;
    // A page that never registered anything counts as empty, like one that is done.
    return m_pending.value(group).isEmpty() ? group : 0;
}

bool StartupLoadTable::allPagesDone() const
{
    // Finished pages keep their empty lists, so an empty table means nothing was registered, which
    // must not count as done.
    if (m_pending.isEmpty())
        return false;
    for (int page : pageOrder()) {
        if (!m_pending.value(page).isEmpty())
            return false;
    }
    return true;
}

QList<int> StartupLoadTable::failedPages() const
{
    // Listed in page order; a page appears after its first failure, even while other codes of it
    // are pending.
    QList<int> pages;
    for (int page : pageOrder()) {
        if (!m_failed.value(page).isEmpty())
            pages << page;
    }
    return pages;
}
