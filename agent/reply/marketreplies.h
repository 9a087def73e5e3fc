// The partner market's update information for the installed apps (the multi-update reply), read
// and stored in the selected phone's apps_updateinfo table.
#pragma once

#include "store/appupdateinfo.h"

#include <QList>
#include <QObject>
#include <QString>

class RESHTARNUpdateInfo : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Reads the reply and, when the market answered "issucc" "1" with at least one app, replaces
    // those packages' rows of apps_updateinfo in one transaction. Anything else changes nothing.
    void parse(QString text);
};

// The records the reply text describes, in its order; empty when it is no success.
QList<STUAPPUPDATEINFO> readUpdateInfoReply(const QString &text);

// parse() on a reader of its own.
void parseUpdateInfoReply(QString text);
