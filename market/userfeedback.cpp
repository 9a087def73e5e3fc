#include "market/userfeedback.h"

#include "core/commandcode.h"
#include "core/phonestate.h"

#include <QDateTime>

namespace {

const QString boxMarker = QStringLiteral("true");

// The phone the feedback speaks of: its product and vendor ids, or the ids the service takes for
// "no phone".
QString devicePart()
{
    const CurrentDevice device = currentDeviceInfo();
    if (!device.selected)
        return QStringLiteral("0bbc\t0cd1\t");
    return device.info.pid + QLatin1Char('\t') + device.info.vid + QLatin1Char('\t');
}

} // namespace

UserFeedBack::UserFeedBack()
{
    connect(&m_poster, &LogPoster::finished, this, &UserFeedBack::slotReadError);
}

QString UserFeedBack::feedbackLog(const QString &stamp, const QString &text)
{
    // The categories are the last fields: up to three, each starting with a box marker, the last
    // one followed by nothing or by an empty field. The wish and the comment before them (which
    // may hold tabs of their own) are left alone.
    QStringList fields = text.split(QLatin1Char('\t'));
    int end = fields.size();
    if (end > 2 && fields.at(end - 1).isEmpty())
        --end;
    int first = end;
    while (first > 2 && end - first < 3 && fields.at(first - 1).startsWith(boxMarker))
        --first;
    for (int i = first; i < end; ++i)
        fields[i].remove(boxMarker);
    return stamp + QLatin1Char('\t') + devicePart() + fields.join(QLatin1Char('\t'));
}

void UserFeedBack::postServer(const QString &text)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    m_poster.post(QStringLiteral("user_feedback"), feedbackLog(stamp, text), false);
}

void UserFeedBack::slotReadError(bool error, const QByteArray &reply)
{
    // The log service takes a feedback by answering the one letter "T" (a line end may follow); any
    // other answer, a page that merely holds a "T" among it, says it was not taken.
    const bool sent = !error && reply.trimmed() == "T";
    emit signalFailedFeedBack(!sent, CommandCode::TRADE_VL_FEEDBACK_FINISHED, QStringList());
}
