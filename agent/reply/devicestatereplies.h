// Reply parsers of the device-state commands read in this folder.
#pragma once

#include <QObject>
#include <QStringList>

// "whetherRoot": handed on as text; the home page reads its "root" key ("1" rooted).
//   {"root":"1"}$  ->  ["{\"root\":\"1\"}"]
class RESTAWhetherRoot : public QObject
{
    Q_OBJECT
public:
    explicit RESTAWhetherRoot(QObject *parent = nullptr);
    // One entry, the unescaped reply; also for an empty reply.
    QStringList parse(const QString &reply);
};
