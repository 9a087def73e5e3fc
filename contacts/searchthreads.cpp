#include "contacts/searchthreads.h"

#include "agent/reply/resultstores.h"
#include "contacts/searchhitsmodel.h"
#include "core/jsontext.h"
#include "platform/allocatortuning.h"

#include <QMetaMethod>
#include <QMutex>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

// The lists' texts lower-cased, kept while the list they were made from is not refilled. Only what a
// key is matched against is kept: a key's rows read the rest from the lists, so the texts cost
// little memory beside the lists and are quick to make after a refill.
struct LoweredContacts
{
    QList<STUTACONTACTDATA> list;
    QVector<QString> names;
    QVector<QStringList> numbers;
};

struct LoweredSms
{
    SmsList list;
    // The messages of one party (number and contact) share its name and number: each party's,
    // lower-cased, is matched once per key (by the party's index in the list). The texts are
    // matched as they stand, a character lower-cased at a time.
    QVector<QString> partyNames;
    QVector<QString> partyAddresses;
};

namespace {

constexpr int cancelCheckEvery = 256;
constexpr int smallestSlice = 2048;

// The threads the searches share for the parts of their lists, started once and kept: a keystroke
// then starts no threads of its own for them. Two fewer than the cores: the two searches' own
// threads work on parts too, and more threads than cores would take the GUI thread's turn.
QThreadPool &partThreads()
{
    static QThreadPool pool;
    static const bool set = [] {
        pool.setExpiryTimeout(-1);
        pool.setMaxThreadCount(qBound(1, QThread::idealThreadCount() - 2, 8));
        // Its threads are ended at quit, not after the application object.
        WorkerRegistry::trackPool(&pool);
        return true;
    }();
    Q_UNUSED(set)
    return pool;
}

// Runs work(i) for every i in [0, count), side by side: this thread and the part threads each take
// the next part not taken yet, so a part thread that is slow to wake up holds nothing back.
void inParallel(int count, const std::function<void(int)> &work)
{
    struct Parts
    {
        int count = 0;
        const std::function<void(int)> *work = nullptr; // valid while a part is left to take
        std::atomic<int> next{0};
        QSemaphore done;
        void run()
        {
            for (int part = next++; part < count; part = next++) {
                (*work)(part);
                done.release();
            }
        }
    };
    // Shared with the part threads: one that wakes after every part was taken finds none left.
    const auto parts = std::make_shared<Parts>();
    parts->count = count;
    parts->work = &work;
    for (int i = 1, helpers = qMin(count, partThreads().maxThreadCount() + 1); i < helpers; ++i)
        partThreads().start([parts] { parts->run(); });
    parts->run();
    parts->done.acquire(count);
}

// The parts a list of n entries is cut in to be worked on side by side: more than there are
// threads, so a thread held up by the machine's other work holds back only a small part.
int partsFor(int n, int smallest = smallestSlice)
{
    return qBound(1, n / smallest, 32);
}

QMutex loweredMutex;
std::shared_ptr<const LoweredContacts> loweredContactsCache;
std::shared_ptr<const LoweredSms> loweredSmsCache;
// Held while one list's texts are made: a search that needs them meanwhile waits for them instead
// of making them a second time.
QMutex makingContacts;
QMutex makingSms;

std::shared_ptr<const LoweredContacts> cachedContacts(const QList<STUTACONTACTDATA> &list)
{
    QMutexLocker lock(&loweredMutex);
    if (loweredContactsCache && loweredContactsCache->list.isSharedWith(list))
        return loweredContactsCache;
    return nullptr;
}

std::shared_ptr<const LoweredSms> cachedSms(const SmsList &list)
{
    QMutexLocker lock(&loweredMutex);
    if (loweredSmsCache && loweredSmsCache->list.isSharedWith(list))
        return loweredSmsCache;
    return nullptr;
}

// When the key in flight was typed (on a steady clock, in milliseconds), 0 when none is.
std::atomic<qint64> keyTypedAt{0};

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count() + 1;
}

// Returns once no key is being answered, or half a second after it was typed: a key whose rows
// never come (its search stopped at quit) holds nothing back for long.
void waitForNoKeyInFlight()
{
    for (qint64 typed = keyTypedAt; typed != 0 && steadyMs() - typed < 500; typed = keyTypedAt)
        QThread::msleep(1);
}

// Frees the records of list, when this is its last reference, a few thousand at a time, pausing
// while a key is answered.
template <class T>
void releaseGently(QList<T> &list)
{
    if (!list.isDetached()) {
        list = QList<T>();
        return;
    }
    while (!list.isEmpty()) {
        waitForNoKeyInFlight();
        list.erase(list.begin() + qMax(0, list.size() - 2048), list.end());
        QThread::usleep(100);
    }
}

// A message list is a few large blocks and the texts its messages share: freed at once.
void releaseGently(SmsList &list)
{
    waitForNoKeyInFlight();
    list = SmsList();
}

// The texts of the lists before their refill may hold the last references to their records: their
// list goes to the releaser in its place among the rows.
template <class Texts, class List>
void letGo(std::shared_ptr<const Texts> &&before, List SearchHitRows::*place)
{
    if (!before)
        return;
    SearchHitRows rows;
    rows.*place = before->list;
    before.reset();
    releaseRowsAway(std::move(rows));
}

// The texts made from the contact list as it is now; those they replace are let go by a pool thread.
std::shared_ptr<const LoweredContacts> loweredContacts()
{
    if (auto cached = cachedContacts(allContacts.snapshot()))
        return cached;
    std::shared_ptr<const LoweredContacts> before; // outlives the lock
    QMutexLocker making(&makingContacts);
    // The list as it is now: it may have been refilled, or made, while this waited.
    const QList<STUTACONTACTDATA> list = allContacts.snapshot();
    if (auto cached = cachedContacts(list))
        return cached;
    auto fresh = std::make_shared<LoweredContacts>();
    fresh->list = list;
    fresh->names.reserve(list.size());
    fresh->numbers.reserve(list.size());
    for (const STUTACONTACTDATA &c : list) {
        fresh->names.append(c.name.toLower());
        QStringList numbers;
        numbers.reserve(c.addresses.size());
        for (const QString &n : c.addresses)
            numbers.append(n.toLower());
        fresh->numbers.append(numbers);
    }
    before = fresh;
    {
        QMutexLocker lock(&loweredMutex);
        std::swap(before, loweredContactsCache);
    }
    making.unlock();
    letGo(std::move(before), &SearchHitRows::contacts);
    return fresh;
}

std::shared_ptr<const LoweredSms> loweredSms()
{
    if (auto cached = cachedSms(allSms.snapshot()))
        return cached;
    std::shared_ptr<const LoweredSms> before; // outlives the lock
    QMutexLocker making(&makingSms);
    const SmsList list = allSms.snapshot();
    if (auto cached = cachedSms(list))
        return cached;
    auto fresh = std::make_shared<LoweredSms>();
    fresh->list = list;
    const QVector<SmsList::Party> &parties = list.parties();
    fresh->partyNames.reserve(parties.size());
    fresh->partyAddresses.reserve(parties.size());
    for (const SmsList::Party &party : parties) {
        fresh->partyNames.append(party.contactName.toLower());
        fresh->partyAddresses.append(party.address.toLower());
    }
    before = fresh;
    {
        QMutexLocker lock(&loweredMutex);
        std::swap(before, loweredSmsCache);
    }
    making.unlock();
    letGo(std::move(before), &SearchHitRows::messages);
    return fresh;
}

// A character lower-cased on its own (ASCII without a table look-up).
inline ushort lowered(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80)
        return u >= 'A' && u <= 'Z' ? ushort(u + ('a' - 'A')) : u;
    return ushort(QChar::toLower(u));
}

// Where the lower-cased key first stands in text, each character of text lower-cased on its own;
// -1 when nowhere. The place is the same in text: nothing is made of it.
int indexOfLowered(QStringView text, const QString &key)
{
    const int n = int(text.size());
    const int k = key.size();
    if (k == 0 || k > n)
        return -1;
    const QChar *t = text.data();
    const QChar *p = key.constData();
    const ushort first = p[0].unicode();
    for (int i = 0, last = n - k; i <= last; ++i) {
        if (lowered(t[i]) != first)
            continue;
        int j = 1;
        while (j < k && lowered(t[i + j]) == p[j].unicode())
            ++j;
        if (j == k)
            return i;
    }
    return -1;
}

// `,"key":"value"` (without the comma for the first field), the value escaped.
void appendField(QString &out, QLatin1String key, const QString &value, bool first = false)
{
    if (!first)
        out += QLatin1Char(',');
    out += QLatin1Char('"');
    out += key;
    out += QLatin1String("\":\"");
    appendJsonEscaped(out, value);
    out += QLatin1Char('"');
}

// The answer's object of a contact hit on one of its numbers.
void appendContactObject(QString &out, const STUTACONTACTDATA &c, const QString &number, const QString &matched)
{
    out += QLatin1Char('{');
    appendField(out, QLatin1String("head"), QStringLiteral("contact"), true);
    appendField(out, QLatin1String("resulthead"), withoutLineBreaks(c.name));
    appendField(out, QLatin1String("resultleft"), number);
    appendField(out, QLatin1String("resultright"), QString());
    appendField(out, QLatin1String("primtKey"), matched);
    appendField(out, QLatin1String("contactId"), c.id);
    appendField(out, QLatin1String("name"), c.name);
    appendField(out, QLatin1String("address"), number);
    appendField(out, QLatin1String("star"), c.star);
    appendField(out, QLatin1String("photo"), c.photo);
    appendField(out, QLatin1String("source"), c.source);
    appendField(out, QLatin1String("firstletter"), c.firstLetter);
    appendField(out, QLatin1String("photourl"), c.photoUrl);
    out += QLatin1Char('}');
}

// The answer's object of a message hit; text is the message's text as the row shows it (without
// line breaks, or the excerpt around a match in it).
void appendSmsObject(QString &out, const STUSMSQUERY &s, const QString &text, const QString &matched)
{
    out += QLatin1Char('{');
    appendField(out, QLatin1String("head"), QStringLiteral("msg"), true);
    appendField(out, QLatin1String("resulthead"), text);
    appendField(out, QLatin1String("resultleft"), s.contactName);
    appendField(out, QLatin1String("resultright"), s.date);
    appendField(out, QLatin1String("primtKey"), matched);
    appendField(out, QLatin1String("sim"), s.sim);
    appendField(out, QLatin1String("msgId"), s.id);
    appendField(out, QLatin1String("address"), s.address);
    appendField(out, QLatin1String("date"), s.date);
    appendField(out, QLatin1String("read"), s.read);
    appendField(out, QLatin1String("status"), s.status);
    appendField(out, QLatin1String("type"), s.type);
    appendField(out, QLatin1String("body"), text);
    appendField(out, QLatin1String("thread_id"), s.threadId);
    appendField(out, QLatin1String("contact_id"), s.contactId);
    appendField(out, QLatin1String("name"), s.contactName);
    appendField(out, QLatin1String("firstletter"), s.pinyin);
    appendField(out, QLatin1String("photourl"), s.photoFile);
    out += QLatin1Char('}');
}

// The objects of pieces written side by side, each object after a comma, as one JSON array.
QString joinedArray(const std::vector<QString> &pieces)
{
    qsizetype size = 1;
    for (const QString &piece : pieces)
        size += piece.size();
    if (size == 1)
        return QString();
    QString json;
    json.reserve(int(size));
    for (const QString &piece : pieces)
        json += piece;
    json[0] = QLatin1Char('[');
    json += QLatin1Char(']');
    return json;
}

// The matched part of text, or a null string when key does not match it.
QString matchIn(PinyinMatcher &matcher, const QString &text, const QString &key)
{
    if (text.size() >= 32768)
        return QString();
    const int found = matcher.find(text.constData(), text.size(), key.constData(), key.size(), true);
    if (found < 0)
        return QString();
    const QString part = text.mid(found & 0x7FFF, found >> 15);
    return part.isNull() ? QString(QLatin1String("")) : part;
}

// Tens of thousands of hits are freed by a pool thread, not while the GUI thread waits.
template <class Container>
void releaseAway(Container &&container)
{
    if (container.size() < 1000)
        return;
    QThreadPool::globalInstance()->start([held = std::move(container)]() mutable { held = Container(); });
}

} // namespace

void prepareSearchTexts()
{
    loweredContacts();
    loweredSms();
}

void releaseRowsAway(SearchHitRows &&rows)
{
    const bool lastOfAList = rows.messages.isDetached() || rows.contacts.isDetached();
    if (!lastOfAList && rows.contactHits.size() + rows.smsHits.size() < 1000)
        return;
    QThreadPool::globalInstance()->start([rows = std::move(rows), lastOfAList]() mutable {
        releaseGently(rows.messages);
        releaseGently(rows.contacts);
        rows = SearchHitRows();
        // A list freed here leaves hundreds of thousands of small pieces, which the allocator
        // sorts back in at the next large request in their arena, perhaps the GUI thread's;
        // sorted in here instead, away from it.
        if (lastOfAList) {
            waitForNoKeyInFlight();
            giveBackFreedMemory();
        }
    });
}

void setKeyInFlight(bool inFlight)
{
    keyTypedAt = inFlight ? steadyMs() : 0;
}

void prepareSearchTextsSoon()
{
    // A refill sends a notice per list, pushes send them often: one task waits at a time. The flag
    // drops as the task starts, so a notice that comes while it runs queues the next.
    static std::atomic<bool> queued{false};
    if (queued.exchange(true))
        return;
    QThreadPool::globalInstance()->start([] {
        queued = false;
        prepareSearchTexts();
    });
}

QString withoutLineBreaks(QString text)
{
    text.remove(QStringLiteral("\r\n"));
    text.remove(QLatin1Char('\n'));
    return text;
}

QString searchExcerpt(const QString &text, int p, int k)
{
    const int window = 10;
    const int L = text.size();
    if (k >= window)
        return text.mid(p, k);
    if (L <= window)
        return text;
    const int w = window - k;
    const int a = L - p - k;
    int before = 0;
    int after = 0;
    if (w == 1) {
        if (p >= 1)
            before = 1;
        else
            after = 1;
    } else {
        const int c = w / 2;
        const int d = w - c;
        if (p > d && a >= c) {
            before = d;
            after = c;
        } else if (p > d) {
            after = a;
            before = std::min(p, d + (c - a));
        } else if (p == d) {
            before = d;
            after = std::min(a, c);
        } else {
            before = p;
            after = std::min(a, w - p);
        }
    }
    return text.mid(p - before, before + k + after);
}

QStringList contactHitObjects(const STUTACONTACTDATASEARCHRESULT &hit)
{
    QStringList objects;
    for (const QString &number : hit.contact.addresses) {
        QString object;
        appendContactObject(object, hit.contact, number, hit.matchedText);
        objects.append(object);
    }
    return objects;
}

QString smsHitObject(const STUSMSQUERYSEARCHRESULT &hit)
{
    QString object;
    appendSmsObject(object, hit.sms, withoutLineBreaks(hit.sms.body), hit.matchedText);
    return object;
}

SearchContact::SearchContact() = default;

SearchContact::~SearchContact()
{
    wait();
}

void SearchContact::setParams(int c, const QString &t, const QString &key)
{
    code = c;
    tag = t;
    keyword = key.toLower();
    connect(this, &QThread::finished, this, &SearchContact::slotSearchContactFinish);
    connect(this, &SearchContact::signalSearchContact, this, &SearchContact::slotSearchContact, Qt::DirectConnection);
}

void SearchContact::run()
{
    emit signalSearchContact();
}

void SearchContact::slotSearchContact()
{
    const std::shared_ptr<const LoweredContacts> lowered = loweredContacts();
    const bool lookup = code == 120001;
    // What the key matches, found side by side in parts of the list: per contact its name, or
    // else each of its numbers it matches (number -1: the name; the match as it stands).
    const int listSize = lowered->list.size();
    // A name costs more to match than a message text: the parts are smaller.
    const int parts = partsFor(listSize, smallestSlice / 8);
    std::vector<QVector<SearchContactHit>> matchedIn(size_t(qMax(parts, 1)));
    inParallel(parts, [&](int part) {
        PinyinMatcher matcher;
        QVector<SearchContactHit> &into = matchedIn[size_t(part)];
        for (int i = int(qint64(listSize) * part / parts), end = int(qint64(listSize) * (part + 1) / parts); i < end; ++i) {
            if (i % cancelCheckEvery == 0 && m_cancelled)
                return;
            const QString onName = matchIn(matcher, lowered->names.at(i), keyword);
            if (!onName.isNull()) {
                into.append({i, -1, onName});
                continue;
            }
            const QStringList &numbers = lowered->numbers.at(i);
            for (int n = 0; n < numbers.size(); ++n) {
                const QString onNumber = matchIn(matcher, numbers.at(n), keyword);
                if (!onNumber.isNull())
                    into.append({i, n, onNumber});
            }
        }
    });
    if (m_cancelled)
        return;
    for (QVector<SearchContactHit> &partFound : matchedIn)
        m_found += std::move(partFound);
    if (lookup) {
        for (const SearchContactHit &f : qAsConst(m_found)) {
            const STUTACONTACTDATA &contact = lowered->list.at(f.contact);
            if (f.number < 0) {
                for (const QString &number : contact.addresses)
                    entries.append({contact.id, contact.name, number, contact.firstLetter, contact.photoUrl, QStringLiteral("0")});
            } else {
                entries.append({contact.id, contact.name, lowered->numbers.at(f.contact).at(f.number), contact.firstLetter,
                                contact.photoUrl, QStringLiteral("0")});
            }
        }
        std::stable_sort(entries.begin(), entries.end(), [](const STUTACONTACTLIST &a, const STUTACONTACTLIST &b) {
            return a.pinyin.toLower() < b.pinyin.toLower();
        });
        for (const STUTACONTACTLIST &e : qAsConst(entries)) {
            QString item(QLatin1Char('{'));
            appendField(item, QLatin1String("id"), e.contactId, true);
            appendField(item, QLatin1String("name"), e.name);
            appendField(item, QLatin1String("address"), e.number);
            appendField(item, QLatin1String("firstletter"), e.pinyin);
            appendField(item, QLatin1String("photourl"), e.photoUrl);
            appendField(item, QLatin1String("iscontactSelect"), e.selected);
            item += QLatin1Char('}');
            items.append(item);
        }
        return;
    }
    // The search box's rows, a row per number, one object of the answer each.
    QVector<SearchContactHit> contactHits;
    for (const SearchContactHit &f : qAsConst(m_found)) {
        const int numbers = lowered->numbers.at(f.contact).size();
        for (int n = qMax(f.number, 0), end = f.number < 0 ? numbers : f.number + 1; n < end; ++n)
            contactHits.append({f.contact, n, f.matched});
    }
    rows.contacts = lowered->list;
    rows.contactHits = contactHits;
    emit signalRowsReady();
    if (!writeJson || m_cancelled)
        return;
    // The answer's array, an object per row, written by parts side by side.
    const int rowParts = partsFor(contactHits.size(), smallestSlice / 4);
    std::vector<QString> pieces(static_cast<size_t>(rowParts));
    inParallel(rowParts, [&](int part) {
        QString &piece = pieces[size_t(part)];
        const int from = int(qint64(contactHits.size()) * part / rowParts);
        const int end = int(qint64(contactHits.size()) * (part + 1) / rowParts);
        piece.reserve((end - from) * 320);
        for (int r = from; r < end; ++r) {
            const SearchContactHit &hit = contactHits.at(r);
            const STUTACONTACTDATA &contact = lowered->list.at(hit.contact);
            piece += QLatin1Char(',');
            appendContactObject(piece, contact, contact.addresses.at(hit.number), hit.matched);
        }
    });
    json = joinedArray(pieces);
}

void SearchContact::slotSearchContactFinish()
{
    if (!m_cancelled) {
        if (code == 120001) {
            emit signalContactSearchFinish(code, tag, items);
        } else {
            if (isSignalConnected(QMetaMethod::fromSignal(&SearchContact::signalSearchContactFinish))) {
                // A name hit holds the contact, a number hit the contact with that number alone.
                for (const SearchContactHit &f : qAsConst(m_found)) {
                    const STUTACONTACTDATA &contact = rows.contacts.at(f.contact);
                    if (f.number < 0) {
                        hits.append({contact, f.matched});
                    } else {
                        STUTACONTACTDATA one = contact;
                        one.addresses = QStringList{contact.addresses.at(f.number)};
                        hits.append({one, f.matched});
                    }
                }
                emit signalSearchContactFinish(hits);
            }
            emit signalSearchDone();
        }
    }
    releaseAway(std::move(hits));
    releaseAway(std::move(m_found));
    releaseRowsAway(std::move(rows));
    deleteLater();
}

SearchSms::SearchSms() = default;

SearchSms::~SearchSms()
{
    wait();
}

void SearchSms::setKeyword(const QString &key)
{
    keyword = key.toLower();
    connect(this, &QThread::finished, this, &SearchSms::slotSearchSmsFinish);
    connect(this, &SearchSms::signalSearchSms, this, &SearchSms::slotSearchSms, Qt::DirectConnection);
}

void SearchSms::run()
{
    emit signalSearchSms();
}

namespace {

// One part of the message list, searched by a thread of its own: its hits, then, once they are the
// pop-up's rows, their objects of the answer.
struct SmsSlice
{
    int from = 0;
    int to = 0;
    QVector<SearchSmsHit> found; // moved to the rows once every part is done
    int first = 0;               // the place of the part's first hit among the rows
    int count = 0;
    QString json;                // its objects, each after a comma
};

// What the key matches in each party's name and number (null: nothing).
struct SmsKeyMatches
{
    QVector<QString> names;
    QVector<QString> addresses;
};

void searchSmsSlice(const LoweredSms &lowered, const SmsKeyMatches &matches, const QString &keyword,
                    const std::atomic<bool> &cancelled, SmsSlice &slice)
{
    for (int i = slice.from; i < slice.to; ++i) {
        if (i % cancelCheckEvery == 0 && cancelled)
            return;
        const int party = lowered.list.partyIndex(i);
        const QString &onName = matches.names.at(party);
        const QString &matched = onName.isNull() ? matches.addresses.at(party) : onName;
        if (!matched.isNull()) {
            slice.found.append({i, matched, -1});
            continue;
        }
        if (keyword.isEmpty())
            continue;
        const int at = indexOfLowered(lowered.list.bodyView(i), keyword);
        if (at >= 0)
            slice.found.append({i, QString(), at});
    }
}

// Writes the objects of the slice's hits (rows.smsHits[first, first + count)), each after a comma.
void writeSmsSlice(const SearchHitRows &rows, SmsSlice &slice)
{
    slice.json.reserve(slice.count * 420);
    for (int k = slice.first; k < slice.first + slice.count; ++k) {
        const SearchSmsHit &hit = rows.smsHits.at(k);
        slice.json += QLatin1Char(',');
        appendSmsObject(slice.json, rows.messages.at(hit.sms), rows.smsText(hit), rows.smsMatched(hit));
    }
}

} // namespace

void SearchSms::slotSearchSms()
{
    const std::shared_ptr<const LoweredSms> lowered = loweredSms();
    // A long list is cut in parts searched side by side; the answer keeps the list's order.
    const int size = lowered->list.size();
    const int parts = partsFor(size);
    // Each party's name and number is matched once, side by side.
    SmsKeyMatches matches;
    matches.names.resize(lowered->partyNames.size());
    matches.addresses.resize(lowered->partyAddresses.size());
    QString *names = matches.names.data();
    QString *addresses = matches.addresses.data();
    inParallel(parts, [&](int part) {
        PinyinMatcher matcher;
        const auto matchRange = [&](const QVector<QString> &texts, QString *into) {
            const int n = texts.size();
            for (int k = n * qint64(part) / parts, end = n * qint64(part + 1) / parts; k < end; ++k) {
                if (k % cancelCheckEvery == 0 && m_cancelled)
                    return;
                into[k] = matchIn(matcher, texts.at(k), keyword);
            }
        };
        matchRange(lowered->partyNames, names);
        matchRange(lowered->partyAddresses, addresses);
    });
    if (m_cancelled)
        return;
    std::vector<SmsSlice> slices(size_t(qMax(parts, 1)));
    for (int i = 0; i < parts; ++i) {
        slices[size_t(i)].from = int(qint64(size) * i / parts);
        slices[size_t(i)].to = int(qint64(size) * (i + 1) / parts);
    }
    inParallel(parts, [&](int i) { searchSmsSlice(*lowered, matches, keyword, m_cancelled, slices[size_t(i)]); });
    if (m_cancelled)
        return;

    // The pop-up's rows first: they can be shown while the answer is written. From here on this
    // thread only reads them, as the GUI thread may share them.
    QVector<SearchSmsHit> found;
    int hitCount = 0;
    for (SmsSlice &slice : slices) {
        slice.first = hitCount;
        slice.count = slice.found.size();
        hitCount += slice.count;
    }
    found.reserve(hitCount);
    for (SmsSlice &slice : slices) {
        for (SearchSmsHit &hit : slice.found)
            found.append(std::move(hit));
        slice.found = QVector<SearchSmsHit>();
    }
    rows.messages = lowered->list;
    rows.smsHits = std::move(found);
    rows.keyLength = keyword.size();
    emit signalRowsReady();
    if (!writeJson || hitCount == 0 || m_cancelled)
        return;

    // The answer's array: the parts write their objects side by side.
    inParallel(parts, [&](int i) { writeSmsSlice(rows, slices[size_t(i)]); });
    std::vector<QString> pieces;
    pieces.reserve(slices.size());
    for (SmsSlice &slice : slices)
        pieces.push_back(std::move(slice.json));
    json = joinedArray(pieces);
}

void SearchSms::slotSearchSmsFinish()
{
    if (!m_cancelled) {
        if (isSignalConnected(QMetaMethod::fromSignal(&SearchSms::signalSearchSmsFinish))) {
            hits.reserve(rows.smsHits.size());
            for (const SearchSmsHit &hit : qAsConst(rows.smsHits))
                hits.append(rows.smsResult(hit));
            emit signalSearchSmsFinish(hits);
        }
        emit signalSearchDone();
    }
    releaseAway(std::move(hits));
    releaseRowsAway(std::move(rows));
    deleteLater();
}
