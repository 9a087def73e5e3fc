// Feeds the message queries' row lists into the two message list models, in the GUI thread.
#pragma once

#include "store/messagemodelfeed.h"

#include <QPointer>

class MessageDataModel;
class MessageQueryModel;

class MessageListFeed final : public MessageModelFeed
{
public:
    // Installs itself as the queries' feed; uninstalls on destruction. The models are not owned.
    MessageListFeed(MessageDataModel *messages, MessageQueryModel *conversations);
    ~MessageListFeed() override;
    // Installs a feed for the two models that lives as long as the conversation model.
    static void install(MessageDataModel *messages, MessageQueryModel *conversations);

    // Both build the rows in the calling thread and hand them over in one queued call.
    void showMessages(const SmsList &messages) override;
    void showConversations(const QList<STUTACONVERSATION> &conversations) override;

private:
    QPointer<MessageDataModel> m_messages;
    QPointer<MessageQueryModel> m_conversations;
};
