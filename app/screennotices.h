// ScreenNotices: the window's notices and answers on their way to the screens' DataPools.
//
// The main view's pages beyond the home page are made just after the window's first frame, so the
// first frame does not wait for them. Every page must still hear every notice as if it had been
// there from the start:
//   - from the moment the main view is made, what is handed on is also recorded;
//   - from the first frame until the pages exist, notices are held (not handed on);
//   - on release, each receiver attached while holding (a page made then) first hears the record,
//     then every receiver hears the held notices in the order they came; the record is dropped and
//     from then on everything is handed on at once.
// Receivers hear a notice in the order they were attached, as with a signal's connections. A
// notice passed while another is being handed on (a screen asks, the window answers at once) is
// handed on right there, before the next one.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

class ScreenNotices : public QObject
{
    Q_OBJECT
public:
    enum Kind { Notice, Answer };   // signalNotifyUI, signalResponseDataReady
    using Receiver = std::function<void(Kind kind, bool error, int code, const QStringList &data)>;

    explicit ScreenNotices(QObject *parent = nullptr);

    // The receiver hears what is handed on from now on, as long as its owner lives.
    void attach(QObject *owner, Receiver receiver);

    // Hands a notice on to every receiver, or holds it; keeps it while recording.
    void pass(Kind kind, bool error, int code, const QStringList &data);

    // Keeps what is handed on from now on for the receivers attached while holding.
    void startRecording();
    // Holds what is passed from now on; a receiver attached from now on is a late one.
    void hold();
    // Late receivers hear the record, then everyone hears what was held; the gate stays open.
    void release();

    bool isHolding() const { return m_holding; }
    bool isRecording() const { return m_recording; }

private:
    struct Entry
    {
        QPointer<QObject> owner;
        Receiver receiver;
        bool late = false;
    };
    struct Held
    {
        Kind kind;
        bool error;
        int code;
        QStringList data;
    };

    void handOn(const Held &notice);

    std::deque<Entry> m_receivers;   // a deque: attaching while handing on moves no entry
    int m_handingOn = 0;             // depth of handOn(); entries of gone owners are dropped at 0
    std::vector<Held> m_record;   // handed on since startRecording(), until release()
    std::vector<Held> m_held;     // passed since hold(), until release()
    bool m_recording = false;
    bool m_holding = false;
};
