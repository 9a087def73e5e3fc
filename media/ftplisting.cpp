/*
 * Turns the text lines of an FTP folder listing into entries and holds the small conversions
 * around them: sizes and times for display, names to and from UTF-8, and a check on paths.
 * parseFtpListLine() reads a line's fields from left to right with nextField() and fills the entry
 * only when the whole line is accepted. A DIRNODE owns its children and deletes them with itself.
 */
#include "media/ftplisting.h"

DIRNODE::~DIRNODE()
{
    qDeleteAll(children);
}

void DIRNODE::dropChildren()
{
    qDeleteAll(children);
    // The list must be emptied after the delete, or the destructor would delete the same children
    // again.
    children.clear();
    listed = false;
}

// The limits are compared in whole bytes, before rounding: 1536 gives "1.50KB", 1048575 gives
// "1024.00KB" and 1048576 gives "1.00MB".
QString ftpSizeText(qint64 bytes)
{
    if (bytes <= 1023)
        return QString::number(bytes) + QLatin1String("B");
    if (bytes <= 1048575)
        return QString::number(bytes / 1024.0, 'f', 2) + QLatin1String("KB");
    if (bytes > 1073741823)
        return QString::number(bytes / 1073741824.0, 'f', 2) + QLatin1String("GB");
    return QString::number(bytes / 1048576.0, 'f', 2) + QLatin1String("MB");
}

// Prints the date and time as stored, without a zone conversion.
QString ftpTimeText(const QDateTime &time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d", d.year(), d.month(), d.day(), t.hour(), t.minute());
}

QByteArray toFtpName(const QString &name)
{
    return name.toUtf8();
}

QString fromFtpName(const QByteArray &name)
{
    return QString::fromUtf8(name);
}

// An FTP command ends at its line break, so a path containing one cannot be sent as a single
// command.
bool isSendableFtpPath(const QString &path)
{
    for (const QChar c : path) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            return false;
    }
    return true;
}

namespace {

// Splits off the next blank-separated field of line from position *at; false at the end.
bool nextField(const QByteArray &line, int *at, QByteArray *field)
{
    int i = *at;
    while (i < line.size() && (line.at(i) == ' ' || line.at(i) == '\t'))
        ++i;
    const int start = i;
    while (i < line.size() && line.at(i) != ' ' && line.at(i) != '\t')
        ++i;
    // At the end *at and *field stay untouched. Otherwise *at stops on the blank after the field,
    // which the name parsing relies on.
    if (i == start)
        return false;
    *field = line.mid(start, i - start);
    *at = i;
    return true;
}

// English short names in any case, "Mar" giving 3; 0 marks an unknown name.
int monthNumber(const QByteArray &name)
{
    static const char *const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    const QByteArray lower = name.toLower();
    for (int i = 0; i < 12; ++i) {
        if (lower == months[i])
            return i + 1;
    }
    return 0;
}

} // namespace

bool parseFtpListLine(const QByteArray &rawLine, FtpListEntry *entry, const QDateTime &now)
{
    QByteArray line = rawLine;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    int at = 0;
    QByteArray perms, links, owner, group, size, month, day, timeOrYear;
    // The mode field needs its type letter and nine permission letters; types other than file,
    // folder and link are refused.
    if (!nextField(line, &at, &perms) || perms.size() < 10 || !QByteArray("-dl").contains(perms.at(0)))
        return false;
    if (!nextField(line, &at, &links) || !nextField(line, &at, &owner) || !nextField(line, &at, &group)
        || !nextField(line, &at, &size) || !nextField(line, &at, &month) || !nextField(line, &at, &day)
        || !nextField(line, &at, &timeOrYear))
        return false;
    bool sizeOk = false;
    const qint64 bytes = size.toLongLong(&sizeOk);
    const int monthNo = monthNumber(month);
    bool dayOk = false;
    const int dayNo = day.toInt(&dayOk);
    if (!sizeOk || bytes < 0 || monthNo == 0 || !dayOk)
        return false;

    QDateTime modified;
    if (timeOrYear.contains(':')) {
        const int colon = timeOrYear.indexOf(':');
        const QTime time(timeOrYear.left(colon).toInt(), timeOrYear.mid(colon + 1).toInt());
        if (!time.isValid())
            return false;
        // This form has no year, so the current one is tried, and a date more than a day ahead of
        // now moves back a year. With now at 2024-01-10, "Dec 31 23:00" becomes 2023-12-31.
        int year = now.date().year();
        QDate date(year, monthNo, dayNo);
        if (date.isValid() && date > now.date().addDays(1))
            date = QDate(--year, monthNo, dayNo);
        modified = QDateTime(date, time, Qt::UTC);
    } else {
        bool yearOk = false;
        const int year = timeOrYear.toInt(&yearOk);
        if (!yearOk)
            return false;
        modified = QDateTime(QDate(year, monthNo, dayNo), QTime(0, 0), Qt::UTC);
    }
    if (!modified.isValid())
        return false;

    // One blank separates the date from the name; the name keeps every other blank.
    if (at >= line.size() || line.at(at) != ' ')
        return false;
    QByteArray name = line.mid(at + 1);
    const bool isLink = perms.at(0) == 'l';
    // A link is listed as "name -> target". The target is cut off before the check below, which
    // would refuse the "/" in a target path.
    if (isLink) {
        const int arrow = name.indexOf(" -> ");
        if (arrow >= 0)
            name.truncate(arrow);
    }
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/') || name.contains('\0'))
        return false;

    // Nothing is written to the entry before this point, so a refused line leaves the caller's
    // entry as it was.
    entry->name = fromFtpName(name);
    entry->size = bytes;
    entry->modified = modified;
    entry->isFolder = perms.at(0) == 'd';
    entry->isLink = isLink;
    return true;
}
