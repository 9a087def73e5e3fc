// The contact, call-log and message list models on a large phone (5,000 contacts, 10,000 calls,
// 50,000 messages): the time of one full refill, and the contact page's own two lists flicked from
// top to bottom: how many row delegates each creates and how long its slowest and its average step
// take.
//   build/bench/bench_listmodels        (off screen on a machine without a display)
#include "contacts/contactcalllogsmodel.h"
#include "contacts/contactdatamodel.h"
#include "contacts/messagedatamodel.h"

#include "benchtiming.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <numeric>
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

struct Flick
{
    int delegates = -1;   // row items the list made on the way
    int peakAlive = 0;    // the most row items alive at one step: the visible rows and the cache
    int rows = 0;
    int steps = 0;
    double slowestMs = 0;
    int slowestStep = -1;
    double medianMs = 0;
    double p99Ms = 0;     // on a shared machine the slowest step is often one the scheduler took away
    double meanMs = 0;
};

// Loads the page's list (ui/qml/contact/<file>) over the models, then scrolls it a page at a time
// from top to bottom, rendering every step, and counts the row items its view makes.
Flick flickList(QAbstractItemModel *contacts, QAbstractItemModel *calls, const QString &file,
                const char *viewName, int rows)
{
    Flick out;
    out.rows = rows;
    QQuickView view;
    view.rootContext()->setContextProperty(QStringLiteral("MyContactModel"), contacts);
    view.rootContext()->setContextProperty(QStringLiteral("MyCalllogsModel"), calls);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(600, 500);
    view.setSource(QUrl(QStringLiteral("qrc:/UI/qml/contact/") + file));
    if (view.status() != QQuickView::Ready || !view.rootObject())
        return out;
    auto *list = view.rootObject()->findChild<QQuickItem *>(QLatin1String(viewName));
    if (!list)
        return out;
    auto *content = list->property("contentItem").value<QQuickItem *>();
    view.show();
    QCoreApplication::processEvents();
    // Every item that joins the content is a row (or a section heading) made for it.
    int made = content ? content->childItems().size() : 0;
    QSet<QQuickItem *> known;
    if (content) {
        for (QQuickItem *item : content->childItems())
            known.insert(item);
    }
    QList<double> stepMs;
    const qreal end = list->property("contentHeight").toReal() - list->height();
    QElapsedTimer step;
    for (qreal y = 0; y <= end + list->height(); y += list->height()) {
        step.start();
        list->setProperty("contentY", qMin(y, qMax<qreal>(0, end)));
        view.grabWindow();   // lays out and renders the step
        // The rows that left the view are deleted by the event loop, as between the frames of a real
        // flick: without it they would pile up and every garbage collection would walk them all.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        stepMs << step.nsecsElapsed() / 1e6;
        if (content) {
            // Only the items of the last step are remembered, so a new row at a freed address counts.
            QSet<QQuickItem *> now;
            for (QQuickItem *item : content->childItems()) {
                now.insert(item);
                made += known.contains(item) ? 0 : 1;
            }
            known = now;
            out.peakAlive = qMax(out.peakAlive, now.size());
        }
    }
    out.delegates = made;
    out.steps = stepMs.size();
    if (!stepMs.isEmpty()) {
        const auto slowest = std::max_element(stepMs.cbegin(), stepMs.cend());
        out.slowestMs = *slowest;
        out.slowestStep = int(slowest - stepMs.cbegin());
        out.medianMs = median(stepMs);
        QList<double> sorted = stepMs;
        std::sort(sorted.begin(), sorted.end());
        out.p99Ms = sorted.at(qMin(sorted.size() - 1, int(sorted.size() * 0.99)));
        out.meanMs = std::accumulate(stepMs.cbegin(), stepMs.cend(), 0.0) / stepMs.size();
    }
    return out;
}

void printFlick(const char *what, const Flick &f)
{
    std::printf("%s flicked: %d row items made for %d rows in %d steps, at most %d alive at once; "
                "step slowest %.1f ms (step %d; goal <= 16), 99th percentile %.1f ms, median %.1f ms, mean %.1f ms\n",
                what, f.delegates, f.rows, f.steps, f.peakAlive, f.slowestMs, f.slowestStep, f.p99Ms, f.medianMs,
                f.meanMs);
}

} // namespace

int main(int argc, char **argv)
{
    drawOffscreenWithoutDisplay();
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

    // The message page's model: 50,000 messages of 4,000 correspondents, sorted by name on reset.
    QList<STUSMSQUERY> records;
    QStringList correspondents;
    for (int i = 0; i < 4000; ++i)
        correspondents << randomSpelling(random);
    for (int i = 0; i < 50000; ++i) {
        STUSMSQUERY record;
        record.id = QString::number(i);
        record.threadId = QString::number(i % 4000);
        record.pinyin = correspondents.at(i % 4000);
        record.contactName = record.pinyin;
        record.address = QString::number(13800000000LL + i % 4000);
        record.date = QString::number(1600000000000LL + qint64(random.bounded(100000000)));
        record.body = QStringLiteral("message %1").arg(i);
        records.append(record);
    }
    // As the mirror's list holds them: the messages of one correspondent share its texts.
    const SmsList messages(records);
    QList<qint64> messageMs;
    for (int round = 0; round < 7; ++round) {
        MessageDataModel messageModel;
        timer.restart();
        messageModel.setModel(messages);
        messageMs << timer.elapsed();
    }
    std::printf("setModel, 50000 messages:         %lld ms median, %lld ms slowest of 7 (goal <= 50)\n",
                static_cast<long long>(median(messageMs)),
                static_cast<long long>(*std::max_element(messageMs.begin(), messageMs.end())));

    printFlick("contact list ", flickList(&contactModel, &callModel, QStringLiteral("ContactList.qml"),
                                          "contactListView", contactModel.rowCount()));
    printFlick("call-log list", flickList(&contactModel, &callModel, QStringLiteral("CallLogList.qml"),
                                          "callLogListView", callModel.rowCount()));
    return 0;
}

