/*
 * Runs a key's searches on threads of their own and joins what they find into one answer. A global
 * search passes through searchAll, which resets the shared flags and starts one or two halves;
 * takeRows collects their rows, and halfDone their text. The rows reach the model once both halves
 * are in, and sendIfComplete emits the answer once both are done. A recipient lookup goes its own
 * way, one running per tag, and ends in slotContactSearch.
 */
#include "contacts/searchmanager.h"

#include "contacts/searchthreads.h"
#include "core/commandcode.h"
#include "core/sessionstate.h"
#include "core/uinotifier.h"

#include <QThreadPool>

namespace {

constexpr int contactLookup = 120001;
constexpr int globalSearch = 120002;
// An answer's text this long (2 MB and more) is freed by a pool thread, not the GUI thread.
constexpr int largeText = 1 << 20;

// No items give a null string, not an empty pair of brackets; two objects A and B give [A,B].
QString jsonArray(const QStringList &items)
{
    return items.isEmpty() ? QString() : QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Null is expected here: a finished search deletes itself, and the QPointer to it then reads null.
void stop(SearchContact *search)
{
    if (search)
        search->cancel();
}

void stop(SearchSms *search)
{
    if (search)
        search->cancel();
}

} // namespace

SearchManager::SearchManager(QObject *parent)
    : QObject(parent)
    , m_hits(new SearchHitsModel(this))
{
    // A signal queued from one thread to another can carry these lists only once their types are
    // registered.
    qRegisterMetaType<QList<STUTACONTACTDATASEARCHRESULT>>();
    qRegisterMetaType<QList<STUSMSQUERYSEARCHRESULT>>();
    // A refilled contact or message list has its search texts made by a pool thread at once, not
    // by the first keystroke after it.
    connect(UiNotifier::instance(), &UiNotifier::signalNotifyUI, this, [](bool, int code, const QStringList &) {
        if (code == CommandCode::CONTACT_MODEL_DATA_CHANGED || code == CommandCode::MSG_MODEL_DATA_CHANGED)
            prepareSearchTextsSoon();
    });
}

SearchManager::~SearchManager()
{
    // Pool threads that pause their freeing for a key in flight need not sit out the rest of their
    // half second.
    setKeyInFlight(false);
    // A search still running answers no one; it is stopped and left to finish on its own.
    stop(contactSearch);
    stop(smsSearch);
    // Every search is told to stop before the first wait below, so they wind down together and not
    // one after another.
    for (const QPointer<SearchContact> &lookup : qAsConst(m_lookups))
        stop(lookup);
    if (contactSearch)
        contactSearch->wait();
    if (smsSearch)
        smsSearch->wait();
    for (const QPointer<SearchContact> &lookup : qAsConst(m_lookups)) {
        if (lookup)
            lookup->wait();
    }
}

void SearchManager::search(int code, const QString &tag, const QString &key)
{
    keyword = key;
    if (code == contactLookup) {
        // Only the same tag's older lookup is stopped; those of other tags run on.
        stop(m_lookups.value(tag));
        auto *lookup = new SearchContact;
        connect(lookup, &SearchContact::signalContactSearchFinish, this, &SearchManager::slotContactSearch);
        m_lookups.insert(tag, lookup);
        // This also makes the connection through which the thread's run() reaches its work, so it
        // must come before start().
        lookup->setParams(code, tag, key);
        lookup->start(QThread::InheritPriority);
    } else if (code == globalSearch) {
        searchAll(code, tag, key);
    }
}

void SearchManager::searchAll(int code, const QString &tag, const QString &key)
{
    // Read once, so the search keeps its page if the focus moves. A page out of range returns
    // before anything is stopped: the search under way still answers.
    const int page = currentFocusPage;
    if (page < 0 || page > 2)
        return;
    // The older key's halves answer nothing now.
    stop(contactSearch);
    stop(smsSearch);
    contactSearch = nullptr;
    smsSearch = nullptr;
    setKeyInFlight(true);
    m_page = page;
    m_globalKey = key;
    // A half the page does not ask for counts as done from the start: on page 1 smsDone is already
    // true, and the contacts alone complete the answer.
    contactDone = page == 2;
    smsDone = page == 1;
    m_contactRowsIn = contactDone;
    m_smsRowsIn = smsDone;
    m_rowsShown = false;
    contactJson.clear();
    smsJson.clear();
    results.clear();
    // Comes after the three clears above, as each of those members may hold a reference that would
    // make a held text look still in use.
    freeLetGoTexts();
    m_rows = SearchHitRows();
    if (page == 0 || page == 1) {
        auto *contacts = new SearchContact;
        // The signal comes from the search's thread and is queued to this one, so it may arrive
        // after a newer key has replaced the search; the comparison drops it then.
        connect(contacts, &SearchContact::signalRowsReady, this, [this, contacts] {
            if (contacts == contactSearch)
                takeRows(contacts->rows, true);
        });
        connect(contacts, &SearchContact::signalSearchDone, this, [this, contacts] {
            if (contacts == contactSearch)
                halfDone(std::move(contacts->json), contacts->rows, true);
        });
        contactSearch = contacts;
        contacts->writeJson = m_answerArrays;
        contacts->setParams(code, tag, key);
        contacts->start(QThread::InheritPriority);
    }
    if (page == 0 || page == 2) {
        auto *sms = new SearchSms;
        connect(sms, &SearchSms::signalRowsReady, this, [this, sms] {
            if (sms == smsSearch)
                takeRows(sms->rows, false);
        });
        connect(sms, &SearchSms::signalSearchDone, this, [this, sms] {
            if (sms == smsSearch)
                halfDone(std::move(sms->json), sms->rows, false);
        });
        smsSearch = sms;
        sms->writeJson = m_answerArrays;
        sms->setKeyword(key);
        sms->start(QThread::InheritPriority);
    }
}

void SearchManager::halfDone(QString &&json, const SearchHitRows &rows, bool contacts)
{
    (contacts ? contactJson : smsJson) = std::move(json);
    if (!(contacts ? m_contactRowsIn : m_smsRowsIn))
        takeRows(rows, contacts);
    (contacts ? contactDone : smsDone) = true;
    sendIfComplete();
}

// Replaces the contact half only. The answer goes out now if the message half is done, otherwise
// along with it. A contact with three numbers gives three objects and three rows.
void SearchManager::slotSearchContact(const QList<STUTACONTACTDATASEARCHRESULT> &hits)
{
    QStringList items;
    for (const STUTACONTACTDATASEARCHRESULT &hit : hits)
        items.append(contactHitObjects(hit));
    m_rows.contacts.clear();
    m_rows.contactHits.clear();
    m_rows.addContactHits(hits);
    contactJson = jsonArray(items);
    contactDone = true;
    sendIfComplete();
}

void SearchManager::slotSearchSms(const QList<STUSMSQUERYSEARCHRESULT> &hits)
{
    QStringList items;
    for (const STUSMSQUERYSEARCHRESULT &hit : hits)
        items.append(smsHitObject(hit));
    m_rows.messages.clear();
    m_rows.smsHits.clear();
    m_rows.addSmsHits(hits);
    smsJson = jsonArray(items);
    smsDone = true;
    sendIfComplete();
}

void SearchManager::takeRows(const SearchHitRows &from, bool contacts)
{
    // Shared, not moved: the search's thread may still be reading them for its answer.
    if (contacts) {
        m_rows.contacts = from.contacts;
        m_rows.contactHits = from.contactHits;
        m_contactRowsIn = true;
    } else {
        m_rows.messages = from.messages;
        m_rows.smsHits = from.smsHits;
        m_rows.keyLength = from.keyLength;
        m_smsRowsIn = true;
    }
    showRowsIfComplete();
}

void SearchManager::showRowsIfComplete()
{
    // Shows the rows once per search: sendIfComplete calls this again after m_rows was handed
    // over, and a second pass would replace the shown rows with none.
    if (m_rowsShown || !m_contactRowsIn || !m_smsRowsIn)
        return;
    m_hits->setHits(std::move(m_rows));
    m_rows = SearchHitRows();
    m_rowsShown = true;
    setKeyInFlight(false);
}

void SearchManager::sendIfComplete()
{
    if (!contactDone || !smsDone)
        return;
    results.clear();
    // Halves that came without their rows announced first (not from a search of ours) bring them now.
    m_contactRowsIn = true;
    m_smsRowsIn = true;
    showRowsIfComplete();
    holdLargeText(contactJson);
    holdLargeText(smsJson);
    if (m_page == 0)
        results = QStringList{contactJson, smsJson, m_globalKey};
    else if (m_page == 1)
        results = QStringList{contactJson, m_globalKey};
    else
        results = QStringList{smsJson, m_globalKey};
    emit signalAllFinish(results);
}

void SearchManager::holdLargeText(const QString &text)
{
    if (text.size() >= largeText)
        m_heldTexts.append(text);
}

void SearchManager::freeLetGoTexts()
{
    QVector<QString> unheld;
    // Runs backwards because remove() shifts the later entries down: taking out entry 1 of 3 moves
    // entry 2 into its place, and that one was already looked at.
    for (int i = m_heldTexts.size() - 1; i >= 0; --i) {
        // Detached means that the reference held here is the last one.
        if (m_heldTexts.at(i).isDetached()) {
            unheld.append(std::move(m_heldTexts[i]));
            m_heldTexts.remove(i);
        }
    }
    // The task owns the texts, so their memory is given back on the pool thread.
    if (!unheld.isEmpty())
        QThreadPool::globalInstance()->start([unheld = std::move(unheld)]() mutable { unheld.clear(); });
}

void SearchManager::slotContactSearch(int code, const QString &tag, const QStringList &items)
{
    // Null when the slot is called directly and not by a lookup's signal; such items are passed on
    // unchecked.
    auto *lookup = qobject_cast<SearchContact *>(sender());
    if (lookup && m_lookups.value(tag) != lookup)
        return;
    // Removed before the signal, so that a handler starting a new lookup for this tag keeps its
    // entry.
    if (lookup)
        m_lookups.remove(tag);
    emit signalContactSearch(code, tag, items);
}
