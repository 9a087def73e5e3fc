/*
 * Receives finished query results in the calling thread and passes each on to its model as a
 * queued call. The feed registers itself when constructed, and install() ties its life to the
 * conversation model.
 */
#include "contacts/messagelistfeed.h"

#include "contacts/messagedatamodel.h"
#include "contacts/messagequerymodel.h"

MessageListFeed::MessageListFeed(MessageDataModel *messages, MessageQueryModel *conversations)
    : m_messages(messages), m_conversations(conversations)
{
    setMessageModelFeed(this);
}

MessageListFeed::~MessageListFeed()
{
    // Cleared only if still registered, so a feed that has since taken over stays in place.
    if (messageModelFeed() == this)
        setMessageModelFeed(nullptr);
}

void MessageListFeed::install(MessageDataModel *messages, MessageQueryModel *conversations)
{
    auto *feed = new MessageListFeed(messages, conversations);
    // This connection is what frees the feed; install() keeps no other pointer to it.
    QObject::connect(conversations, &QObject::destroyed, [feed] { delete feed; });
}

void MessageListFeed::showMessages(const SmsList &messages)
{
    QPointer<MessageDataModel> model = m_messages;
    // invokeMethod() needs a live object to post to, hence the test before the one inside the
    // call.
    if (!model)
        return;
    QMetaObject::invokeMethod(model, [model, messages] {
        if (model)
            model->setModel(messages);
    }, Qt::QueuedConnection);
}

void MessageListFeed::showConversations(const QList<STUTACONVERSATION> &conversations)
{
    QList<MessageQueryData> rows;
    rows.reserve(conversations.size());
    for (const STUTACONVERSATION &conversation : conversations)
        rows.append(MessageQueryData(conversation));
    QPointer<MessageQueryModel> model = m_conversations;
    if (!model)
        return;
    QMetaObject::invokeMethod(model, [model, rows] {
        if (model)
            model->setMsgQueryModel(rows);
    }, Qt::QueuedConnection);
}
