// What the message queries need of the message and conversation list models, which come with the
// message screens. The screens install their feed; until then the queries fill no model.
#pragma once

#include "store/replyrecords.h"
#include "store/smslist.h"

#include <QList>

class MessageModelFeed
{
public:
    virtual ~MessageModelFeed() = default;
    // Replaces the message model's rows (one per message, in list order) in the GUI thread as one
    // call. Called from the local-query thread.
    virtual void showMessages(const SmsList &messages) = 0;
    // Replaces the conversation model's rows the same way; the model sorts them itself.
    virtual void showConversations(const QList<STUTACONVERSATION> &conversations) = 0;
};

// The installed feed (not owned), or null while none is installed.
MessageModelFeed *messageModelFeed();
void setMessageModelFeed(MessageModelFeed *feed);
