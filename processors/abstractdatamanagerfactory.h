// Chooses and creates the thread processor of a reply from its code.
#pragma once

#include "core/sessionrecords.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class AbstractDataManager;

class AbstractDataManagerFactory : public QObject
{
    Q_OBJECT
public:
    using AgentCreator = AbstractDataManager *(*)(bool error, const STUSKTRES &reply);
    using WebCreator = AbstractDataManager *(*)(bool error, const STUHTTPRES &reply);
    using AgentTable = QHash<int, AgentCreator>;
    using WebTable = QHash<int, WebCreator>;

    // A new, not yet started processor for the reply's code, with its finished() connected to its
    // own deleteLater(); null when the code has none. GUI thread.
    static AbstractDataManager *createDataManager(bool error, STUSKTRES reply);
    static AbstractDataManager *createHttpDataManager(bool error, STUHTTPRES reply);

    // The same from a given table.
    static AbstractDataManager *createFrom(const AgentTable &table, bool error, const STUSKTRES &reply);
    static AbstractDataManager *createFrom(const WebTable &table, bool error, const STUHTTPRES &reply);

    // The program's tables: agent replies by command code, web replies by request code.
    static const AgentTable &agentTable();
    static const WebTable &webTable();

    // The last processor created, until it deletes itself.
    static AbstractDataManager *lastCreated();

    // A table row for processor class P.
    template<typename P>
    static AbstractDataManager *makeAgent(bool error, const STUSKTRES &reply) { return new P(error, reply); }
    template<typename P>
    static AbstractDataManager *makeWeb(bool error, const STUHTTPRES &reply) { return new P(error, reply); }
};
