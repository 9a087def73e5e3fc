/*
 * Holds the state of the selected phone for the whole process and hands it out through free
 * functions. Texts and the backup list sit in file-local variables that are read and written only
 * under one mutex, and always as copies. Flags and numbers are atomics that callers may also touch
 * directly. The group functions turn a page into a run of neighbouring flags and walk over that
 * run. Each access is atomic by itself, but a walk over several values is not, so a reader in
 * another thread can meet a half-finished change.
 */
#include "core/sessionstate.h"

#include "core/appenv.h"
#include "core/filehelpers.h"

#include <QMutex>

namespace {

QMutex textMutex;
QString dbName;
QString screenState;
QString taskDevice;
QString pathsTag;

// The returned copy is made before the lock is released, so no caller ever holds a reference to
// the shared text.
QString readText(const QString &value)
{
    QMutexLocker lock(&textMutex);
    return value;
}

void writeText(QString &value, const QString &text)
{
    QMutexLocker lock(&textMutex);
    value = text;
}

struct GroupRange { int first; int count; };

// Relies on the order of DataReadyFlag: contacts are flags 0 to 6, messages 7 to 11, apps 12 to
// 15. A flag inserted in the enum needs its group's count changed here and one more initial value
// below.
GroupRange rangeOf(DataReadyGroup group)
{
    switch (group) {
    case ContactsGroup: return {ReadyContacts, 7};
    case MessagesGroup: return {ReadyThreads, 5};
    case AppsGroup: return {ReadyApps, 4};
    }
    // An empty range makes setDataReadyGroup do nothing and dataReadyGroup answer true.
    return {0, 0};
}

} // namespace

std::atomic<bool> dataReadyFlags[DataReadyFlagCount] = {
    {true}, {true}, {true}, {true}, {true}, {true}, {true}, {true},
    {true}, {true}, {true}, {true}, {true}, {true}, {true}, {true}};
std::atomic<int> mediaLoadStates[MediaKindCount] = {{0}, {0}, {0}};
std::atomic<int> currentFocusPage{0};
std::atomic<int> audioPlayMode{9003};

QString phoneDbName() { return readText(dbName); }
void setPhoneDbName(const QString &name) { writeText(dbName, name); }

QString phoneDbFileName(const QString &device)
{
    QString name = safeFileName(device);
    if (name.isEmpty())
        name = QStringLiteral("_");
    return name;
}

QString phoneDbPath()
{
    // Until a name is set this is the directory followed by a bare slash.
    return sysInfoPaths().dbDir + QLatin1Char('/') + phoneDbName();
}

void setDataReadyGroup(DataReadyGroup group, bool ready)
{
    const GroupRange range = rangeOf(group);
    for (int i = range.first; i < range.first + range.count; ++i)
        dataReadyFlags[i] = ready;
}

bool dataReadyGroup(DataReadyGroup group)
{
    const GroupRange range = rangeOf(group);
    for (int i = range.first; i < range.first + range.count; ++i) {
        if (!dataReadyFlags[i])
            return false;
    }
    return true;
}

QString screenStateText() { return readText(screenState); }
void setScreenStateText(const QString &text) { writeText(screenState, text); }
QString taskPhoneDevice() { return readText(taskDevice); }
void setTaskPhoneDevice(const QString &device) { writeText(taskDevice, device); }
QString mediaPathsTag() { return readText(pathsTag); }
void setMediaPathsTag(const QString &tag) { writeText(pathsTag, tag); }

void resetSessionValues()
{
    for (auto &state : mediaLoadStates)
        state = 0;
    // These setters each take textMutex, which is not recursive, so it must not be held around
    // them.
    setTaskPhoneDevice(QString());
    setScreenStateText(QString());
    for (auto &flag : dataReadyFlags)
        flag = true;
    currentFocusPage = 0;
}

namespace {
QStringList backupKinds;
}

QStringList backupQueue()
{
    QMutexLocker lock(&textMutex);
    return backupKinds;
}

void setBackupQueue(const QStringList &kinds)
{
    QMutexLocker lock(&textMutex);
    backupKinds = kinds;
}

void removeFirstBackupKind()
{
    // Test and removal share one lock: a copy taken, shortened and set back could overwrite a
    // queue stored in between.
    QMutexLocker lock(&textMutex);
    if (!backupKinds.isEmpty())
        backupKinds.removeFirst();
}
