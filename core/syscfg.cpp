// Reader, lookup and writer of marlo.cfg.
#include "core/syscfg.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

#include <cstdio>

namespace {

// The table is written in the GUI thread but folders and settings are looked up from workers too.
QMutex tableMutex;
QVector<SysCfgEntry> table;

int resolvePath(const QString &given, QString &path)
{
    if (given.isEmpty()) {
        if (!qEnvironmentVariableIsSet("APP_MARLO_CFG_FILE"))
            return SysCfgNoPath;
        path = qEnvironmentVariable("APP_MARLO_CFG_FILE");
    } else {
        path = given;
    }
    if (QFile::encodeName(path).size() > SysCfgMaxPath)
        return SysCfgPathTooLong;
    return SysCfgOk;
}

int findRow(const char *section, const char *group, const char *key)
{
    for (int i = 0; i < table.size(); ++i) {
        const SysCfgEntry &row = table.at(i);
        if (row.section == section && row.group == group && row.key == key)
            return i;
    }
    return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArray trimmedBlanks(const QByteArray &text)
{
    int begin = 0;
    int end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

SysCfgCharKind SysCfgCharClass(char c)
{
    switch (c) {
    case '\0':
    case '\r':
        return SysCfgCharEnd;
    case '\t':
    case ' ':
        return SysCfgCharBlank;
    case '#':
        return SysCfgCharComment;
    case '[':
        return SysCfgCharOpenSection;
    case ']':
        return SysCfgCharCloseSection;
    case '<':
        return SysCfgCharOpenGroup;
    case '>':
        return SysCfgCharCloseGroup;
    default:
        return SysCfgCharOther;
    }
}

int ParseSysCfgLine(QByteArray &line)
{
    enum State { Start, SectionOpen, SectionName, SectionTail, GroupOpen, GroupName, GroupTail, Item };
    State state = Start;
    QByteArray collected;

    auto finishName = [&](int kind) {
        const int limit = SysCfgMaxName;
        if (collected.size() > limit)
            return kind == SysCfgLineSection ? int(SysCfgBadSection) : int(SysCfgBadGroup);
        line = collected;
        return kind;
    };
    // Items keep their inner blanks (paths may hold them); only the ends are trimmed.
    auto finishItem = [&]() {
        line = trimmedBlanks(collected);
        return int(SysCfgLineItem);
    };

    for (int i = 0; i <= line.size(); ++i) {
        const char c = i < line.size() ? line.at(i) : '\0';
        const SysCfgCharKind kind = SysCfgCharClass(c);
        switch (state) {
        case Start:
            switch (kind) {
            case SysCfgCharEnd:
            case SysCfgCharComment:
                return SysCfgLineBlank;
            case SysCfgCharBlank:
                break;
            case SysCfgCharOpenSection:
                state = SectionOpen;
                break;
            case SysCfgCharOpenGroup:
                state = GroupOpen;
                break;
            case SysCfgCharCloseSection:
                return SysCfgBadSection;
            case SysCfgCharCloseGroup:
                return SysCfgBadGroup;
            case SysCfgCharOther:
                collected.append(c);
                state = Item;
                break;
            }
            break;
        case SectionOpen:
        case GroupOpen: {
            const int error = state == SectionOpen ? SysCfgBadSection : SysCfgBadGroup;
            if (kind == SysCfgCharBlank)
                break;
            if (kind != SysCfgCharOther)
                return error;
            collected.append(c);
            state = state == SectionOpen ? SectionName : GroupName;
            break;
        }
        case SectionName:
        case GroupName: {
            const bool section = state == SectionName;
            const SysCfgCharKind close = section ? SysCfgCharCloseSection : SysCfgCharCloseGroup;
            if (kind == SysCfgCharOther)
                collected.append(c);
            else if (kind == SysCfgCharBlank)
                state = section ? SectionTail : GroupTail;
            else if (kind == close)
                return finishName(section ? SysCfgLineSection : SysCfgLineGroup);
            else
                return section ? SysCfgBadSection : SysCfgBadGroup;
            break;
        }
        case SectionTail:
        case GroupTail: {
            const bool section = state == SectionTail;
            const SysCfgCharKind close = section ? SysCfgCharCloseSection : SysCfgCharCloseGroup;
            if (kind == SysCfgCharBlank)
                break;
            if (kind == close)
                return finishName(section ? SysCfgLineSection : SysCfgLineGroup);
            return section ? SysCfgBadSection : SysCfgBadGroup;
        }
        case Item:
            switch (kind) {
            case SysCfgCharEnd:
            case SysCfgCharComment:
                return finishItem();
            case SysCfgCharBlank:
            case SysCfgCharOther:
                collected.append(c);
                break;
            default:
                return SysCfgBadItem;
            }
            break;
        }
    }
    return SysCfgLineBlank; // not reached: the loop always meets the end
}

namespace {
constexpr QFileDevice::Permissions privateFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

int ReadSysCfg(const QString &givenPath)
{
    QString path;
    if (const int error = resolvePath(givenPath, path))
        return error;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::printf("open config file [%s] error!", QFile::encodeName(path).constData());
        std::fflush(stdout);
        return SysCfgOpenFailed;
    }
    // The file holds credentials (FTPPASSWORD): a copy left readable by others is made owner-only
    // (a read-only installation's file stays as it is).
    if (file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                              | QFileDevice::WriteOther))
        file.setPermissions(privateFilePermissions);

    QMutexLocker lock(&tableMutex);
    table.clear();
    QByteArray section;
    QByteArray group;
    int lineNumber = 0;

    auto fail = [&](const char *format, int code, const QByteArray &text) {
        std::printf(format, lineNumber, text.constData());
        std::fflush(stdout);
        return code;
    };

    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        ++lineNumber;
        if (line.endsWith('\n'))
            line.chop(1);
        if (table.size() >= SysCfgMaxRows)
            return SysCfgTooManyRows;
        if (line.size() > SysCfgMaxLine)
            return fail("Line[%d]:[%s] Type Error\n", SysCfgBadItem, line.left(SysCfgMaxLine));

        const QByteArray asRead = line;
        const int kind = ParseSysCfgLine(line);
        switch (kind) {
        case SysCfgLineBlank:
            break;
        case SysCfgLineSection:
            section = line;
            break;
        case SysCfgLineGroup:
            group = line;
            break;
        case SysCfgLineItem: {
            const int equals = line.indexOf('=');
            if (equals < 0)
                return fail("Line[%d]:[%s] Item Error\n", SysCfgBadItem, line);
            const QByteArray key = trimmedBlanks(line.left(equals));
            const QByteArray value = trimmedBlanks(line.mid(equals + 1));
            if (key.isEmpty() || key.size() > SysCfgMaxName)
                return fail("Line[%d]:[%s] Item Error\n", SysCfgBadItem, line);
            if (value.isEmpty() || value.size() > SysCfgMaxValue)
                return fail("Line[%d]:[%s] Value Error\n", SysCfgEmptyValue, line);
            table.append({section, group, key, value});
            break;
        }
        default:
            return fail("Line[%d]:[%s] Type Error\n", kind, asRead);
        }
    }
    return SysCfgOk;
}

int WriteSysCfg(const QString &givenPath)
{
    QString path;
    if (const int error = resolvePath(givenPath, path))
        return error;

    QByteArray text;
    {
        QMutexLocker lock(&tableMutex);
        QByteArray section;
        QByteArray group;
        for (const SysCfgEntry &row : qAsConst(table)) {
            if (row.section != section) {
                section = row.section;
                text += '[' + section + "]\n";
            }
            if (row.group != group) {
                group = row.group;
                text += '<' + group + ">\n";
            }
            text += row.key + " = " + row.value + '\n';
        }
    }

    // QSaveFile would give the new file the old one's mode: owner-only whatever that was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(privateFilePermissions)
        || file.write(text) != text.size() || !file.commit()) {
        std::printf("open config file [%s] error!", QFile::encodeName(path).constData());
        std::fflush(stdout);
        return SysCfgOpenFailed;
    }
    return SysCfgOk;
}

int GetSysCfgString(const char *section, const char *group, const char *key, QString &value)
{
    QByteArray stored;
    {
        QMutexLocker lock(&tableMutex);
        const int row = findRow(section, group, key);
        if (row < 0)
            return SysCfgNotFound;
        stored = table.at(row).value;
    }
    value = QString::fromUtf8(stored);
    if (!stored.startsWith('$'))
        return SysCfgOk;
    if (stored.size() < 2 || stored.at(1) != '{')
        return SysCfgBadEnvRef;
    const int close = stored.indexOf('}', 2);
    if (close < 0)
        return SysCfgBadEnvRef;
    const QByteArray name = stored.mid(2, close - 2);
    // An unset variable would turn "${HOME}/x" into "/x": refuse it rather than guess.
    if (name.isEmpty() || !qEnvironmentVariableIsSet(name.constData()))
        return SysCfgBadEnvRef;
    value = qEnvironmentVariable(name.constData()) + QString::fromUtf8(stored.mid(close + 1));
    return SysCfgOk;
}

int SetSysCfgString(const char *section, const char *group, const char *key, const QString &value)
{
    const QByteArray bytes = value.toUtf8();
    if (bytes.size() > SysCfgMaxValue)
        return SysCfgEmptyValue;
    QMutexLocker lock(&tableMutex);
    const int row = findRow(section, group, key);
    if (row < 0)
        return SysCfgNotFound;
    table[row].value = bytes;
    return SysCfgOk;
}

int GetSysCfgInt(const char *section, const char *group, const char *key, int &value)
{
    QString text;
    if (const int error = GetSysCfgString(section, group, key, text))
        return error;
    const QByteArray bytes = text.toLatin1().left(127);
    int i = 0;
    bool negative = false;
    if (i < bytes.size() && (bytes.at(i) == '+' || bytes.at(i) == '-'))
        negative = bytes.at(i++) == '-';
    qint64 number = 0;
    for (; i < bytes.size() && bytes.at(i) >= '0' && bytes.at(i) <= '9'; ++i) {
        number = number * 10 + (bytes.at(i) - '0');
        if (number > std::numeric_limits<int>::max())
            break;
    }
    number = qMin<qint64>(number, std::numeric_limits<int>::max());
    value = int(negative ? -number : number);
    return SysCfgOk;
}

QVector<SysCfgEntry> SysCfgTable()
{
    QMutexLocker lock(&tableMutex);
    return table;
}
