// What the screens are told about a task of the task manager: the market page's callback under its
// kind's status code, then the task list's text (40009); progress goes to the task list alone (40011).
#pragma once

#include "core/sessionrecords.h"

#include <QList>
#include <QPair>
#include <QStringList>

// The status code of the page of a market kind; 0 for a kind without a page (2004 and others).
int marketStatusCode(qint64 marketKind);

// The notifications for one state change of a task, in the order they are sent.
QList<QPair<int, QStringList>> taskStatusNotices(const STUDOWNLOAD &task);
// The progress notification (code 40011 and its text).
QPair<int, QStringList> taskProgressNotice(const QString &key, int percent, const QString &currentSize,
                                           const QString &totalSize);
