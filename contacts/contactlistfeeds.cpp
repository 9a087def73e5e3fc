/*
 * Turns copies of the shared contact and call-log lists into model rows in the querying thread and
 * posts them to the GUI thread. A query reaches the contacts through contactFeed and the call logs
 * through a closure in the seams; both paths end in handOver(). listRefillMutex() keeps the posts
 * of successive refills in the order of their copies.
 */
#include "contacts/contactlistfeeds.h"

#include "agent/reply/resultstores.h"
#include "store/contactlistseams.h"
#include "store/contactmodelfeed.h"
#include "store/listrefill.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>

namespace {

// Hands rows to a model in the GUI thread; a model gone by then gets nothing.
template <class Model, class Rows, class Fill>
void handOver(const QPointer<Model> &model, Rows rows, Fill fill)
{
    // Posted to the application object, not to the model, which may be gone by now; the pointer is
    // tested only when the call runs.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [model, rows = std::move(rows), fill]() mutable {
            if (model)
                (model.data()->*fill)(std::move(rows));
        },
        Qt::QueuedConnection);
}

class ContactRowsFeed final : public ContactModelFeed
{
public:
    void setModel(ContactDataModel *model)
    {
        QMutexLocker lock(&m_mutex);
        m_model = model;
    }

    void showContacts(const Selector &select) override
    {
        QPointer<ContactDataModel> model;
        {
            // Held just for this copy, so setModel() doesn't wait while rows are built.
            QMutexLocker lock(&m_mutex);
            model = m_model;
        }
        // Held from the copy until the rows are queued: otherwise a refill with an older copy
        // could queue after a newer one and leave the old list showing.
        QMutexLocker order(&listRefillMutex());
        const QList<STUTACONTACTDATA> contacts = allContacts.snapshot();
        QList<ContactData> rows;
        for (const STUTACONTACTDATA &contact : contacts) {
            if (select(contact.groups, contact.star))
                rows.append(ContactData(contact));
        }
        handOver(model, std::move(rows), &ContactDataModel::setModel);
    }

private:
    QMutex m_mutex;
    QPointer<ContactDataModel> m_model;
};

// One feed for the whole run: a query in flight may still hold it after the models changed.
ContactRowsFeed contactFeed;

} // namespace

QList<ContactData> contactRows(const QMap<QString, STUTACONTACTDATA> &contacts)
{
    QList<ContactData> rows;
    rows.reserve(contacts.size());
    for (const STUTACONTACTDATA &contact : contacts)
        rows.append(ContactData(contact));
    return rows;
}

void installContactListFeeds(ContactDataModel *contacts, ContactCalllogsModel *callLogs)
{
    // The model goes in before the feed is published, so a query that finds the feed finds the
    // model too.
    contactFeed.setModel(contacts);
    setContactModelFeed(&contactFeed);

    ContactListSeams seams;
    QPointer<ContactCalllogsModel> model = callLogs;
    QPointer<ContactDataModel> contactModel = contacts;
    seams.showContactPhotos = [model, contactModel](const QHash<QString, QString> &photos) {
        handOver(contactModel, photos, &ContactDataModel::setContactPhotos);
        handOver(model, photos, &ContactCalllogsModel::setContactPhotos);
    };
    seams.showCallLogs = [model](const std::function<bool(const QString &)> &select) {
        QMutexLocker order(&listRefillMutex());
        const QList<STUTACALLLOG> calls = allCallLogs.snapshot();
        QList<ContactCallogsData> rows;
        for (const STUTACALLLOG &call : calls) {
            if (select(call.type))
                rows.append(ContactCallogsData(call));
        }
        handOver(model, std::move(rows), &ContactCalllogsModel::setCallogsModel);
    };
    setContactListSeams(seams);
}

void removeContactListFeeds()
{
    // Unpublished first; a query still holding the feed then copies a null model, and handOver()
    // drops its rows.
    setContactModelFeed(nullptr);
    contactFeed.setModel(nullptr);
}
