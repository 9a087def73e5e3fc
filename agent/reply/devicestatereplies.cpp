#include "agent/reply/devicestatereplies.h"

#include "agent/reply/replyforms.h"

RESTAWhetherRoot::RESTAWhetherRoot(QObject *parent) : QObject(parent) {}

QStringList RESTAWhetherRoot::parse(const QString &reply)
{
    return readPassThrough(reply);
}
