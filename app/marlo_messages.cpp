// The message screen's two list models.
#include "app/marlo.h"

#include "contacts/messagedatamodel.h"
#include "contacts/messagelistfeed.h"
#include "contacts/messagequerymodel.h"

namespace {
// These indexes count from 0 in the order of the context properties given at m_listModels, so a
// change of that order must be repeated here.
constexpr size_t msgModelSlot = 2;      // MyMsgModel
constexpr size_t sessionModelSlot = 3;  // MySessionModel
}

void MARLO::createMessageModels()
{
    auto *messages = new MessageDataModel(this);
    auto *conversations = new QmlMessageQueryModel(this);
    m_listModels[msgModelSlot] = messages;
    m_listModels[sessionModelSlot] = conversations;
    MessageListFeed::install(messages, conversations);
}

void MARLO::clearMessageModels()
{
    // An entry that is still null makes the cast give null, so clearing before createMessageModels
    // has run does nothing.
    if (auto *messages = qobject_cast<MessageDataModel *>(m_listModels[msgModelSlot]))
        messages->clear();
    if (auto *conversations = qobject_cast<MessageQueryModel *>(m_listModels[sessionModelSlot]))
        conversations->clear();
}
