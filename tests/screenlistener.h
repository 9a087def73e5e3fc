// What the screens hear: the answers and notices of the UI channel, collected in the test's own
// thread (queued from whichever thread sent them, in order), so a test reads them without races.
#pragma once

#include "core/uinotifier.h"

#include <QObject>
#include <QStringList>

namespace testsupport {

struct ScreenMessage
{
    bool error = false;
    int code = 0;
    QStringList data;
};

class ScreenListener
{
public:
    ScreenListener()
    {
        QObject::connect(UiNotifier::instance(), &UiNotifier::signalResponseDataReady, &m_context,
                         [this](bool error, int code, const QStringList &data) { answers.append({error, code, data}); });
        QObject::connect(UiNotifier::instance(), &UiNotifier::signalNotifyUI, &m_context,
                         [this](bool error, int code, const QStringList &data) { notices.append({error, code, data}); });
    }

    QList<ScreenMessage> answers;
    QList<ScreenMessage> notices;

private:
    QObject m_context;   // lives in the test's thread: the collecting runs there
};

// The messages of one code, in the order they came.
inline QList<ScreenMessage> withCode(const QList<ScreenMessage> &messages, int code)
{
    QList<ScreenMessage> out;
    for (const ScreenMessage &m : messages) {
        if (m.code == code)
            out << m;
    }
    return out;
}

} // namespace testsupport
