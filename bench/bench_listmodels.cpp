// The contact and call-log list models on a large phone (5,000 contacts, 10,000 calls): the time of
// one full refill, and how many row delegates a list creates while it is flicked from top to bottom.
//   build/bench/bench_listmodels        (QT_QPA_PLATFORM=offscreen for a machine without a display)
#include "contacts/contactcalllogsmodel.h"
#include "contacts/contactdatamodel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRandomGenerator>

#include <cstdio>

namespace {

QString randomSpelling(QRandomGenerator &random)
{
    QString text;
    const int length = 3 + int(random.bounded(8));
    for (int i = 0; i < length; ++i)
        text += QChar(char((random.bounded(2) ? 'a' : 'A') + random.bounded(26)));
    return text;
}

// Counts the delegates QML creates.
class DelegateCounter : public QObject
{
    Q_OBJECT
public:
    int created = 0;
    Q_INVOKABLE void made() { ++created; }
};

int flickDelegates(QQmlEngine *, QAbstractItemModel *model, const QByteArray &role)
{
    DelegateCounter counter;
    QQuickView view;
    view.rootContext()->setContextProperty(QStringLiteral("listModel"), model);
    view.rootContext()->setContextProperty(QStringLiteral("counter"), &counter);
    QQmlComponent component(view.engine());
    component.setData(QByteArray("import QtQuick 2.15\n"
                                 "ListView { width: 600; height: 500; model: listModel;\n"
                                 "  delegate: Text { height: 48; text: model.") + role + QByteArray(";\n"
                                 "    Component.onCompleted: counter.made() } }\n"), QUrl());
    auto *list = qobject_cast<QQuickItem *>(component.create(view.rootContext()));
    if (!list)
        return -1;
    list->setParentItem(view.contentItem());
    view.resize(600, 500);
    view.show();
    QCoreApplication::processEvents();
    const qreal end = list->property("contentHeight").toReal() - list->height();
    for (qreal y = 0; y <= end; y += 500) {
        list->setProperty("contentY", y);
        QCoreApplication::processEvents();
    }
    return counter.created;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QRandomGenerator random(22);

    QList<ContactData> contacts;
    for (int i = 0; i < 5000; ++i) {
        STUTACONTACTDATA record;
        record.id = QString::number(i);
        record.name = QStringLiteral("Contact %1").arg(i);
        record.firstLetter = randomSpelling(random);
        if (i % 50 != 0)
            record.addresses = QStringList{QString::number(13800000000LL + i)};
        contacts.append(ContactData(record));
    }
    QList<ContactCallogsData> calls;
    for (int i = 0; i < 10000; ++i) {
        STUTACALLLOG record;
        record.id = QString::number(i);
        record.name = QStringLiteral("Caller %1").arg(i % 5000);
        record.pinyin = randomSpelling(random);
        record.date = QString::number(1600000000000LL + qint64(random.bounded(100000000)));
        record.type = QString::number(1 + i % 3);
        calls.append(ContactCallogsData(record));
    }

    ContactDataModel contactModel;
    ContactCalllogsModel callModel;
    QElapsedTimer timer;
    timer.start();
    contactModel.setModel(contacts);
    const qint64 contactMs = timer.elapsed();
    timer.restart();
    callModel.setCallogsModel(calls);
    const qint64 callMs = timer.elapsed();
    std::printf("setModel, 5000 contacts:          %lld ms (goal <= 50)\n", static_cast<long long>(contactMs));
    std::printf("setCallogsModel, 10000 calls:     %lld ms (goal <= 50)\n", static_cast<long long>(callMs));

    QQmlEngine engine;
    std::printf("contact delegates made flicking:  %d of %d rows\n",
                flickDelegates(&engine, &contactModel, "contactName"), contactModel.rowCount());
    std::printf("call-log delegates made flicking: %d of %d rows\n",
                flickDelegates(&engine, &callModel, "name"), callModel.rowCount());
    return 0;
}

#include "bench_listmodels.moc"
