// The way of the window's notices to the screens: what each receiver hears, and in which order,
// when pages are made after the first frame. Each row is a script of steps:
//   +A      receiver A is attached          -A   receiver A goes
//   n5      notice 5 is passed              a5   answer 5 is passed
//   rec     recording starts                hold  holding starts
//   rel     release
// A receiver named R reacts to notice 1 by passing notice 9 (a screen that asks, answered at once).
#include "app/screennotices.h"

#include <QMap>
#include <QtTest>

#include <memory>

class ScreenNoticesTest : public QObject
{
    Q_OBJECT

private slots:
    void receiversHear_data();
    void receiversHear();
    void nothingIsHandedOnWhileHolding();
};

void ScreenNoticesTest::receiversHear_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("heard");   // "A: n1 a2" per receiver, in the order of attaching

    QTest::newRow("open: at once, in order") << "+A +B n1 a2 n3" << QStringList{"A: n1 a2 n3", "B: n1 a2 n3"};
    QTest::newRow("held until the release, in order")
        << "+A hold n1 a2 n3 rel" << QStringList{"A: n1 a2 n3"};
    QTest::newRow("a late receiver hears the record first")
        << "rec +A n1 a2 hold n3 +B n4 rel" << QStringList{"A: n1 a2 n3 n4", "B: n1 a2 n3 n4"};
    QTest::newRow("nothing recorded before recording started")
        << "+A n1 rec n2 hold +B n3 rel" << QStringList{"A: n1 n2 n3", "B: n2 n3"};
    QTest::newRow("the record ends at the release")
        << "rec +A n1 hold rel n2 +B n3 hold +C rel" << QStringList{"A: n1 n2 n3", "B: n3", "C: "};
    QTest::newRow("a receiver attached before the hold is not late")
        << "rec n1 +A hold n2 rel" << QStringList{"A: n2"};
    QTest::newRow("a receiver that went hears nothing more")
        << "+A +B n1 -A n2 hold n3 rel" << QStringList{"A: n1", "B: n1 n2 n3"};
    // As with a signal emitted from a slot: the answer reaches everyone right away, so a receiver
    // after R hears it before notice 1.
    QTest::newRow("an answer at once is handed on right away")
        << "+R +A n1 n2" << QStringList{"R: n1 n9 n2", "A: n9 n1 n2"};
    QTest::newRow("an answer at once while the held ones are handed on")
        << "+R +A hold n1 n2 rel" << QStringList{"R: n1 n9 n2", "A: n9 n1 n2"};
    QTest::newRow("an answer at once to a late receiver's record")
        << "rec +A n1 hold +R n2 rel" << QStringList{"A: n1 n9 n2", "R: n1 n9 n2"};
}

void ScreenNoticesTest::receiversHear()
{
    QFETCH(QString, script);
    QFETCH(QStringList, heard);

    ScreenNotices notices;
    QMap<QString, QStringList> log;
    QMap<QString, std::shared_ptr<QObject>> owners;
    QStringList order;
    for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString rest = step.mid(1);
        if (step.startsWith(QLatin1Char('+'))) {
            auto owner = std::make_shared<QObject>();
            owners.insert(rest, owner);
            order << rest;
            notices.attach(owner.get(), [&notices, &log, name = rest](ScreenNotices::Kind kind, bool, int code,
                                                                     const QStringList &) {
                log[name] << (kind == ScreenNotices::Notice ? QStringLiteral("n") : QStringLiteral("a"))
                                 + QString::number(code);
                if (name == QLatin1String("R") && kind == ScreenNotices::Notice && code == 1)
                    notices.pass(ScreenNotices::Notice, false, 9, {});
            });
        } else if (step.startsWith(QLatin1Char('-'))) {
            owners.remove(rest);
        } else if (step == QLatin1String("rec")) {
            notices.startRecording();
        } else if (step == QLatin1String("hold")) {
            notices.hold();
        } else if (step == QLatin1String("rel")) {
            notices.release();
        } else if (step.startsWith(QLatin1Char('n')) || step.startsWith(QLatin1Char('a'))) {
            notices.pass(step.startsWith(QLatin1Char('n')) ? ScreenNotices::Notice : ScreenNotices::Answer, false,
                         rest.toInt(), {});
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
    QStringList actual;
    for (const QString &name : order)
        actual << name + QStringLiteral(": ") + log.value(name).join(QLatin1Char(' '));
    QCOMPARE(actual, heard);
    QVERIFY(!notices.isHolding());
}

void ScreenNoticesTest::nothingIsHandedOnWhileHolding()
{
    ScreenNotices notices;
    QObject owner;
    QList<QStringList> heard;
    notices.attach(&owner, [&heard](ScreenNotices::Kind, bool error, int code, const QStringList &data) {
        heard << (QStringList{error ? QStringLiteral("error") : QStringLiteral("ok"), QString::number(code)} + data);
    });
    notices.hold();
    notices.pass(ScreenNotices::Answer, true, 7002, {QStringLiteral("x"), QStringLiteral("y")});
    QVERIFY(heard.isEmpty());
    notices.release();
    QCOMPARE(heard, (QList<QStringList>{{"error", "7002", "x", "y"}}));
}

QTEST_GUILESS_MAIN(ScreenNoticesTest)

#include "tst_screennotices.moc"
