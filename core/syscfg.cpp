// Reader, lookup and writer of marlo.cfg.
#include "core/syscfg.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>


namespace {

// The table is written in the GUI thread but folders and settings are looked up from workers too.
QMutex tableMutex;
QVector<SysCfgEntry> table;
// What the last read met; nothing is read yet, so there is nothing to write back either.
QString readPath;
QVector<SysCfgProblem> problems;
bool readWhole = false;

// A given path wins over the environment variable. The limit counts encoded bytes, so a path with
// non-ASCII letters can reach it with fewer than 255 characters.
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

// The caller must hold tableMutex, and the index is good only while it does. Names are compared
// exactly, case included, and the first match wins: a later duplicate stays in the table and is
// written back, but no lookup by name reaches it.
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

// Strips only spaces and tabs, the same bytes the parser treats as blank; a text of blanks alone
// becomes empty.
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
    // Counting the carriage return as an end lets files with CRLF line ends parse like those with
    // LF. The equals sign has no class of its own, because ReadSysCfg splits items after parsing.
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

// Walks the line byte by byte through the states and returns as soon as the kind is certain. For
// "[ NET ]" the bracket leads to SectionOpen, the blank is passed over, the letters are collected
// in SectionName, the next blank leads to SectionTail and the closing bracket yields "NET".
// Whatever follows the closing bracket is not looked at. On an error the line keeps its text.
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

    // Runs one step past the last byte and feeds in a zero there, so the end of the line goes
    // through the same cases as any character: "[NET" meets it in SectionName and is a bad
    // section.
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
            // A closing bracket here means an empty name, as in "[]", which is refused.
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
            // Names cannot hold inner blanks: in "[A B]" the B arrives after the blank has ended
            // the name.
            return section ? SysCfgBadSection : SysCfgBadGroup;
        }
        case Item:
            switch (kind) {
            case SysCfgCharEnd:
            // A comment sign ends the item wherever it stands, even inside a value: "COLOR = #fff"
            // leaves "COLOR =", which ReadSysCfg then reports as SysCfgEmptyValue.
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
    if (const int error = resolvePath(givenPath, path)) {
        // The rows of an earlier read stay available to lookups, but clearing readWhole keeps
        // WriteSysCfg from writing them out.
        QMutexLocker lock(&tableMutex);
        readWhole = false;
        problems = {{0, error, {}, 0}};
        return error;
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("marlo: cannot read the configuration %s: %s", qPrintable(path), qPrintable(file.errorString()));
        QMutexLocker lock(&tableMutex);
        readPath = path;
        readWhole = false;
        problems = {{0, SysCfgOpenFailed, {}, 0}};
        return SysCfgOpenFailed;
    }
    // The file holds credentials (FTPPASSWORD): a copy left readable by others is made owner-only
    // (a read-only installation's file stays as it is).
    if (file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                              | QFileDevice::WriteOther))
        file.setPermissions(privateFilePermissions);

    // Held until the function returns, so lookups in other threads wait and never see a
    // half-filled table. The mutex is not recursive: nothing called from here on, a message
    // handler for qWarning included, may call the lookup functions.
    QMutexLocker lock(&tableMutex);
    table.clear();
    problems.clear();
    readPath = path;
    QByteArray section;
    // A new section line does not clear the group: an item that follows [Y] directly still belongs
    // to the last group named under [X]. WriteSysCfg counts on this.
    QByteArray group;
    // After a broken section line the items below it have no home until the next good section line;
    // after a broken group line, until the next good group or section line.
    enum { Housed, NoGroup, NoSection } homeless = Housed;
    int lineNumber = 0;

    auto skip = [&](int code, const QByteArray &text) {
        qWarning("marlo: %s line %d is not a valid configuration line (error %d): skipped: %s",
                 qPrintable(path), lineNumber, code, text.constData());
        problems.append({lineNumber, code, text.left(SysCfgMaxLine), 0});
    };

    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        ++lineNumber;
        // The newline goes before the length check, so SysCfgMaxLine does not count it.
        if (line.endsWith('\n'))
            line.chop(1);
        // Checked before the line is parsed: a file that ends with its 500th setting is read
        // whole, while one more line, even a blank one, makes it a problem and blocks rewriting.
        if (table.size() >= SysCfgMaxRows) {
            qWarning("marlo: %s holds more than %d settings: line %d and the lines after it are not read",
                     qPrintable(path), SysCfgMaxRows, lineNumber);
            problems.append({lineNumber, SysCfgTooManyRows, line.left(SysCfgMaxLine), 0});
            break;
        }
        if (line.size() > SysCfgMaxLine) {
            skip(SysCfgBadItem, line.left(SysCfgMaxLine));
            continue;
        }

        // ParseSysCfgLine overwrites its argument, and the reports need the line as the file has
        // it.
        const QByteArray asRead = line;
        const int kind = ParseSysCfgLine(line);
        switch (kind) {
        case SysCfgLineBlank:
            break;
        case SysCfgLineSection:
            section = line;
            homeless = Housed;
            break;
        case SysCfgLineGroup:
            group = line;
            // Under a broken section a good group line is not enough. Its name is kept all the
            // same and applies once a good section line follows.
            if (homeless == NoGroup)
                homeless = Housed;
            break;
        case SysCfgLineItem: {
            if (homeless != Housed) {
                // The list cannot be empty here, since homeless leaves Housed only after skip()
                // has appended a problem.
                ++problems.last().skippedBelow;
                break;
            }
            // Only the first equals sign splits: "KEY = a=b" gives the key "KEY" and the value
            // "a=b". Without one the key stays empty and the line is reported as SysCfgBadItem.
            const int equals = line.indexOf('=');
            const QByteArray key = equals < 0 ? QByteArray() : trimmedBlanks(line.left(equals));
            const QByteArray value = equals < 0 ? QByteArray() : trimmedBlanks(line.mid(equals + 1));
            if (key.isEmpty() || key.size() > SysCfgMaxName)
                skip(SysCfgBadItem, asRead);
            else if (value.isEmpty() || value.size() > SysCfgMaxValue)
                skip(SysCfgEmptyValue, asRead);
            else
                table.append({section, group, key, value, lineNumber});
            break;
        }
        default:
            skip(kind, asRead);
            if (kind == SysCfgBadSection)
                homeless = NoSection;
            else if (kind == SysCfgBadGroup && homeless == Housed)
                homeless = NoGroup;
            break;
        }
    }
    // A file that is empty or holds only comments counts as a problem too, so readWhole stays
    // false and the file is not replaced by an empty table.
    if (table.isEmpty() && problems.isEmpty()) {
        qWarning("marlo: the configuration %s holds no settings", qPrintable(path));
        problems.append({0, SysCfgNoRows, {}, 0});
    }
    readWhole = problems.isEmpty();
    return problems.isEmpty() ? int(SysCfgOk) : problems.first().code;
}

int WriteSysCfg(const QString &givenPath)
{
    QString path;
    if (const int error = resolvePath(givenPath, path))
        return error;

    // The text is built under the lock and written after its release, so lookups do not wait for
    // the disk. Comments and blank lines are not in the table and so do not survive a rewrite.
    QByteArray text;
    {
        QMutexLocker lock(&tableMutex);
        // A table with holes would drop every line the reader skipped: the user's file stays.
        if (!readWhole) {
            qWarning("marlo: the configuration %s was not read whole: it is not rewritten", qPrintable(path));
            return SysCfgNotReadWhole;
        }
        QByteArray section;
        QByteArray group;
        // Headings are written only where a name changes, starting from empty names as the reader
        // does. Rows (X, A, k1), (X, A, k2), (Y, A, k3) become [X], <A>, k1, k2, [Y], k3; the
        // second <A> can be left out because the reader carries the group over.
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
    // The order matters: the mode is narrowed before the first byte is written, and commit() puts
    // the new file in place only after all bytes were accepted. A failure at any of these steps is
    // returned as SysCfgOpenFailed.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(privateFilePermissions)
        || file.write(text) != text.size() || !file.commit()) {
        qWarning("marlo: cannot write the configuration %s: %s", qPrintable(path), qPrintable(file.errorString()));
        return SysCfgOpenFailed;
    }
    return SysCfgOk;
}

int GetSysCfgString(const char *section, const char *group, const char *key, QString &value)
{
    // The stored bytes are copied out so that the expansion runs without the lock. It is done at
    // each call, so a changed environment variable shows at the next lookup. When no row matches,
    // value is left untouched.
    QByteArray stored;
    {
        QMutexLocker lock(&tableMutex);
        const int row = findRow(section, group, key);
        if (row < 0)
            return SysCfgNotFound;
        stored = table.at(row).value;
    }
    return ExpandSysCfgValue(stored, value);
}

int ExpandSysCfgValue(const QByteArray &stored, QString &value)
{
    // Set before the checks, so a caller that gets SysCfgBadEnvRef still has the unexpanded text.
    value = QString::fromUtf8(stored);
    if (!stored.startsWith('$'))
        return SysCfgOk;
    if (stored.size() < 2 || stored.at(1) != '{')
        return SysCfgBadEnvRef;
    // With HOME set to /home/u, "${HOME}/x" has its closing brace at index 6, the name is the 4
    // bytes from index 2, and the rest "/x" is appended to give "/home/u/x". A reference further
    // along in the value stays as text.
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

// Changes only the table in memory; WriteSysCfg has to follow for the file to change. The text is
// stored as given, so one that starts with "$" is expanded by the next GetSysCfgString. A text
// that is too long is refused with SysCfgEmptyValue before the table is searched.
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
    // On any error, a bad variable reference included, value keeps what the caller had in it.
    if (const int error = GetSysCfgString(section, group, key, text))
        return error;
    const QByteArray bytes = text.toLatin1().left(127);
    int i = 0;
    bool negative = false;
    if (i < bytes.size() && (bytes.at(i) == '+' || bytes.at(i) == '-'))
        negative = bytes.at(i++) == '-';
    qint64 number = 0;
    // "-12ab" gives 1, then 12, stops at the "a" and ends as -12. Leaving the loop once the number
    // passes the int maximum keeps the 64-bit product from overflowing however many digits follow.
    for (; i < bytes.size() && bytes.at(i) >= '0' && bytes.at(i) <= '9'; ++i) {
        number = number * 10 + (bytes.at(i) - '0');
        if (number > std::numeric_limits<int>::max())
            break;
    }
    // Clamped before the sign is applied: "99999999999" becomes 2147483647, and the lowest
    // possible result is -2147483647.
    number = qMin<qint64>(number, std::numeric_limits<int>::max());
    value = int(negative ? -number : number);
    return SysCfgOk;
}

// The caller gets its own snapshot: later reads or SetSysCfgString calls do not show in it.
QVector<SysCfgEntry> SysCfgTable()
{
    QMutexLocker lock(&tableMutex);
    return table;
}

QString SysCfgReadPath()
{
    QMutexLocker lock(&tableMutex);
    return readPath;
}

QVector<SysCfgProblem> SysCfgProblems()
{
    QMutexLocker lock(&tableMutex);
    return problems;
}

bool SysCfgReadWhole()
{
    QMutexLocker lock(&tableMutex);
    return readWhole;
}

// The number dates from the last read of the file: neither SetSysCfgString nor WriteSysCfg
// renumbers the rows, so after a rewrite it can differ from the place in the new file.
int SysCfgLine(const char *section, const char *group, const char *key)
{
    QMutexLocker lock(&tableMutex);
    const int row = findRow(section, group, key);
    return row < 0 ? 0 : table.at(row).line;
}
