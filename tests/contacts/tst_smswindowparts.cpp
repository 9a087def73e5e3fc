// The SMS window's parts on their own: the number key of the contact list, the list's rows and check
// marks, the scroll widget's geometry, the recipient chips' flow, and the message balloons read from
// a fixture mirror database.
#include "mirrortestdb.h"

#include "agent/reply/resultstores.h"
#include "contacts/smsballoons.h"
#include "contacts/smscontactlist.h"
#include "contacts/smsrecipients.h"
#include "contacts/smswindowcontrols.h"
#include "contacts/smswindowhost.h"
#include "core/commandcode.h"
#include "widgets/mbutton.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QWheelEvent>
#include <QtTest>

using testsupport::MirrorTestDb;


namespace {

// Builds one contact row for the list. The check state is the string "0" or "1" rather than a
// bool, and a row starts unchecked unless the caller passes "1". The pinyin is just the name in
// lower case, enough for these tests.
STUTACONTACTLIST entry(const QString &id, const QString &name, const QString &number, const QString &selected = "0")
{
    STUTACONTACTLIST e;
    e.contactId = id;
    e.name = name;
    e.number = number;
    e.pinyin = name.toLower();
    e.photoUrl = QStringLiteral(":/Image/contact/contact_head_def_s.png");
    e.selected = selected;
    return e;
}

// Unpacks the contact batch that a recorded signal carried as its first argument. With the default
// of -1 it takes the latest emission: after two signals, index 1. The spy must hold at least one
// emission, since an empty spy would give index -1.
QList<STUTACONTACTLIST> batchOf(const QSignalSpy &spy, int call = -1)
{
    const int at = call < 0 ? spy.count() - 1 : call;
    return spy.at(at).at(0).value<QList<STUTACONTACTLIST>>();
}

// Flattens a batch to "id:number" strings, so that one QCOMPARE checks identity, number and order
// together and a failure prints readable text.
QStringList numbersOf(const QList<STUTACONTACTLIST> &list)
{
    QStringList out;
    for (const STUTACONTACTLIST &e : list)
        out << e.contactId + ":" + e.number;
    return out;
}

// Builds a conversation with only its id and recipient numbers set. One number makes a single
// conversation, several make a group, and the lookup tests rely on that difference.
STUTATHREAD threadOf(const QString &id, const QStringList &numbers)
{
    STUTATHREAD t;
    t.threadId = id;
    for (const QString &n : numbers) {
        STUTARECIPIENT r;
        r.number = n;
        t.recipients << r;
    }
    return t;
}

// A scroll widget of the given viewport over a contents widget of the given height.
struct Scroller
{
    ScrollWidget scroll;
    AbstractContentsWidget *contents = new AbstractContentsWidget;
    Scroller(int viewport, int contentsHeight)
    {
        // The contents go in before the resize, so the resize to 100 by the viewport height
        // already has contents to lay out. The bar is then told the contents height directly.
        scroll.setContents(contents);
        scroll.show();
        scroll.resize(100, viewport);
        contents->setFixedHeight(contentsHeight);
        scroll.bar()->slotsetBarHeight(contentsHeight);
    }
};

} // namespace

// QtTest runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. Tests build their own widgets, but allThreads
// and the callback of SmsWindowHost are shared by the whole process, so a test that sets one of
// them puts it back at its end.
class SmsWindowPartsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void numberKey_data();
    void numberKey();

    void listRowsOnlyInView();
    void selectByNumbers_data();
    void selectByNumbers();
    void searchResultKeepsChecks();
    void selectAllBatches();
    void chipRemovalUnchecks();

    void handleHeight_data();
    void handleHeight();
    void wheelSteps_data();
    void wheelSteps();
    void shrinkingContentsHideTheBar();
    void dragOutsideHandleMovesNothing();

    void chipFlow();
    void chipSignals();
    void typedChip();

    void conversationLookup_data();
    void conversationLookup();
    void balloonsShowTextAsTyped();
    void balloonButtons();
    void outgoingTypes_data();
    void outgoingTypes();
    void balloonLayout_data();
    void balloonLayout();
    void balloonIsOneBoxWithDarkText_data();
    void balloonIsOneBoxWithDarkText();
    void deletionAnswers_data();
    void deletionAnswers();
    void latestNumberWins();
};

void SmsWindowPartsTest::initTestCase()
{
    // The contact types travel inside QVariant when QSignalSpy records them, and queued signals
    // need them registered too. This has to happen before a test creates its first spy, which is
    // why it sits in initTestCase.
    registerReplyMetaTypes();
    qRegisterMetaType<STUTACONTACTLIST>();
    qRegisterMetaType<QList<STUTACONTACTLIST>>();
}

// The rows compare two spellings with each other, so the exact form of the key stays free. The "86
// inside is kept" row guards against removing 86 anywhere in the number: 13900186234 and
// 13986001234 would both shrink to 139001234 and two people would become one.
void SmsWindowPartsTest::numberKey_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("country code and separators") << "+86 138-0000-0000" << "13800000000" << true;
    QTest::newRow("86 without plus") << "8613800000000" << "13800000000" << true;
    QTest::newRow("86 inside, separators") << "13986000000" << "139-8600-0000" << true;
    QTest::newRow("underscores") << "138_0000_0000" << "13800000000" << true;
    // "86" inside a number is part of it: another person's number stays another number.
    QTest::newRow("86 inside is kept") << "13900186234" << "13986001234" << false;
    QTest::newRow("different") << "10086" << "10010" << false;
}

void SmsWindowPartsTest::numberKey()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(stripNumberForMatch(a) == stripNumberForMatch(b), same);
}

// Checks that a list of 7500 contacts creates row widgets just for what can be seen. The viewport
// is 210 high and a row 42, so five widgets are enough, while the list itself keeps its full
// height of 315000 so that positions and scrolling stay simple.
void SmsWindowPartsTest::listRowsOnlyInView()
{
    QWidget viewport;
    viewport.resize(185, 5 * 42);
    // The viewport is the parent and so deletes the list. The list works out which rows are in
    // view from its own position inside this parent.
    auto *list = new ContentsWidget(&viewport);
    viewport.show();
    // The spy is connected before the contacts are set, because the height change is announced
    // during that call.
    QSignalSpy heights(list, &AbstractContentsWidget::signalContentsHeightChanged);
    QList<STUTACONTACTLIST> many;
    for (int i = 0; i < 7500; ++i)
        many << entry(QString::number(i), QStringLiteral("n%1").arg(i), QStringLiteral("1380000%1").arg(i, 4, 10, QChar('0')));
    list->setContacts(many);
    QCOMPARE(list->height(), 7500 * 42);
    QCOMPARE(list->width(), 170);
    QVERIFY(!heights.isEmpty());
    QCOMPARE(heights.last().at(0).toInt(), 7500 * 42);
    QCOMPARE(list->rowWidgetCount(), 5);
    // A row's position is relative to the whole list, not to the viewport: row 3 stands at 3 × 42
    // = 126, with a left margin of 9.
    QCOMPARE(list->rowAt(3)->pos(), QPoint(9, 3 * 42));
    QCOMPARE(list->rowAt(3)->contact().number, many.at(3).number);

    // Scrolling to row 1000 shows rows 1000..1004 in their places.
    list->move(0, -1000 * 42);
    // A row outside the view has no widget, so rowAt gives null for it and callers must check
    // before using the result.
    QVERIFY(!list->rowAt(3));
    QVERIFY(list->rowAt(1000));
    // With the list moved up by 42000, the 210 visible pixels run from 42000 to 42210, and row
    // 1004 at 42168 is the last one inside.
    QCOMPARE(list->rowAt(1004)->pos(), QPoint(9, 1004 * 42));
    QCOMPARE(list->rowWidgetCount(), 5);

    // A click on a row checks that entry, kept in the entries when the row goes out of view.
    QSignalSpy clicked(list, &ContentsWidget::signalContactClicked);
    QTest::mouseClick(list->rowAt(1001), Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    // The signal carries the entry after the click was applied, so a receiver reads the new state
    // and need not flip it.
    QCOMPARE(clicked.at(0).at(0).value<STUTACONTACTLIST>().selected, QString("1"));
    // Scrolling away and back makes the row appear anew. The check can survive only if it is
    // stored in the entry and not just in the check box, and row 1002 shows that a new row does
    // not pick up a neighbour's check.
    list->move(0, 0);
    list->move(0, -1000 * 42);
    QVERIFY(list->rowAt(1001)->checkBox()->isChecked());
    QVERIFY(!list->rowAt(1002)->checkBox()->isChecked());

    // An empty list must shrink to nothing and drop its row widgets, even while it is still
    // scrolled to row 1000.
    list->setContacts({});
    QCOMPARE(list->height(), 0);
    QCOMPARE(list->rowWidgetCount(), 0);
}

void SmsWindowPartsTest::selectByNumbers_data()
{
    // The batch column uses the "id:number" form of numbersOf. Id 0 marks a number that belongs to
    // no listed contact.
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("batch");
    QTest::newRow("formatted number finds the stored one") << QStringList{"+86 138-0000-0000"} << QStringList{"1:13800000000"};
    QTest::newRow("86 inside does not select another person")
        << QStringList{"13900186234"} << QStringList{"0:13900186234"};
    QTest::newRow("86 inside matches itself") << QStringList{"139-8600-1234"} << QStringList{"3:13986001234"};
    QTest::newRow("unknown number becomes a typed recipient") << QStringList{"10086"} << QStringList{"0:10086"};
    // Both spellings lead to the same entry, and the batch names it twice. Selecting by numbers
    // does not remove duplicates, so whoever takes the batch has to cope with them.
    QTest::newRow("two numbers of one contact entry, twice")
        << QStringList{"13800000000", "8613800000000"} << QStringList{"1:13800000000", "1:13800000000"};
    QTest::newRow("nothing") << QStringList{} << QStringList{};
}

void SmsWindowPartsTest::selectByNumbers()
{
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, batch);
    ContentsWidget list;
    list.setContacts({entry("1", "Ann", "13800000000"), entry("2", "Bob", "13911112222"),
                      entry("3", "Cid", "13986001234")});
    QSignalSpy spy(&list, &ContentsWidget::signalSelectAll);
    list.selectByNumbers(numbers);
    // One call gives exactly one signal whatever the input, including the row with no numbers,
    // where the batch is empty. This differs from selectAllVisible, which stays silent on a list
    // without entries.
    QCOMPARE(spy.count(), 1);
    const QList<STUTACONTACTLIST> got = batchOf(spy);
    QCOMPARE(numbersOf(got), batch);
    for (const STUTACONTACTLIST &e : got) {
        QCOMPARE(e.selected, QString("1"));
        // A typed recipient has no contact behind it, so its name must stay empty instead of being
        // filled with the number.
        if (e.contactId == "0")
            QVERIFY(e.name.isEmpty());
    }
}

// Checks are remembered by contact id and number together. Both Ann entries have id 1, so a memory
// keyed by id alone would check the two of them after a click on one.
void SmsWindowPartsTest::searchResultKeepsChecks()
{
    ContentsWidget list;
    const STUTACONTACTLIST ann1 = entry("1", "Ann", "13800000000");
    const STUTACONTACTLIST ann2 = entry("1", "Ann", "13800000001");
    list.setContacts({ann1, ann2, entry("2", "Bob", "139")});
    list.slotOneContactClicked(true, "1", "13800000000");
    // A result with the checked number shows it checked; the contact's other number is not.
    list.setSearchResult({ann1, ann2});
    QCOMPARE(list.entries().at(0).selected, QString("1"));
    QCOMPARE(list.entries().at(1).selected, QString("0"));
    QVERIFY(list.rowAt(0)->checkBox()->isChecked());
    QVERIFY(!list.rowAt(1)->checkBox()->isChecked());
}

void SmsWindowPartsTest::selectAllBatches()
{
    ContentsWidget list;
    QSignalSpy spy(&list, &ContentsWidget::signalSelectAll);
    list.selectAllVisible();
    QCOMPARE(spy.count(), 0);  // no entries: no signal

    list.setContacts({entry("1", "Ann", "1"), entry("2", "Bob", "2"), entry("3", "Cid", "3")});
    // Narrows the shown rows to Bob. Select all must then reach what is shown and leave Ann and
    // Cid alone, though they are still contacts.
    list.setSearchResult({entry("2", "Bob", "2")});
    list.selectAllVisible();
    QCOMPARE(numbersOf(batchOf(spy)), QStringList{"2:2"});
    // The batch holds only entries whose state changed. Bob is checked by now, so the second call
    // still emits, which brings the count to 2, but has nothing to report.
    list.selectAllVisible();
    QCOMPARE(spy.count(), 2);
    QVERIFY(batchOf(spy).isEmpty());  // all shown rows checked already: an empty batch

    // Back to every contact: only Bob was checked.
    list.setSearchResult({entry("1", "Ann", "1"), entry("2", "Bob", "2"), entry("3", "Cid", "3")});
    QCOMPARE(list.entries().at(1).selected, QString("1"));
    QCOMPARE(list.entries().at(0).selected, QString("0"));
    // Deselecting follows the same rule: three rows are shown, but only Bob was checked, so he
    // alone is in the batch, now carrying "0".
    list.deselectAllVisible();
    QCOMPARE(numbersOf(batchOf(spy)), QStringList{"2:2"});
    QCOMPARE(batchOf(spy).first().selected, QString("0"));
}

// Covers the way back from the chips to the list: when a chip is removed, its contact loses its
// check. The list must do so without emitting signalSelectAll, because the chip side already knows
// about the change.
void SmsWindowPartsTest::chipRemovalUnchecks()
{
    ContentsWidget list;
    list.setContacts({entry("1", "Ann", "1"), entry("2", "Bob", "2")});
    list.slotOneContactClicked(true, "2", "2");
    QSignalSpy spy(&list, &ContentsWidget::signalSelectAll);
    list.slotContactEdited(entry("2", "Bob", "2"));
    QCOMPARE(list.entries().at(1).selected, QString("0"));
    QVERIFY(!list.rowAt(1)->checkBox()->isChecked());
    // The new search result is built with unchecked entries and the list lays its remembered
    // checks over them. Bob staying unchecked shows that the memory was cleared as well, not just
    // the row on screen.
    list.setSearchResult({entry("2", "Bob", "2")});
    QCOMPARE(list.entries().at(0).selected, QString("0"));
    QCOMPARE(spy.count(), 0);
}

// The handle's height is viewport × viewport / contents, with a minimum of 10. For 100 over 2000
// that gives 5, raised to 10; for 200 over 400 it gives 100. The bar is hidden only when the
// contents are lower than the viewport, so equal heights still show a full-length handle. The -1
// is not compared.
void SmsWindowPartsTest::handleHeight_data()
{
    QTest::addColumn<int>("viewport");
    QTest::addColumn<int>("contents");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("handle");
    QTest::newRow("exactly as high") << 100 << 100 << true << 100;
    QTest::newRow("raised to ten") << 100 << 2000 << true << 10;
    QTest::newRow("twice as high") << 200 << 400 << true << 100;
    QTest::newRow("fits") << 100 << 99 << false << -1;
}

void SmsWindowPartsTest::handleHeight()
{
    QFETCH(int, viewport);
    QFETCH(int, contents);
    QFETCH(bool, shown);
    QFETCH(int, handle);
    Scroller s(viewport, contents);
    // isHidden tells whether the bar itself was hidden, independent of whether the window around
    // it is on screen.
    QCOMPARE(!s.scroll.bar()->isHidden(), shown);
    if (shown)
        QCOMPARE(s.scroll.bar()->handle()->height(), handle);
    // The bar takes the right 10 of the 100 pixels. The contents stay 90 wide even when the bar is
    // hidden, so their layout does not jump when it comes or goes.
    QCOMPARE(s.scroll.bar()->x(), 90);
    QCOMPARE(s.contents->width(), 90);
}

// One wheel notch is 120 and moves the contents by 10 pixels, limited to the range from -200 to 0.
// From -4 a step up would reach 6 and stops at 0; from -195 a step down would reach -205 and stops
// at -200.
void SmsWindowPartsTest::wheelSteps_data()
{
    QTest::addColumn<int>("startY");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("endY");
    // Viewport 100 over 300: the lowest position is -200.
    QTest::newRow("up from -4 lands at the top") << -4 << 120 << 0;
    QTest::newRow("up by ten") << -50 << 120 << -40;
    QTest::newRow("down near the end lands on it") << -195 << -120 << -200;
    QTest::newRow("down by ten") << 0 << -120 << -10;
}

void SmsWindowPartsTest::wheelSteps()
{
    QFETCH(int, startY);
    QFETCH(int, delta);
    QFETCH(int, endY);
    Scroller s(100, 300);
    s.contents->move(0, startY);
    QSignalSpy spy(&s.scroll, &ScrollWidget::signalWheelContents);
    // The pixel delta is left empty and the step is given as the angle delta, as a plain mouse
    // wheel reports it.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&s.scroll, &wheel);
    QCOMPARE(s.contents->y(), endY);
    QCOMPARE(spy.count(), 1);
    // The reported ratio is the contents position over the scrollable 300 - 100 = 200, so it is
    // zero or negative: -40 gives -0.2. The handle turns the sign round, and 67 × 0.2 = 13.4 is
    // cut to 13.
    QCOMPARE(spy.at(0).at(0).toFloat(), float(endY) / 200.0f);
    // The handle follows: (100 - 33) × ratio down the bar.
    QCOMPARE(s.scroll.bar()->handle()->y(), -int(float(100 - 33) * (float(endY) / 200.0f)));
}

// Starts from the very end, where contents that shrink would do the most harm: left at -200,
// contents of height 50 would lie entirely above the viewport, with no bar to bring them back.
// Hiding the bar must therefore also return contents and handle to 0.
void SmsWindowPartsTest::shrinkingContentsHideTheBar()
{
    Scroller s(100, 300);
    s.scroll.slogScrollToEnd();
    QCOMPARE(s.contents->y(), -200);
    QCOMPARE(s.scroll.bar()->handle()->y(), 100 - 33);
    s.contents->setFixedHeight(50);
    s.scroll.bar()->slotsetBarHeight(50);
    QVERIFY(s.scroll.bar()->isHidden());
    QCOMPARE(s.contents->y(), 0);
    QCOMPARE(s.scroll.bar()->handle()->y(), 0);
}

void SmsWindowPartsTest::dragOutsideHandleMovesNothing()
{
    // Here the handle is 100 × 100 / 400 = 25 high, so a press at 80 misses it and a press at 10
    // hits it.
    Scroller s(100, 400);
    s.scroll.show();
    ScrollBar *bar = s.scroll.bar();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(5, 80));
    // The move event is built by hand so that it carries the left button as held, which is what
    // makes it a drag.
    QMouseEvent outside(QEvent::MouseMove, QPointF(5, 95), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &outside);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(5, 95));
    QCOMPARE(bar->handle()->y(), 0);
    QCOMPARE(s.contents->y(), 0);
    // Dragging the handle by 25 pixels: 25 / (100 - 25) of the way.
    QSignalSpy spy(bar, &ScrollBar::signalBarScrolling);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(5, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 35), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    QCOMPARE(bar->handle()->y(), 25);
    // A drag reports a positive ratio, unlike the wheel signal with its negative one. A third of
    // the way over the scrollable 400 - 100 = 300 puts the contents at -100.
    QCOMPARE(spy.last().at(0).toFloat(), 25.0f / 75.0f);
    QCOMPARE(s.contents->y(), -int(300.0f * (25.0f / 75.0f)));
}

void SmsWindowPartsTest::chipFlow()
{
    ContactFollowWidget chips;
    QSignalSpy ends(&chips, &AbstractContentsWidget::signalScrollToEnd);
    // Names whose chips are 110 + 28 wide: two fit in a row of 300, the third wraps.
    const QString wide = QString(40, QChar('W'));
    const int w = ContactFollowItem::chipWidthFor(wide);
    QCOMPARE(w, 138);
    chips.slotSelectAll({entry("1", wide, "1", "1"), entry("2", wide, "2", "1"), entry("3", wide, "3", "1")});
    QCOMPARE(ends.count(), 1);
    QCOMPARE(chips.chips().at(1)->pos(), QPoint(w, 0));
    QCOMPARE(chips.chips().at(2)->pos(), QPoint(0, 20));
    // The add button flows along behind the last chip like one more chip, so it shares the second
    // row here.
    QCOMPARE(chips.addButton()->pos(), QPoint(w, 20));
    // Two rows of 20 need only 40, yet the height is 50, while the three rows further down give
    // exactly 60. The height is thus not simply rows times 20.
    QCOMPARE(chips.height(), 50);
    chips.slotSelectAll({entry("4", wide, "4", "1"), entry("5", "ab", "5", "1")});
    // Row 3 holds the fifth chip and the add button: 60 high.
    QCOMPARE(chips.chips().at(4)->pos(), QPoint(0, 40));
    QCOMPARE(chips.height(), 60);
    // A batch of chips already there adds nothing and does not scroll.
    chips.slotSelectAll({entry("1", wide, "1", "1")});
    QCOMPARE(chips.chips().size(), 5);
    // The count is still 2, one for each batch that added something. Scrolling on a batch of known
    // chips would move the view for no change.
    QCOMPARE(ends.count(), 2);
}

// A conversation is requested by number only while exactly one recipient is left. With none or
// several the request carries an empty number, which clears the message column.
void SmsWindowPartsTest::chipSignals()
{
    ContactFollowWidget chips;
    QSignalSpy counts(&chips, &ContactFollowWidget::signalContactListChanged);
    QSignalSpy numbers(&chips, &ContactFollowWidget::signalRequestSmsList);
    QSignalSpy edited(&chips, &ContactFollowWidget::signalContactEdited);
    chips.contactToggled(entry("1", "Ann", "111", "1"));
    chips.contactToggled(entry("2", "Bob", "222", "1"));
    QCOMPARE(counts.last().at(0).toInt(), 2);
    QCOMPARE(numbers.last().at(0).toString(), QString());
    // Removing the last-but-one shows the remaining recipient's conversation.
    chips.chips().at(0)->slotBtnClicked();
    // The removal is announced as an edited contact, the signal that lets the contact list take
    // away its check.
    QCOMPARE(edited.count(), 1);
    QCOMPARE(numbers.last().at(0).toString(), QString("222"));
    QCOMPARE(counts.last().at(0).toInt(), 1);
    // Backspace on a chip removes it just as its button does. Bob is at index 0 now, because Ann's
    // chip left the list at once.
    QTest::keyClick(chips.chips().at(0), Qt::Key_Backspace);
    QCOMPARE(numbers.last().at(0).toString(), QString());
    QCOMPARE(counts.last().at(0).toInt(), 0);
    QVERIFY(chips.contacts().isEmpty());
}

void SmsWindowPartsTest::typedChip()
{
    ContactFollowWidget chips;
    chips.show();
    QSignalSpy counts(&chips, &ContactFollowWidget::signalContactListChanged);
    QSignalSpy edited(&chips, &ContactFollowWidget::signalContactEdited);
    // An add left empty removes the chip again.
    chips.slotAddOneUnknownContact();
    // The chip is still in the list right after the call, but it already counts as no recipient:
    // contacts is empty and the reported count is 0.
    QCOMPARE(chips.chips().size(), 1);
    QCOMPARE(chips.chips().first()->width(), 110);
    QVERIFY(chips.contacts().isEmpty());
    QCOMPARE(counts.last().at(0).toInt(), 0);
    // The chip is deleted through a deferred delete event. The test has no running event loop to
    // deliver it, so it is sent here before the list is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(chips.chips().isEmpty());

    // A number being typed is a recipient when asked for; its id is negative and no new one reuses it.
    chips.slotAddOneUnknownContact();
    QTest::keyClicks(chips.chips().first()->numberField(), "10086");
    // No Enter is pressed and focus is not moved, so the number is read from the field while it is
    // still being edited.
    const QList<STUTACONTACTLIST> got = chips.contacts();
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first().number, QString("10086"));
    // The first chip is gone, yet the second gets -2 and not -1. Ids that went back into use could
    // confuse a new chip with a removed one.
    QCOMPARE(got.first().contactId, QString("-2"));
    QCOMPARE(chips.chips().first()->displayText(), QString("10086"));
    chips.chips().first()->slotBtnClicked();
    QCOMPARE(edited.count(), 0);  // a typed number has no contact to uncheck
    QCOMPARE(counts.last().at(0).toInt(), 0);
}

void SmsWindowPartsTest::conversationLookup_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("thread");
    QTest::newRow("plain") << "13800000000" << "7";
    QTest::newRow("86 first") << "8613800000000" << "7";
    QTest::newRow("country code, separators") << "+86 138-0000-0000" << "7";
    // Thread 8 belongs to 1398600000. Dropping the 86 from its middle would give 13900000, the
    // number asked for here, and show a stranger's messages.
    QTest::newRow("86 inside is kept") << "13900000" << "";
    // This number occurs only in thread 9, which has two recipients. A single recipient must not
    // be shown a group's conversation.
    QTest::newRow("group conversation only") << "13500000000" << "";
    QTest::newRow("no conversation") << "10086" << "";
}

void SmsWindowPartsTest::conversationLookup()
{
    QFETCH(QString, number);
    QFETCH(QString, thread);
    MirrorTestDb db;
    QVERIFY(db.exec("insert into sms(_id,thread_id,address,date,read,status,type,body,sim) values"
                    "(1,7,'13800000000','100',1,-1,1,'old','1'),(2,7,'13800000000','200',1,-1,2,'new','1')"));
    // Replaces the shared thread list as a whole, so nothing from an earlier row remains. Thread 7
    // stores its number with a country code while the messages store it without, so both sides of
    // the comparison have to be normalised.
    allThreads.replace({threadOf("9", {"13500000000", "13600000000"}), threadOf("8", {"1398600000"}),
                        threadOf("7", {"+86 13800000000"})});
    const auto found = ContactNumberMessageWidget::smsOfNumber(number, QFont());
    QCOMPARE(found.threadId, thread);
    QCOMPARE(found.messages.size(), thread.isEmpty() ? 0 : 2);
    if (!thread.isEmpty()) {
        QCOMPARE(found.messages.first().body, QString("new"));  // newest first
        // There is one measured height per message, computed with the font passed in, so the
        // balloons can be laid out from the result.
        QCOMPARE(found.heights.size(), 2);
    }
    allThreads.clear();
}

// Message bodies come from other people and must appear as plain text. The first body has bold
// markup and an image pointing to a local file; shown as rich text, the tags would vanish and the
// image would be looked up.
void SmsWindowPartsTest::balloonsShowTextAsTyped()
{
    MirrorTestDb db;
    QVERIFY(db.exec("insert into sms(_id,thread_id,address,date,read,status,type,body,sim) values"
                    "(1,7,'138','100',1,-1,1,'<b>x</b><img src=\"file:///etc/passwd\">','1'),"
                    "(2,7,'138','200',1,-1,5,'sent\nsecond line\nthird','1')"));
    allThreads.replace({threadOf("7", {"138"})});
    QWidget viewport;
    viewport.resize(401, 236);
    auto *column = new ContactNumberMessageWidget(&viewport);
    QSignalSpy shown(column, &ContactNumberMessageWidget::signalMessagesShown);
    column->slotRequestSmsList("138");
    // The messages are read in the background, so the column is filled only when this signal
    // arrives. The wait gives up after five seconds.
    QVERIFY(shown.wait(5000));
    QCOMPARE(column->messages().size(), 2);
    ContactNumberMessageItem *sent = column->balloonAt(0);
    ContactNumberMessageItem *received = column->balloonAt(1);
    QVERIFY(sent && received);
    QVERIFY(sent->isSent());       // type 5 is drawn as sent
    QCOMPARE(sent->balloonX(), 100);
    QCOMPARE(received->balloonX(), 16);
    QVERIFY(sent->isSelected());   // the newest starts selected
    QCOMPARE(received->textView()->toPlainText(), QString("<b>x</b><img src=\"file:///etc/passwd\">"));
    // Heights come from the laid-out text; three lines are higher than one.
    QVERIFY(sent->height() > received->height());
    // The item's size must follow from the height of the text actually laid out, through the same
    // balloonGeometry that the layout test checks.
    QCOMPARE(received->size(), balloonGeometry(false, received->textView()->height()).item);
    QVERIFY(received->textView()->height() >= QFontMetrics(received->textView()->font()).height());
    QCOMPARE(column->height(), sent->height() + received->height());
    // Balloons are stacked without space between the items, because the gap is already part of
    // each item's height.
    QCOMPARE(received->y(), sent->height());

    // Clearing needs no read, so the column must be empty as soon as the call returns and there is
    // no wait here.
    column->slotRequestSmsList(QString());
    QCOMPARE(column->height(), 0);
    QCOMPARE(column->messages().size(), 0);
    allThreads.clear();
}

// Messages on their way or failed count as outgoing along with sent ones, so types 2, 4, 5 and 6
// do. A draft and a missing type do not.
void SmsWindowPartsTest::outgoingTypes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("outgoing");
    QTest::newRow("inbox") << "1" << false;
    QTest::newRow("sent") << "2" << true;
    QTest::newRow("draft") << "3" << false;
    QTest::newRow("outbox: a message just sent from the window") << "4" << true;
    QTest::newRow("failed") << "5" << true;
    QTest::newRow("queued") << "6" << true;
    QTest::newRow("empty") << "" << false;
}

void SmsWindowPartsTest::outgoingTypes()
{
    QFETCH(QString, type);
    QFETCH(bool, outgoing);
    QCOMPARE(isOutgoingSms(type), outgoing);
}

void SmsWindowPartsTest::balloonLayout_data()
{
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("textHeight");
    QTest::newRow("received, one line") << false << 17;
    QTest::newRow("sent, one line") << true << 17;
    QTest::newRow("sent, ten lines") << true << 170;
    QTest::newRow("received, nothing") << false << 0;
}

// The text lies inside the one box with room around it and room below it for the three buttons;
// sent balloons stand at the right, and the item holds the box with a gap to the next.
void SmsWindowPartsTest::balloonLayout()
{
    QFETCH(bool, sent);
    QFETCH(int, textHeight);
    const BalloonGeometry g = balloonGeometry(sent, textHeight);
    QCOMPARE(g.box.x(), sent ? 100 : 16);
    QCOMPARE(g.text.height(), textHeight);
    // Growing the text by 8 on each side and still fitting in the box means a margin of at least 8
    // all round, also for a text of height 0.
    QVERIFY(g.box.contains(g.text.adjusted(-8, -8, 8, 8)));
    QVERIFY(g.box.bottom() - g.text.bottom() >= 20);   // the buttons' row
    QVERIFY(QRect(QPoint(0, 0), g.item).contains(g.box));
    // QRect::bottom is the last row inside the box. With an item 100 high and a box bottom of 95
    // the difference is 5, which leaves rows 96 to 99 free: the smallest gap that passes is 4.
    QVERIFY(g.item.height() - g.box.bottom() > 4);
    QCOMPARE(g.item.width(), ContactNumberMessageItem::itemWidth);
}

void SmsWindowPartsTest::balloonIsOneBoxWithDarkText_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("received") << "1";
    QTest::newRow("just sent to several") << "4";
}

// Drawn: no border line crosses the balloon between its top and its bottom (it was three boxes),
// and the text is dark on the light fill (it was drawn disabled, in grey).
void SmsWindowPartsTest::balloonIsOneBoxWithDarkText()
{
    QFETCH(QString, type);
    ContactNumberMessageItem item;
    STUSMSQUERY message;
    message.id = "9";
    message.type = type;
    message.body = QStringLiteral("██████ 明天见 ██████");
    item.setMessage(message);
    QCOMPARE(item.isSent(), type == "4");
    // grab draws the item into a pixmap without needing it on screen, so what is tested is the
    // painted result.
    const QImage picture = item.grab().toImage();
    const BalloonGeometry g = balloonGeometry(item.isSent(), item.textView()->height());
    // The text keeps at least 8 pixels from the box edge, so a column 4 pixels inside it meets no
    // letters, and a jump in lightness there can only come from the box.
    const int x = g.box.right() - 4;   // beside the text, inside the box
    // The loop keeps clear of the top and bottom edges, whose border is wanted. Neighbouring rows
    // may differ by less than 6 in lightness, which lets a soft gradient pass but not a line.
    for (int y = g.box.top() + 4; y < g.box.bottom() - 3; ++y) {
        const QColor above = picture.pixelColor(x, y - 1);
        const QColor here = picture.pixelColor(x, y);
        QVERIFY2(qAbs(here.lightness() - above.lightness()) < 6,
                 qPrintable(QStringLiteral("a line at y %1: %2 under %3").arg(y).arg(here.name(), above.name())));
    }
    // Looks for the darkest pixel in the text area, starting from white. Letters have soft edges,
    // so one pixel under 90 is enough to prove dark text, whereas grey text would not get that
    // low.
    int darkest = 255;
    for (int y = g.text.top(); y <= g.text.bottom(); ++y)
        for (int px = g.text.left(); px <= g.text.right(); ++px)
            darkest = qMin(darkest, picture.pixelColor(px, y).lightness());
    QVERIFY2(darkest < 90, qPrintable(QString::number(darkest)));
    // Received at the left in grey, sent at the right in green.
    const QColor middle = picture.pixelColor(g.box.right() - 4, g.box.center().y());
    if (item.isSent())
        QVERIFY2(middle.green() > middle.red() + 8, qPrintable(middle.name()));
    else
        QVERIFY2(qAbs(middle.green() - middle.red()) < 8, qPrintable(middle.name()));
}

void SmsWindowPartsTest::balloonButtons()
{
    QList<QPair<int, QStringList>> calls;
    // The callback keeps a reference to the local list of calls, so it has to be removed before
    // this test returns.
    SmsWindowHost::instance()->responseNotifyUI = [&calls](bool, int code, const QStringList &args) {
        calls << qMakePair(code, args);
    };
    ContactNumberMessageItem item;
    STUSMSQUERY message;
    message.id = "-1";
    message.type = "4";
    message.body = "hello";
    item.setMessage(message);
    // The buttons react to the pointer entering the item, so the event is sent by hand before
    // their visibility is checked.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&item, &enter);
    QVERIFY(item.deleteButton()->isHidden());  // a message not on the phone yet cannot be deleted
    QVERIFY(!item.forwardButton()->isHidden());
    // The slot is called directly although its button is hidden: it must itself refuse a message
    // with id -1, since there is nothing on the phone to name.
    item.slotBtnDelClicked();
    QVERIFY(calls.isEmpty());
    // Forwarding and copying need only the body, so both work before the message has an id.
    item.slotBtnSendClicked();
    item.slotBtnCpyClicked();
    message.id = "42";
    item.setMessage(message);
    item.slotBtnDelClicked();
    QCOMPARE(calls.size(), 3);
    // The command code is cast to int so that the pair has the same type as the recorded calls.
    QCOMPARE(calls.at(0), qMakePair(int(CommandCode::TRADE_MESSAGE_WINDOWS_NEW), QStringList{"1", "hello"}));
    QCOMPARE(calls.at(1), qMakePair(int(CommandCode::TRADE_MESSAGE_COPY_ONCLIPBOARD), QStringList{"0", "hello"}));
    QCOMPARE(calls.at(2), qMakePair(int(CommandCode::TRADE_PHONE_ANDROID_SMS_DELETE), QStringList{"42"}));
    SmsWindowHost::instance()->responseNotifyUI = nullptr;
}

// An answer removes a balloon only if it reports no error and names exactly one known id. In the
// other cases the column stays as it was, newest first.
void SmsWindowPartsTest::deletionAnswers_data()
{
    QTest::addColumn<bool>("error");
    QTest::addColumn<QStringList>("data");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("removes the one named") << false << QStringList{"2"} << QStringList{"3", "1"};
    QTest::newRow("error") << true << QStringList{"1"} << QStringList{"3", "2", "1"};
    QTest::newRow("two ids") << false << QStringList{"1", "2"} << QStringList{"3", "2", "1"};
    QTest::newRow("no id") << false << QStringList{} << QStringList{"3", "2", "1"};
    QTest::newRow("unknown id") << false << QStringList{"9"} << QStringList{"3", "2", "1"};
}

void SmsWindowPartsTest::deletionAnswers()
{
    QFETCH(bool, error);
    QFETCH(QStringList, data);
    QFETCH(QStringList, left);
    MirrorTestDb db;
    QVERIFY(db.exec("insert into sms(_id,thread_id,address,date,read,status,type,body,sim) values"
                    "(1,7,'138','100',1,-1,1,'one','1'),(2,7,'138','200',1,-1,1,'two\nlines','1'),"
                    "(3,7,'138','300',1,-1,2,'three','1')"));
    allThreads.replace({threadOf("7", {"138"})});
    QWidget viewport;
    viewport.resize(401, 600);
    auto *column = new ContactNumberMessageWidget(&viewport);
    QSignalSpy shown(column, &ContactNumberMessageWidget::signalMessagesShown);
    column->slotRequestSmsList("138");
    QVERIFY(shown.wait(5000));
    // Hands the column the phone's answer directly, in place of the connection that would deliver
    // it.
    column->slotResponseDataReady(error, CommandCode::TRADE_PHONE_ANDROID_SMS_DELETE, data);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList ids;
    int total = 0;
    // Walks down the column with a running sum: each balloon must match the message at its index
    // and start where the one above ends. A hole left by the removed message 2, which has two
    // lines, would show up as a wrong position for message 1.
    for (int i = 0; i < column->messages().size(); ++i) {
        ids << column->messages().at(i).id;
        QVERIFY(column->balloonAt(i));
        QCOMPARE(column->balloonAt(i)->message().id, column->messages().at(i).id);
        QCOMPARE(column->balloonAt(i)->y(), total);
        total += column->balloonAt(i)->height();
    }
    QCOMPARE(ids, left);
    // The column is as high as what is left.
    QCOMPARE(column->height(), total);
    allThreads.clear();
}

void SmsWindowPartsTest::latestNumberWins()
{
    MirrorTestDb db;
    QVERIFY(db.exec("insert into sms(_id,thread_id,address,date,read,status,type,body,sim) values"
                    "(1,7,'111','100',1,-1,1,'a','1'),(2,8,'222','100',1,-1,1,'b','1')"));
    allThreads.replace({threadOf("7", {"111"}), threadOf("8", {"222"})});
    ContactNumberMessageWidget column;
    QSignalSpy shown(&column, &ContactNumberMessageWidget::signalMessagesShown);
    // Asked one after the other before either read ends: only the later is shown.
    column.slotRequestSmsList("111");
    column.slotRequestSmsList("222");
    QVERIFY(shown.wait(5000));
    // The first signal alone proves little, since the outdated read could still finish later.
    // Waiting for the pool and then processing events lets a late result arrive, and if it were
    // shown the count would be 2.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(shown.count(), 1);
    QCOMPARE(column.threadId(), QString("8"));
    QCOMPARE(column.messages().first().body, QString("b"));
    allThreads.clear();
}

// The macro supplies main with the application object that widgets need. The moc include after it
// is required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(SmsWindowPartsTest)
#include "tst_smswindowparts.moc"
