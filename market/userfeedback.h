// The feedback window's upload: the user's wish, comment and ticked problem categories go to the
// maker's log service as a "user_feedback" log, and the outcome returns as notification 60011.
//
// The window collects: wish \t comment \t [row 1's boxes \t] [row 2's boxes \t] [row 3's boxes],
// each ticked box written "true" + its label, e.g. "需要新功能: \t详细意见: \ttrue驱动安装不上true无法识别设备\t".
// The log posted: stamp \t product id \t vendor id \t wish \t comment \t 驱动安装不上无法识别设备 \t
#pragma once

#include "market/loguploads.h"

#include <QObject>
#include <QStringList>

class UserFeedBack : public QObject
{
    Q_OBJECT
public:
    UserFeedBack();

    // The log text for the window's text at the given stamp: the box markers are taken out of
    // the category fields only; the user's own words stay as written.
    static QString feedbackLog(const QString &stamp, const QString &text);

signals:
    // error false: the service took the feedback; code is TRADE_VL_FEEDBACK_FINISHED.
    void signalFailedFeedBack(bool error, int code, QStringList data);

public slots:
    void postServer(const QString &text);
    void slotReadError(bool error, const QByteArray &reply);

private:
    LogPoster m_poster;
};
