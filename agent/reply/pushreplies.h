// The change messages the agent pushes on the long connection: a message arrived or went, a call
// was logged or removed, a contact, group or conversation changed, an app came or went. Each parse
// reads one whole pushed message (still escaped, ending in "$") and writes its changes into the
// selected phone's mirror; what the screens are told afterwards is the push processor's work.
//
// A message is one JSON object: "flag" (the kind) and one member per changed item, an entry with
// "state" "1" (new), "2" (changed) or "3" (deleted; "id" holds the ids, split on ";" or ",").
// Every deletion entry counts, and an id that is no number is never passed on. Callable from any
// thread; the writes go through the database gate.
#pragma once

#include "store/replyrecords.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// What one entry walk found: the rows of the new and changed items, the ids of the deleted ones.
template <class Row>
struct PushChanges
{
    QList<Row> changed;
    QStringList deletedIds;
};

// Kind 0: messages stored (each counted once in its conversation), then the deleted ones removed.
class RESTALongConnection : public QObject
{
public:
    void parse(QString message);
    static PushChanges<STUTASMSROW> read(const QString &message);
};

// Kind 6: the package name of the installed or removed app (the last "packageName"), or "".
class RESTALongConnectionSoft : public QObject
{
public:
    QString parse(QString message);
};

// Kind 7: deleted contacts removed; returns the new and changed contacts (id, starred) in order.
class RESTALongConnectionContactsChange : public QObject
{
public:
    QList<STUTARAWCONTACT> parse(QString message);
    static PushChanges<STUTARAWCONTACT> read(const QString &message);
};

// Kind 8: new and changed calls stored, each in place of the row of its id; deleted ones removed.
// A call without id, or whose duration is "-1" (still ringing), is left out.
class RESTALongConnectionCalllogChange : public QObject
{
public:
    void parse(QString message);
    static PushChanges<STUTACALL> read(const QString &message);
};

// Kind 9: new and changed groups stored in place of their ids; deleted ones removed.
class RESTALongConnectionGroupChange : public QObject
{
public:
    void parse(QString message);
    static PushChanges<STUTAGROUP> read(const QString &message);
};

// Kind 10: the deleted conversations removed with their messages.
class RESTALongConnectionThreadsDelete : public QObject
{
public:
    void parse(QString message);
    static QStringList read(const QString &message);
};

void parseLongConnectionReply(const QString &message);
QString parseLongConnectionSoftReply(const QString &message);
QList<STUTARAWCONTACT> parseLongConnectionContactsChangeReply(const QString &message);
void parseLongConnectionCalllogChangeReply(const QString &message);
void parseLongConnectionGroupChangeReply(const QString &message);
void parseLongConnectionThreadsDeleteReply(const QString &message);
