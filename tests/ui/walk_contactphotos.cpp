// Walk-through of contact photos that come after the lists: the phone's photos are held back until
// the user has opened the contact page, chosen a contact and checked another; when they come, each
// contact's row shows its photo in place (no list is filled again, the chosen row, the checks and
// the list's place stay), and so do the conversations on the message page. A refill after a
// change on the phone shows them still, and so does the call log.
#include "walktestsupport.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QImage>
#include <QQmlContext>
#include <QSignalSpy>

using namespace CommandCode;
using testsupport::clickAt;
using testsupport::isShown;

namespace {

// A small JPEG of one colour, as a phone's contact photo would be.
QByteArray jpeg(const QColor &colour)
{
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

} // namespace

class WalkContactPhotosTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void photosComeIntoTheShownRows();
    void refillAfterAChangeKeepsThem();
    void callLogShowsThem();

private:
    QQuickItem *shown(const char *name, QQuickItem *under = nullptr) { return m_program.one(QLatin1String(name), under); }
    QAbstractItemModel *model(const char *name) const
    {
        return qobject_cast<QAbstractItemModel *>(
            m_program.window()->mainView()->rootContext()->contextProperty(QLatin1String(name)).value<QObject *>());
    }
    // The shown row of the contact list whose name starts with name.
    QQuickItem *contactRow(const QString &name)
    {
        QQuickItem *list = shown("contactListView");
        QQuickItem *text = list ? m_program.textStarting(name, list) : nullptr;
        return text ? text->parentItem() : nullptr;
    }
    // The photo file a shown row's picture is drawn from ("" while it shows the default head).
    static QString shownPhoto(QQuickItem *row, const char *imageName)
    {
        const QList<QQuickItem *> images = testsupport::shownNamed(row, QLatin1String(imageName));
        if (images.isEmpty())
            return QStringLiteral("<no picture>");
        const QUrl source = images.first()->property("source").toUrl();
        return source.isLocalFile() ? source.toLocalFile() : QString();
    }
    QStringList checkedIds(QAbstractItemModel *contacts) const
    {
        QStringList ids;
        QMetaObject::invokeMethod(contacts, "getAllCheckedContactId", Q_RETURN_ARG(QStringList, ids));
        return ids;
    }
    QString photoOf(QAbstractItemModel *list, const QString &contactId) const;

    testsupport::WalkProgram m_program;
    QHash<QString, QByteArray> m_photos;
};

// The photo role of the first row of the contact (its first recipient on a conversation).
QString WalkContactPhotosTest::photoOf(QAbstractItemModel *list, const QString &contactId) const
{
    const int idRole = list->roleNames().key("contactId", -1);
    const int photoRole = list->roleNames().key("photoUrl", -1);
    for (int row = 0; row < list->rowCount(); ++row) {
        const QModelIndex at = list->index(row, 0);
        const QVariant id = list->data(at, idRole);
        const QStringList ids = id.type() == QVariant::StringList ? id.toStringList() : QStringList{id.toString()};
        const int place = ids.indexOf(contactId);
        if (place < 0)
            continue;
        const QVariant photo = list->data(at, photoRole);
        return photo.type() == QVariant::StringList ? photo.toStringList().value(place) : photo.toString();
    }
    return QStringLiteral("<no row>");
}

void WalkContactPhotosTest::initTestCase()
{
    // Lee (5) and Ann (8) have photos, 李雷 (6) has none; the phone sends them only when let.
    m_photos = {{QStringLiteral("5"), jpeg(Qt::red)}, {QStringLiteral("8"), jpeg(Qt::blue)}};
    m_program.agent().setItems(QStringLiteral("contact_photos"), m_photos);
    m_program.agent().holdAnswers(QStringLiteral("contact_photos"));
    m_program.start();
    m_program.connectByClick();
    WALK_CLICK(m_program.text(QStringLiteral("通讯")));
    QTRY_VERIFY(shown("contactPage"));
}

void WalkContactPhotosTest::cleanupTestCase()
{
    m_program.agent().releaseHeld();
    m_program.stop();
}

void WalkContactPhotosTest::photosComeIntoTheShownRows()
{
    QTRY_VERIFY_WITH_TIMEOUT(contactRow(QStringLiteral("Ann")) && contactRow(QStringLiteral("Lee")), 10000);
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("contact_photos"), 1, 20000));
    QAbstractItemModel *contacts = model("MyContactModel");
    QAbstractItemModel *conversations = model("MySessionModel");
    QVERIFY(contacts && conversations);
    QCOMPARE(shownPhoto(contactRow(QStringLiteral("Lee")), "contactRowPhoto"), QString());
    QTRY_VERIFY_WITH_TIMEOUT(photoOf(conversations, QStringLiteral("5")) == QString(), 10000);

    // Lee chosen with a click, then Ann checked with her box.
    WALK_CLICK(contactRow(QStringLiteral("Lee")));
    QQuickItem *pane = shown("contactRightUi");
    QVERIFY(pane);
    QTRY_COMPARE(pane->property("contactId").toString(), QStringLiteral("5"));
    WALK_CLICK(m_program.text(QStringLiteral("\u2610"), contactRow(QStringLiteral("Ann"))));
    QTRY_COMPARE(checkedIds(contacts), (QStringList{"8", "5"}));
    // The box's click shows Ann in the pane, without a photo yet.
    QTRY_COMPARE(pane->property("contactId").toString(), QStringLiteral("8"));
    QTRY_VERIFY_WITH_TIMEOUT(pane->property("contactName").toString().startsWith(QLatin1String("Ann"))
                                 && !pane->property("editorJson").toString().isEmpty(),
                             10000);
    QCOMPARE(pane->property("photoUrl").toString(), QString());
    QQuickItem *view = shown("contactListView");
    const qreal placeBefore = view->property("contentY").toReal();

    // How each list first shows Lee's photo: by a change of its rows, or by being filled again (a
    // refill the start-up may still send is no photo's doing, and shows the photo only if it came
    // after it).
    QString contactsGotIt;
    QString conversationsGotIt;
    QObject watch;
    const auto watchList = [&](QAbstractItemModel *list, QString *how) {
        const auto look = [this, list, how](const QString &way) {
            const QString photo = photoOf(list, QStringLiteral("5"));
            if (how->isEmpty() && !photo.isEmpty() && photo != QLatin1String("<no row>"))
                *how = way;
        };
        QObject::connect(list, &QAbstractItemModel::dataChanged, &watch, [look] { look(QStringLiteral("rows changed")); });
        QObject::connect(list, &QAbstractItemModel::modelReset, &watch, [look] { look(QStringLiteral("filled again")); });
    };
    watchList(contacts, &contactsGotIt);
    watchList(conversations, &conversationsGotIt);
    QSignalSpy contactChanges(contacts, &QAbstractItemModel::dataChanged);
    m_program.agent().releaseHeld();

    // Each photo shows in its contact's row, drawn from the file that holds the phone's bytes.
    QString leePhoto;
    QTRY_VERIFY_WITH_TIMEOUT(!(leePhoto = shownPhoto(contactRow(QStringLiteral("Lee")), "contactRowPhoto")).isEmpty(),
                             20000);
    QTRY_VERIFY_WITH_TIMEOUT(!shownPhoto(contactRow(QStringLiteral("Ann")), "contactRowPhoto").isEmpty(), 20000);
    QFile lee(leePhoto);
    QVERIFY(lee.open(QIODevice::ReadOnly));
    QCOMPARE(lee.readAll(), m_photos.value(QStringLiteral("5")));
    QCOMPARE(shownPhoto(contactRow(QString::fromUtf8("李雷")), "contactRowPhoto"), QString());
    // Ann, shown in the pane, has her photo there too.
    const QString annPhoto = shownPhoto(contactRow(QStringLiteral("Ann")), "contactRowPhoto");
    QTRY_COMPARE(pane->property("photoUrl").toString(), annPhoto);
    // The conversation with Lee has his photo too.
    QTRY_COMPARE_WITH_TIMEOUT(photoOf(conversations, QStringLiteral("5")), leePhoto, 20000);

    // Set in place: the rows changed, only in their photo; no list was filled again for it.
    QCOMPARE(contactsGotIt, QStringLiteral("rows changed"));
    QCOMPARE(conversationsGotIt, QStringLiteral("rows changed"));
    const int photoRole = contacts->roleNames().key("photoUrl");
    for (const QList<QVariant> &change : qAsConst(contactChanges))
        QCOMPARE(change.at(2).value<QVector<int>>(), QVector<int>{photoRole});
    // What the user chose stays as it was.
    QCOMPARE(pane->property("contactId").toString(), QStringLiteral("8"));
    QCOMPARE(checkedIds(contacts), (QStringList{"8", "5"}));
    QCOMPARE(view->property("contentY").toReal(), placeBefore);
    m_program.shoot(m_program.root(), QStringLiteral("walk-contactphotos-1-list"));
}

void WalkContactPhotosTest::refillAfterAChangeKeepsThem()
{
    // The phone reports Ann starred: the lists are read again from the mirror and keep the photos.
    QAbstractItemModel *contacts = model("MyContactModel");
    QSignalSpy refills(contacts, &QAbstractItemModel::modelReset);
    QTRY_VERIFY_WITH_TIMEOUT(m_program.agent().pushConnectionCount() >= 1, 10000);
    m_program.agent().push(FakeAgentReply::message(R"({"flag":7,"k":{"state":"2","id":"8","starred":"1"}})"));
    QTRY_VERIFY_WITH_TIMEOUT(!refills.isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(contactRow(QStringLiteral("Ann")) && contactRow(QStringLiteral("Lee")), 10000);
    QVERIFY(!shownPhoto(contactRow(QStringLiteral("Lee")), "contactRowPhoto").isEmpty());
    QVERIFY(!shownPhoto(contactRow(QStringLiteral("Ann")), "contactRowPhoto").isEmpty());
    QCOMPARE(shownPhoto(contactRow(QString::fromUtf8("李雷")), "contactRowPhoto"), QString());
    QCOMPARE(checkedIds(contacts), (QStringList{"8", "5"}));
}

void WalkContactPhotosTest::callLogShowsThem()
{
    WALK_CLICK(shown("navRecord"));
    QQuickItem *calls = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((calls = shown("callLogListView")) != nullptr, 10000);
    // Every call of Lee's shows his photo.
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        QList<QQuickItem *> lee;
        testsupport::collectShown(calls, [](QQuickItem *item) {
            return item->property("text").toString().startsWith(QLatin1String("Lee"));
        }, &lee);
        if (lee.isEmpty())
            return false;
        for (QQuickItem *name : qAsConst(lee)) {
            if (shownPhoto(name->parentItem(), "callRowPhoto").isEmpty())
                return false;
        }
        return true;
    }(), 10000);
    m_program.shoot(m_program.root(), QStringLiteral("walk-contactphotos-2-calls"));
}

QTEST_MAIN(WalkContactPhotosTest)
#include "walk_contactphotos.moc"
