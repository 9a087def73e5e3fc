#include "contacts/searchthreads.h"

#include "agent/reply/resultstores.h"
#include "contacts/searchhitsmodel.h"
#include "store/jsontext.h"

#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <malloc.h>
#include <vector>

// The lists' texts lower-cased, kept while the list they were made from is not refilled, with each
// entry's JSON object of the search box's answer cut around the texts that depend on the key, so a
// keystroke only copies pieces.
struct LoweredContacts
{
    QList<STUTACONTACTDATA> list;
    QVector<QString> names;
    QVector<QStringList> numbers;
    // Per number of the contact: the object up to the open "primtKey" value, and from its close.
    QVector<QStringList> jsonBefore;
    QVector<QStringList> jsonAfter;
};

struct LoweredSms
{
    QList<STUSMSQUERY> list;
    QVector<QString> names;
    QVector<QString> addresses;
    QVector<QString> bodies;
    // The object after its "resulthead" value with empty "primtKey" and "body" values; where those
    // two values go; the text without line breaks, escaped.
    QVector<QString> json;
    QVector<int> primtKeyAt;
    QVector<int> bodyAt;
    QVector<QString> escapedBodies;
    // The distinct names and numbers, and which of them each message has.
    QVector<QString> distinctNames;
    QVector<QString> distinctAddresses;
    QVector<int> nameOf;
    QVector<int> addressOf;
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

QString quoted(const QString &key, const QString &value)
{
    return QLatin1Char('"') + key + QStringLiteral("\":\"") + escapeJsonText(value) + QLatin1Char('"');
}

const QString &smsObjectOpen()
{
    static const QString open = QStringLiteral("{\"head\":\"msg\",\"resulthead\":\"");
    return open;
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

std::shared_ptr<const LoweredSms> cachedSms(const QList<STUSMSQUERY> &list)
{
    QMutexLocker lock(&loweredMutex);
    if (loweredSmsCache && loweredSmsCache->list.isSharedWith(list))
        return loweredSmsCache;
    return nullptr;
}

// made, when given, is set when the texts were made here.
std::shared_ptr<const LoweredContacts> loweredContacts(bool *made = nullptr)
{
    if (auto cached = cachedContacts(allContacts.snapshot()))
        return cached;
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
        QStringList before;
        QStringList after;
        const QString head = quoted(QStringLiteral("resulthead"), withoutLineBreaks(c.name));
        const QString tail = QLatin1Char(',')
                             + QStringList{quoted(QStringLiteral("star"), c.star), quoted(QStringLiteral("photo"), c.photo),
                                           quoted(QStringLiteral("source"), c.source),
                                           quoted(QStringLiteral("firstletter"), c.firstLetter),
                                           quoted(QStringLiteral("photourl"), c.photoUrl)}
                                   .join(QLatin1Char(','))
                             + QLatin1Char('}');
        const QString idAndName = QStringLiteral("\",") + quoted(QStringLiteral("contactId"), c.id) + QLatin1Char(',')
                                  + quoted(QStringLiteral("name"), c.name) + QLatin1Char(',');
        for (const QString &n : c.addresses) {
            numbers.append(n.toLower());
            before.append(QStringLiteral("{\"head\":\"contact\",") + head + QLatin1Char(',')
                          + quoted(QStringLiteral("resultleft"), n) + QStringLiteral(",\"resultright\":\"\",\"primtKey\":\""));
            after.append(idAndName + quoted(QStringLiteral("address"), n) + tail);
        }
        fresh->numbers.append(numbers);
        fresh->jsonBefore.append(before);
        fresh->jsonAfter.append(after);
    }
    // The texts of the list before its refill are freed here, after the lock.
    std::shared_ptr<const LoweredContacts> before = fresh;
    {
        QMutexLocker lock(&loweredMutex);
        std::swap(before, loweredContactsCache);
    }
    if (made)
        *made = true;
    return fresh;
}

std::shared_ptr<const LoweredSms> loweredSms(bool *made = nullptr)
{
    if (auto cached = cachedSms(allSms.snapshot()))
        return cached;
    QMutexLocker making(&makingSms);
    const QList<STUSMSQUERY> list = allSms.snapshot();
    if (auto cached = cachedSms(list))
        return cached;
    auto fresh = std::make_shared<LoweredSms>();
    fresh->list = list;
    const int n = list.size();
    fresh->names.resize(n);
    fresh->addresses.resize(n);
    fresh->bodies.resize(n);
    fresh->json.resize(n);
    fresh->primtKeyAt.resize(n);
    fresh->bodyAt.resize(n);
    fresh->escapedBodies.resize(n);
    // Made side by side, each part into its own places.
    QString *names = fresh->names.data();
    QString *addresses = fresh->addresses.data();
    QString *bodies = fresh->bodies.data();
    QString *jsons = fresh->json.data();
    int *primtKeyAt = fresh->primtKeyAt.data();
    int *bodyAt = fresh->bodyAt.data();
    QString *escapedBodies = fresh->escapedBodies.data();
    const int parts = partsFor(n);
    inParallel(parts, [&](int part) {
        for (int i = n * qint64(part) / parts, end = n * qint64(part + 1) / parts; i < end; ++i) {
            const STUSMSQUERY &s = list.at(i);
            names[i] = s.contactName.toLower();
            addresses[i] = s.address.toLower();
            bodies[i] = s.body.toLower();
            QString json = QStringLiteral("\",") + quoted(QStringLiteral("resultleft"), s.contactName) + QLatin1Char(',')
                           + quoted(QStringLiteral("resultright"), s.date) + QStringLiteral(",\"primtKey\":\"");
            primtKeyAt[i] = json.size();
            json += QStringLiteral("\",")
                    + QStringList{quoted(QStringLiteral("sim"), s.sim), quoted(QStringLiteral("msgId"), s.id),
                                  quoted(QStringLiteral("address"), s.address), quoted(QStringLiteral("date"), s.date),
                                  quoted(QStringLiteral("read"), s.read), quoted(QStringLiteral("status"), s.status),
                                  quoted(QStringLiteral("type"), s.type)}
                          .join(QLatin1Char(','))
                    + QStringLiteral(",\"body\":\"");
            bodyAt[i] = json.size();
            json += QStringLiteral("\",")
                    + QStringList{quoted(QStringLiteral("thread_id"), s.threadId),
                                  quoted(QStringLiteral("contact_id"), s.contactId),
                                  quoted(QStringLiteral("name"), s.contactName),
                                  quoted(QStringLiteral("firstletter"), s.pinyin), quoted(QStringLiteral("photourl"), s.photoFile)}
                          .join(QLatin1Char(','))
                    + QLatin1Char('}');
            jsons[i] = json;
            escapedBodies[i] = escapeJsonText(withoutLineBreaks(s.body));
        }
    });
    // Many messages share a name and a number: each distinct one is matched once per key.
    const auto distinct = [n](const QVector<QString> &texts, QVector<QString> *values, QVector<int> *of) {
        QHash<QString, int> seen;
        of->resize(n);
        for (int i = 0; i < n; ++i) {
            auto it = seen.constFind(texts.at(i));
            if (it == seen.constEnd()) {
                it = seen.insert(texts.at(i), values->size());
                values->append(texts.at(i));
            }
            (*of)[i] = it.value();
        }
    };
    distinct(fresh->names, &fresh->distinctNames, &fresh->nameOf);
    distinct(fresh->addresses, &fresh->distinctAddresses, &fresh->addressOf);
    // The texts of the list before its refill are freed here, after the lock.
    std::shared_ptr<const LoweredSms> before = fresh;
    {
        QMutexLocker lock(&loweredMutex);
        std::swap(before, loweredSmsCache);
    }
    if (made)
        *made = true;
    return fresh;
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

// The escaped form of the matched texts, made once per distinct text in a row of equal ones.
class EscapedMatch
{
public:
    const QString &of(const QString &matched)
    {
        if (!m_made || matched != m_raw) {
            m_raw = matched;
            m_escaped = escapeJsonText(matched);
            m_made = true;
        }
        return m_escaped;
    }

private:
    QString m_raw;
    QString m_escaped;
    bool m_made = false;
};

} // namespace

void prepareSearchTexts()
{
    bool made = false;
    loweredContacts(&made);
    loweredSms(&made);
    // The lists before the refill were freed just now, in hundreds of thousands of small pieces,
    // which the allocator sorts back in at the next large request in their arena, perhaps the GUI
    // thread's; sorted in here instead, away from it.
    if (made)
        malloc_trim(0);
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
    const STUTACONTACTDATA &c = hit.contact;
    for (const QString &number : c.addresses) {
        const QStringList fields = {
            quoted(QStringLiteral("head"), QStringLiteral("contact")),
            quoted(QStringLiteral("resulthead"), withoutLineBreaks(c.name)),
            quoted(QStringLiteral("resultleft"), number),
            quoted(QStringLiteral("resultright"), QString()),
            quoted(QStringLiteral("primtKey"), hit.matchedText),
            quoted(QStringLiteral("contactId"), c.id),
            quoted(QStringLiteral("name"), c.name),
            quoted(QStringLiteral("address"), number),
            quoted(QStringLiteral("star"), c.star),
            quoted(QStringLiteral("photo"), c.photo),
            quoted(QStringLiteral("source"), c.source),
            quoted(QStringLiteral("firstletter"), c.firstLetter),
            quoted(QStringLiteral("photourl"), c.photoUrl),
        };
        objects.append(QLatin1Char('{') + fields.join(QLatin1Char(',')) + QLatin1Char('}'));
    }
    return objects;
}

QString smsHitObject(const STUSMSQUERYSEARCHRESULT &hit)
{
    const STUSMSQUERY &s = hit.sms;
    const QString body = withoutLineBreaks(s.body);
    const QStringList fields = {
        quoted(QStringLiteral("head"), QStringLiteral("msg")),
        quoted(QStringLiteral("resulthead"), body),
        quoted(QStringLiteral("resultleft"), s.contactName),
        quoted(QStringLiteral("resultright"), s.date),
        quoted(QStringLiteral("primtKey"), hit.matchedText),
        quoted(QStringLiteral("sim"), s.sim),
        quoted(QStringLiteral("msgId"), s.id),
        quoted(QStringLiteral("address"), s.address),
        quoted(QStringLiteral("date"), s.date),
        quoted(QStringLiteral("read"), s.read),
        quoted(QStringLiteral("status"), s.status),
        quoted(QStringLiteral("type"), s.type),
        quoted(QStringLiteral("body"), body),
        quoted(QStringLiteral("thread_id"), s.threadId),
        quoted(QStringLiteral("contact_id"), s.contactId),
        quoted(QStringLiteral("name"), s.contactName),
        quoted(QStringLiteral("firstletter"), s.pinyin),
        quoted(QStringLiteral("photourl"), s.photoFile),
    };
    return QLatin1Char('{') + fields.join(QLatin1Char(',')) + QLatin1Char('}');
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
    // What the key matched: the contact, the number (-1: the name, so every number) and the match.
    struct Found
    {
        int contact;
        int number;
        QString matched;
    };
    // What the key matches, found side by side in parts of the list: per contact its name, or
    // else each of its numbers it matches (number -1: the name; the match as it stands).
    const int listSize = lowered->list.size();
    // A name costs more to match than a message text: the parts are smaller.
    const int parts = partsFor(listSize, smallestSlice / 8);
    std::vector<QVector<Found>> matchedIn(size_t(qMax(parts, 1)));
    inParallel(parts, [&](int part) {
        PinyinMatcher matcher;
        QVector<Found> &into = matchedIn[size_t(part)];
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
    // The search box's rows, a row per number, one object of the answer each.
    QVector<SearchContactHit> contactHits;
    if (!lookup) {
        // The pop-up's rows first: they can be shown while the answer is written.
        for (const QVector<Found> &partFound : matchedIn) {
            for (const Found &f : partFound) {
                const int numbers = lowered->numbers.at(f.contact).size();
                for (int n = qMax(f.number, 0), end = f.number < 0 ? numbers : f.number + 1; n < end; ++n)
                    contactHits.append({f.contact, n, f.matched});
            }
        }
        rows.contacts = lowered->list;
        rows.contactHits = contactHits;
        emit signalRowsReady();
    }
    for (const QVector<Found> &partFound : matchedIn) {
        for (const Found &f : partFound) {
            const STUTACONTACTDATA &contact = lowered->list.at(f.contact);
            if (lookup) {
                if (f.number < 0) {
                    for (const QString &number : contact.addresses)
                        entries.append({contact.id, contact.name, number, contact.firstLetter, contact.photoUrl, QStringLiteral("0")});
                } else {
                    entries.append({contact.id, contact.name, lowered->numbers.at(f.contact).at(f.number), contact.firstLetter,
                                    contact.photoUrl, QStringLiteral("0")});
                }
            } else if (f.number < 0) {
                hits.append({contact, f.matched});
            } else {
                STUTACONTACTDATA one = contact;
                one.addresses = QStringList{contact.addresses.at(f.number)};
                hits.append({one, f.matched});
            }
        }
    }
    if (lookup) {
        std::stable_sort(entries.begin(), entries.end(), [](const STUTACONTACTLIST &a, const STUTACONTACTLIST &b) {
            return a.pinyin.toLower() < b.pinyin.toLower();
        });
        for (const STUTACONTACTLIST &e : qAsConst(entries)) {
            items.append(QLatin1Char('{')
                         + QStringList{quoted(QStringLiteral("id"), e.contactId), quoted(QStringLiteral("name"), e.name),
                                       quoted(QStringLiteral("address"), e.number),
                                       quoted(QStringLiteral("firstletter"), e.pinyin),
                                       quoted(QStringLiteral("photourl"), e.photoUrl),
                                       quoted(QStringLiteral("iscontactSelect"), e.selected)}
                               .join(QLatin1Char(','))
                         + QLatin1Char('}'));
        }
        return;
    }
    if (m_cancelled)
        return;
    // The answer's array, an object per row: measured first and then written in one go.
    if (contactHits.isEmpty())
        return;
    EscapedMatch escaped;
    QVector<QString> matched(contactHits.size());
    qsizetype size = 2;
    for (int r = 0; r < contactHits.size(); ++r) {
        const SearchContactHit &hit = contactHits.at(r);
        matched[r] = escaped.of(hit.matched);
        size += lowered->jsonBefore.at(hit.contact).at(hit.number).size() + matched.at(r).size()
                + lowered->jsonAfter.at(hit.contact).at(hit.number).size() + 1;
    }
    json.reserve(int(size));
    json.append(QLatin1Char('['));
    for (int r = 0; r < contactHits.size(); ++r) {
        const SearchContactHit &hit = contactHits.at(r);
        if (r > 0)
            json.append(QLatin1Char(','));
        json.append(lowered->jsonBefore.at(hit.contact).at(hit.number));
        json.append(matched.at(r));
        json.append(lowered->jsonAfter.at(hit.contact).at(hit.number));
    }
    json.append(QLatin1Char(']'));
}

void SearchContact::slotSearchContactFinish()
{
    if (!m_cancelled) {
        if (code == 120001)
            emit signalContactSearchFinish(code, tag, items);
        else
            emit signalSearchContactFinish(hits);
    }
    releaseAway(std::move(hits));
    releaseAway(std::move(rows.contactHits));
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

// One part of the message list, searched by a thread of its own: its hits (the message, the match,
// for a hit in the text the excerpt), then, once they are the pop-up's rows, their escaped texts
// for the answer.
struct SmsSlice
{
    int from = 0;
    int to = 0;
    QVector<SearchSmsHit> found; // moved to the rows once every part is done
    int first = 0;               // the place of the part's first hit among the rows
    int count = 0;
    QVector<QString> matched;    // escaped, per hit
    QVector<QString> excerpts;   // escaped, per hit; null for a hit on the name or number
    qsizetype jsonSize = 0;      // its objects, each with the comma before it
};

// What the key matches in each distinct name and number (null: nothing).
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
        const QString &onName = matches.names.at(lowered.nameOf.at(i));
        const QString &matched = onName.isNull() ? matches.addresses.at(lowered.addressOf.at(i)) : onName;
        if (!matched.isNull()) {
            slice.found.append({i, matched, QString()});
            continue;
        }
        if (keyword.isEmpty())
            continue;
        const QString &body = lowered.list.at(i).body;
        const int at = lowered.bodies.at(i).indexOf(keyword);
        if (at < 0 || lowered.bodies.at(i).size() != body.size())
            continue;
        slice.found.append({i, body.mid(at, keyword.size()), withoutLineBreaks(searchExcerpt(body, at, keyword.size()))});
    }
}

// The escaped texts of the slice's hits (rows[first, first + count)) and the size of its objects.
void escapeSmsSlice(const LoweredSms &lowered, const QVector<SearchSmsHit> &rows, SmsSlice &slice)
{
    EscapedMatch escaped;
    const QString &open = smsObjectOpen();
    slice.matched.resize(slice.count);
    slice.excerpts.resize(slice.count);
    for (int k = 0; k < slice.count; ++k) {
        const SearchSmsHit &hit = rows.at(slice.first + k);
        slice.matched[k] = escaped.of(hit.matched);
        if (!hit.excerpt.isNull())
            slice.excerpts[k] = escapeJsonText(hit.excerpt);
        const QString &text = hit.excerpt.isNull() ? lowered.escapedBodies.at(hit.sms) : slice.excerpts.at(k);
        slice.jsonSize += 1 + open.size() + 2 * text.size() + slice.matched.at(k).size() + lowered.json.at(hit.sms).size();
    }
}

// Writes the slice's objects at to, each after a comma: the object's start, the text (or its
// excerpt) as "resulthead", the cached middle with the match and the text again as "body", the
// cached end.
void writeSmsSlice(const LoweredSms &lowered, const QVector<SearchSmsHit> &rows, const SmsSlice &slice, QChar *to)
{
    const auto put = [&to](const QString &text, int from, int end) {
        std::copy(text.constData() + from, text.constData() + end, to);
        to += end - from;
    };
    const QString &open = smsObjectOpen();
    for (int k = 0; k < slice.count; ++k) {
        const int sms = rows.at(slice.first + k).sms;
        const QString &text = slice.excerpts.at(k).isNull() ? lowered.escapedBodies.at(sms) : slice.excerpts.at(k);
        const QString &rest = lowered.json.at(sms);
        const int primtKeyAt = lowered.primtKeyAt.at(sms);
        const int bodyAt = lowered.bodyAt.at(sms);
        *to++ = QLatin1Char(',');
        put(open, 0, open.size());
        put(text, 0, text.size());
        put(rest, 0, primtKeyAt);
        put(slice.matched.at(k), 0, slice.matched.at(k).size());
        put(rest, primtKeyAt, bodyAt);
        put(text, 0, text.size());
        put(rest, bodyAt, rest.size());
    }
}

} // namespace

void SearchSms::slotSearchSms()
{
    const std::shared_ptr<const LoweredSms> lowered = loweredSms();
    // A long list is cut in parts searched side by side; the answer keeps the list's order.
    const int size = lowered->list.size();
    const int parts = partsFor(size);
    // Each distinct name and number is matched once, side by side.
    SmsKeyMatches matches;
    matches.names.resize(lowered->distinctNames.size());
    matches.addresses.resize(lowered->distinctAddresses.size());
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
        matchRange(lowered->distinctNames, names);
        matchRange(lowered->distinctAddresses, addresses);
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
    rows.smsHits = found;
    emit signalRowsReady();

    // The answer's array: "[" in place of the first object's comma, then "]". The parts escape
    // their texts, then write their objects side by side while this thread makes room for the
    // hits the finish signal carries; then every thread fills a share of the hits (a hit's copy
    // touches a dozen texts of the list, far apart in memory: one thread alone would wait on them
    // for milliseconds).
    if (hitCount > 0) {
        inParallel(parts, [&](int i) { escapeSmsSlice(*lowered, found, slices[size_t(i)]); });
        qsizetype jsonSize = 0;
        for (const SmsSlice &slice : slices)
            jsonSize += slice.jsonSize;
        json = QString(int(jsonSize + 1), Qt::Uninitialized);
        QChar *base = json.data();
        std::vector<QChar *> starts;
        for (const SmsSlice &slice : slices) {
            starts.push_back(base);
            base += slice.jsonSize;
        }
        inParallel(parts + 1, [&](int i) {
            if (i > 0) {
                writeSmsSlice(*lowered, found, slices[size_t(i - 1)], starts[size_t(i - 1)]);
                return;
            }
            hits.reserve(hitCount);
            for (int k = 0; k < hitCount; ++k)
                hits.append(STUSMSQUERYSEARCHRESULT());
        });
        // The list is not shared while it is filled: each share's elements are its own.
        inParallel(parts, [&](int i) {
            const SmsSlice &slice = slices[size_t(i)];
            for (int k = slice.first; k < slice.first + slice.count; ++k) {
                const SearchSmsHit &f = found.at(k);
                STUSMSQUERYSEARCHRESULT &hit = hits[k];
                hit.sms = lowered->list.at(f.sms);
                hit.matchedText = f.matched;
                if (!f.excerpt.isNull())
                    hit.sms.body = f.excerpt;
            }
        });
        json[0] = QLatin1Char('[');
        json[json.size() - 1] = QLatin1Char(']');
    }
    // The parts' pieces are many small texts: a pool thread frees them.
    if (hitCount >= 1000) {
        QThreadPool::globalInstance()->start([held = std::move(slices), found = std::move(found)]() mutable {
            held.clear();
            found = QVector<SearchSmsHit>();
        });
    }
}

void SearchSms::slotSearchSmsFinish()
{
    if (!m_cancelled)
        emit signalSearchSmsFinish(hits);
    releaseAway(std::move(hits));
    releaseAway(std::move(rows.smsHits));
    deleteLater();
}
