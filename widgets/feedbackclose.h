// FeedbackClose: slides the feedback window up off the screen over half a second, then reports.
#pragma once

#include "core/workerregistry.h"

#include <QStringList>
#include <QThread>

class QTimeLine;
class QWindow;

class FeedbackClose : public QThread
{
    Q_OBJECT
public:
    explicit FeedbackClose(QObject *parent = nullptr);
    ~FeedbackClose() override;

    // The window to move (a QML window, not owned); remembers its y position and its lower edge now.
    void setWidget(QWindow *window);

    QTimeLine *timeLine() const { return m_timeLine; }

signals:
    void signalStartMove();
    void signalFeedbackMoveOver(bool error, int code, QStringList data);

public slots:
    void slotMoveLine(int frame);
    void slotStartMove();

protected:
    // Only kicks the slide off: the object lives in the GUI thread, so the signal arrives there queued.
    void run() override;

private:
    QTimeLine *m_timeLine;   // owned, deleted later with this object
    QWindow *m_window = nullptr;
    int m_startY = 0;
    int m_lowerEdge = 0;
    TrackedWorker m_tracked{this, QStringLiteral("feedback window slide (FeedbackClose)")};
};
