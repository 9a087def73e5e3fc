#include "contacts/searchthreads.h"

#include "agent/reply/resultstores.h"
#include "contacts/searchhitsmodel.h"
#include "store/jsontext.h"

#include <QMutex>

#include <algorithm>

// The lists' texts lower-cased, kept while the list they were made from is not refilled.
struct LoweredContacts
{
    QList<STUTACONTACTDATA> list;
    QVector<QString> names;
    QVector<QStringList> numbers;
};

struct LoweredSms
{
    QList<STUSMSQUERY> list;
    QVector<QString> names;
    QVector<QString> addresses;
    QVector<QString> bodies;
};

namespace {

constexpr int cancelCheckEvery = 256;

QMutex loweredMutex;
std::shared_ptr<const LoweredContacts> loweredContactsCache;
std::shared_ptr<const LoweredSms> loweredSmsCache;

std::shared_ptr<const LoweredContacts> loweredContacts()
{
    const QList<STUTACONTACTDATA> list = allContacts.snapshot();
    {
        QMutexLocker lock(&loweredMutex);
        if (loweredContactsCache && loweredContactsCache->list.isSharedWith(list))
            return loweredContactsCache;
    }
    auto made = std::make_shared<LoweredContacts>();
    made->list = list;
    made->names.reserve(list.size());
    made->numbers.reserve(list.size());
    for (const STUTACONTACTDATA &c : list) {
        made->names.append(c.name.toLower());
        QStringList numbers;
        for (const QString &n : c.addresses)
            numbers.append(n.toLower());
        made->numbers.append(numbers);
    }
    QMutexLocker lock(&loweredMutex);
    loweredContactsCache = made;
    return made;
}

std::shared_ptr<const LoweredSms> loweredSms()
{
    const QList<STUSMSQUERY> list = allSms.snapshot();
    {
        QMutexLocker lock(&loweredMutex);
        if (loweredSmsCache && loweredSmsCache->list.isSharedWith(list))
            return loweredSmsCache;
    }
    auto made = std::make_shared<LoweredSms>();
    made->list = list;
    made->names.reserve(list.size());
    made->addresses.reserve(list.size());
    made->bodies.reserve(list.size());
    for (const STUSMSQUERY &s : list) {
        made->names.append(s.contactName.toLower());
        made->addresses.append(s.address.toLower());
        made->bodies.append(s.body.toLower());
    }
    QMutexLocker lock(&loweredMutex);
    loweredSmsCache = made;
    return made;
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

QString quoted(const QString &key, const QString &value)
{
    return QLatin1Char('"') + key + QStringLiteral("\":\"") + escapeJsonText(value) + QLatin1Char('"');
}

} // namespace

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
    for (int i = 0; i < lowered->list.size(); ++i) {
        if (i % cancelCheckEvery == 0 && m_cancelled)
            return;
        const STUTACONTACTDATA &contact = lowered->list.at(i);
        const QString onName = matchIn(m_matcher, lowered->names.at(i), keyword);
        if (!onName.isNull()) {
            if (lookup) {
                for (const QString &number : contact.addresses)
                    entries.append({contact.id, contact.name, number, contact.firstLetter, contact.photoUrl, QStringLiteral("0")});
            } else {
                hits.append({contact, onName});
            }
            continue;
        }
        const QStringList &numbers = lowered->numbers.at(i);
        for (int n = 0; n < numbers.size(); ++n) {
            const QString onNumber = matchIn(m_matcher, numbers.at(n), keyword);
            if (onNumber.isNull())
                continue;
            if (lookup) {
                entries.append({contact.id, contact.name, numbers.at(n), contact.firstLetter, contact.photoUrl, QStringLiteral("0")});
            } else {
                STUTACONTACTDATA one = contact;
                one.addresses = QStringList{contact.addresses.at(n)};
                hits.append({one, onNumber});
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
    } else {
        for (const STUTACONTACTDATASEARCHRESULT &hit : qAsConst(hits)) {
            if (m_cancelled)
                return;
            items.append(contactHitObjects(hit));
            rows.append(SearchHitsModel::contactRows(hit));
        }
    }
}

void SearchContact::slotSearchContactFinish()
{
    if (!m_cancelled) {
        if (code == 120001)
            emit signalContactSearchFinish(code, tag, items);
        else
            emit signalSearchContactFinish(hits);
    }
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

void SearchSms::slotSearchSms()
{
    const std::shared_ptr<const LoweredSms> lowered = loweredSms();
    for (int i = 0; i < lowered->list.size(); ++i) {
        if (i % cancelCheckEvery == 0 && m_cancelled)
            return;
        const STUSMSQUERY &sms = lowered->list.at(i);
        QString matched = matchIn(m_matcher, lowered->names.at(i), keyword);
        if (matched.isNull())
            matched = matchIn(m_matcher, lowered->addresses.at(i), keyword);
        if (!matched.isNull()) {
            hits.append({sms, matched});
            continue;
        }
        if (keyword.isEmpty())
            continue;
        const int at = lowered->bodies.at(i).indexOf(keyword);
        if (at < 0 || lowered->bodies.at(i).size() != sms.body.size())
            continue;
        STUSMSQUERYSEARCHRESULT hit{sms, sms.body.mid(at, keyword.size())};
        hit.sms.body = withoutLineBreaks(searchExcerpt(sms.body, at, keyword.size()));
        hits.append(hit);
    }
    for (const STUSMSQUERYSEARCHRESULT &hit : qAsConst(hits)) {
        if (m_cancelled)
            return;
        items.append(smsHitObject(hit));
        rows.append(SearchHitsModel::smsRow(hit));
    }
}

void SearchSms::slotSearchSmsFinish()
{
    if (!m_cancelled)
        emit signalSearchSmsFinish(hits);
    deleteLater();
}
