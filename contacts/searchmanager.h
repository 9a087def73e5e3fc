// Answers the search box (contacts and messages matching a key, for the search pop-up) and the
// recipient lookup of the message screens (contact numbers matching a key). A newer key cancels the
// older search; an answer always holds both halves of one key. The search box's rows are put in
// hitsModel() (one reset, both halves of one key) as soon as both are made, while the answer's
// JSON is still being written; the answer follows.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "contacts/searchhitsmodel.h"
#include "contacts/searchrecords.h"

class SearchContact;
class SearchSms;

class SearchManager : public QObject
{
    Q_OBJECT
public:
    explicit SearchManager(QObject *parent = nullptr);
    ~SearchManager() override;

    // 120001 (the lookup) or 120002 (the search box); any other code does nothing.
    void search(int code, const QString &tag, const QString &key);
    // The global search by the page in focus: 0 both halves, 1 contacts, 2 messages, else nothing.
    void searchAll(int code, const QString &tag, const QString &key);

    QPointer<SearchContact> contactSearch;
    QPointer<SearchSms> smsSearch;
    QString keyword;
    bool contactDone = false;
    bool smsDone = false;
    QString contactJson;
    QString smsJson;
    QStringList results;

    // The rows of the latest answer of the search box, for its pop-up.
    SearchHitsModel *hitsModel() const { return m_hits; }
    // Whether the search box's answer carries its hits as JSON arrays (on unless turned off). A
    // window whose pop-up reads the rows from hitsModel() turns them off: tens of thousands of hits
    // are then never written out as text. Without them the answer keeps its shape, [contacts,
    // messages, key] as the page asks, with empty text for the arrays.
    void setAnswerArrays(bool on) { m_answerArrays = on; }

signals:
    void signalAllFinish(const QStringList &results);
    void signalContactSearch(int code, const QString &tag, const QStringList &items);

public slots:
    // One half of the answer from hits a caller found on its own (not one of this manager's searches).
    void slotSearchContact(const QList<STUTACONTACTDATASEARCHRESULT> &hits);
    void slotSearchSms(const QList<STUSMSQUERYSEARCHRESULT> &hits);
    void slotContactSearch(int code, const QString &tag, const QStringList &items);

private:
    // The rows of one of the current search's halves, taken as it announces them; the pop-up's
    // model gets both at once, before the answer is written.
    void takeRows(const SearchHitRows &from, bool contacts);
    // One half of the current search is done: its answer's array is taken (and its rows, when they
    // were not announced before).
    void halfDone(QString &&json, const SearchHitRows &rows, bool contacts);
    void showRowsIfComplete();
    void sendIfComplete();
    // An answer's large texts are also held here, so whoever else holds them (the screens'
    // handlers, until the QML engine collects their copies) only lets go of a reference; once
    // nothing else holds one, a pool thread frees it: tens of megabytes unmapped would otherwise
    // hold the GUI thread.
    void holdLargeText(const QString &text);
    void freeLetGoTexts();
    QString m_globalKey;                              // the key the current global search is for
    int m_page = 0;                                   // the page the current global search is for
    QHash<QString, QPointer<SearchContact>> m_lookups; // the running lookup of each requester
    SearchHitsModel *m_hits = nullptr;
    SearchHitRows m_rows; // the halves of the current answer's rows
    bool m_contactRowsIn = false;
    bool m_smsRowsIn = false;
    bool m_rowsShown = false; // the current search's rows are in the model
    bool m_answerArrays = true;
    QVector<QString> m_heldTexts;
};
