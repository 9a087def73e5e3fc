// The processor of the messages the agent pushes on the long connection (30024): one per message,
// made by the push receive worker, which hands it the messages in the order they came.
#pragma once

#include "agent/request/chandlerecvdata.h"

class ProcessAndroidLongConnection : public CHandleRecvData
{
public:
    ProcessAndroidLongConnection() = default;
    ~ProcessAndroidLongConnection() override;

    // Reads the message's kind and applies it: the mirror's writes, the screens' notices and list
    // refills, the follow-up requests to the agent. A message that cannot be read is traced (its
    // kind and length, never its text) and skipped.
    void handle(bool error, STUSKTRES reply) override;
};

// The push message kinds ("flag"); any other is ignored.
enum class PushKind { None = -1, Sms = 0, Battery = 2, Screen = 3, SdCard = 4, App = 6, Contacts = 7, CallLog = 8,
                      Groups = 9, Threads = 10 };

// The kind of a pushed message as the agent writes it ("flag":N directly after the colon), tested
// in the order 0, 2, 3, 4, 6, 7, 8, 9, 10; None for any other.
PushKind pushKindOf(const QByteArray &message);

// The push processor for 30024 (owned by the caller), or null for another code.
CHandleRecvData *createPushHandler(int code);
