// The two searches behind the search box and the recipient lookup. Each runs its matching in its own
// thread on snapshots of the program-wide lists, with the texts lower-cased once per list refill,
// and can be cancelled by a newer key; the answer reaches the GUI thread through finished().
#pragma once

#include "contacts/pinyinmatcher.h"
#include "contacts/searchhitsmodel.h"
#include "contacts/searchrecords.h"
#include "core/workerregistry.h"

#include <QThread>
#include <QVector>

#include <atomic>
#include <memory>

struct LoweredContacts;
struct LoweredSms;

class SearchContact : public QThread
{
    Q_OBJECT
public:
    SearchContact();
    ~SearchContact() override;

    void setParams(int code, const QString &tag, const QString &key);
    // A newer key replaces this search: it stops early and answers nothing.
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

    int code = 0;
    QString tag;
    QString keyword; // lower-cased
    // 120002: write `json` as well as the rows (set before the search starts). Off when the answer's
    // only reader takes the rows.
    bool writeJson = true;
    QList<STUTACONTACTDATASEARCHRESULT> hits; // made at the finish for a receiver of signalSearchContactFinish
    QList<STUTACONTACTLIST> entries;
    QStringList items; // 120001: one JSON object per sorted entry
    QString json; // 120002: the answer's JSON array, one object per hit number ("" without hits)
    SearchHitRows rows; // 120002: the pop-up's rows (the contacts and their hits); shared with the GUI thread after signalRowsReady

signals:
    // The hits, for a receiver that asks for them (they are made only then).
    void signalSearchContactFinish(const QList<STUTACONTACTDATASEARCHRESULT> &hits);
    void signalContactSearchFinish(int code, const QString &tag, const QStringList &items);
    void signalSearchContact();
    // From the search's thread: `rows` are complete (the search box's search), the answer follows.
    void signalRowsReady();
    // In the GUI thread: the search box's search is done, `json` written when asked for.
    void signalSearchDone();

public slots:
    void slotSearchContact();
    void slotSearchContactFinish();

protected:
    void run() override;

private:
    std::atomic<bool> m_cancelled{false};
    // What the key matched, in the list's order: the contact, the number (-1: the name, so every
    // number) and the matched text.
    QVector<SearchContactHit> m_found;
    PinyinMatcher m_matcher;
    TrackedWorker m_tracked{this, QStringLiteral("contact search (SearchContact)"), [this] { cancel(); }};
};

class SearchSms : public QThread
{
    Q_OBJECT
public:
    SearchSms();
    ~SearchSms() override;

    void setKeyword(const QString &key);
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

    QString keyword; // lower-cased
    bool writeJson = true; // write `json` as well as the rows (set before the search starts)
    QList<STUSMSQUERYSEARCHRESULT> hits; // made at the finish for a receiver of signalSearchSmsFinish
    QString json; // the answer's JSON array, one object per hit ("" without hits)
    SearchHitRows rows; // the pop-up's rows (the messages and their hits); shared with the GUI thread after signalRowsReady

signals:
    // The hits, for a receiver that asks for them (they are made only then).
    void signalSearchSmsFinish(const QList<STUSMSQUERYSEARCHRESULT> &hits);
    void signalSearchSms();
    // From the search's thread: `rows` are complete, the answer follows.
    void signalRowsReady();
    // In the GUI thread: the search is done, `json` written when asked for.
    void signalSearchDone();

public slots:
    void slotSearchSms();
    void slotSearchSmsFinish();

protected:
    void run() override;

private:
    std::atomic<bool> m_cancelled{false};
    PinyinMatcher m_matcher;
    TrackedWorker m_tracked{this, QStringLiteral("message search (SearchSms)"), [this] { cancel(); }};
};

// Makes the lower-cased texts of the contact and message lists as they are now, unless they are
// made already. Run off the GUI thread after a refill, so the next keystroke finds them ready; a
// search starting meanwhile waits for them rather than making them again.
void prepareSearchTexts();
// prepareSearchTexts on a pool thread, unless it is queued there already.
void prepareSearchTextsSoon();

// Rows let go of by the search (those of an earlier answer, or a search's own) can hold the last
// references to lists that were refilled since: tens of thousands of records, made by the thread
// that filled the list. A pool thread frees them a few thousand records at a time and waits while a
// key of the search box is being answered: freed in one go they keep the allocator of the thread
// that made them (often the GUI thread's) busy for 100 ms and more.
void releaseRowsAway(SearchHitRows &&rows);
// Set from a key of the search box until its rows are in the pop-up.
void setKeyInFlight(bool inFlight);

// text with every CR LF pair, then every LF, removed.
QString withoutLineBreaks(QString text);
// The excerpt of a message text around a match at position at of length keyLength: ten characters
// with the match, line breaks removed.
QString searchExcerpt(const QString &text, int at, int keyLength);
// The JSON objects of the hits, as the search pop-up reads them.
QStringList contactHitObjects(const STUTACONTACTDATASEARCHRESULT &hit);
QString smsHitObject(const STUSMSQUERYSEARCHRESULT &hit);
