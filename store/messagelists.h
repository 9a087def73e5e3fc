// The message and conversation lists of the phone's local database, each message and each
// conversation partner bound to the contact that has its number, and the updatable-app list.
// 0 or -1 throughout; the lists are used by the callers only after 0.
#pragma once

#include "store/replyrecords.h"
#include "store/smslist.h"

#include <QList>
#include <QString>

// The contacts with what the lists show of them (id, name, spelling, photo file) and their
// numbers, in contact-list order; groups and stars are not read.
int g_getContactList(const QString &path, QList<STUTACONTACTDATA> *contacts);
// Fills messages with the messages of a type (-1: every message, newest first; otherwise those of
// that type, in table order). Each address loses its "-"; the message gets the first contact (in
// contact-list order) that has the number, else the address as its contact name.
int g_getAllSms(const QString &path, int type, SmsList *messages);
// Every conversation, latest first: its latest message's date and body, its message count, and
// its partners from threads and canonical_addresses, each bound to its contact. A conversation
// without a threads row has no partners.
int g_getAllThreads(const QString &path, QList<STUTATHREAD> *threads);
// Appends every app the market offers an update for, with the market's rating, id, address and
// icon; the updatable flag is set.
int g_getAllUpdateApps(const QString &path, QList<STUAPPDETAILSINFO> *apps);
