/*
 * Reads the contacts from the phone's local database on a worker thread and writes them as one
 * text file. BackUpManager starts a TaskContactBackup and passes a cancel on to it. run() reads
 * all rows first, has ContactBackupText group them by contact, then writes one block per id and
 * puts the file in place at the end. report() carries the outcome: an index without error is
 * progress, "-1" without error is success, "-1" with error is a failure or a cancel. The task
 * deletes itself, and its destructor tells the manager to forget it.
 */
#include "media/backupmanager.h"

#include "core/commandcode.h"
#include "core/filehelpers.h"
#include "core/uinotifier.h"
#include "store/contactdb.h"
#include "store/phonedatabase.h"

#include <QFile>
#include <QSaveFile>

using namespace CommandCode;

namespace {

// Each value is an index into m_kinds, which has 12 places: a new kind needs a larger array there
// and an entry in the constructor's table.
enum Kind { Names, Phones, Nicknames, Groups, Notes, Orgs, Postals, Emails, Websites, Ims, Accounts, Photos };

void report(bool error, const QString &value)
{
    UiNotifier::instance()->respond(error, TRADE_PHONE_ANDROID_CONTACT_BACKUP, {value});
}

} // namespace

// Groups the rows by column 0, the contact id, so that block() finds a contact's rows by hash
// lookup instead of searching the full lists for each contact.
ContactBackupText::ContactBackupText(const ContactBackupData &data)
{
    const std::pair<Kind, const QList<QStringList> *> kinds[] = {
        {Names, &data.names},   {Phones, &data.phones},     {Nicknames, &data.nicknames}, {Groups, &data.groups},
        {Notes, &data.notes},   {Orgs, &data.orgs},         {Postals, &data.postals},     {Emails, &data.emails},
        {Websites, &data.websites}, {Ims, &data.ims},       {Accounts, &data.accounts},   {Photos, &data.photos},
    };
    for (const auto &kind : kinds) {
        for (const QStringList &row : *kind.second)
            m_kinds[kind.first][row.value(0)].append(row);
    }
}

// The order of the replacements matters. "#" goes first because the escape of "$" contains one:
// "a#b$c" becomes "a#&b$c" and then "a#&b#@c", while the other order would turn "$" into "#&@".
QString ContactBackupText::value(const QString &text)
{
    if (text == QLatin1String("null"))
        return QString();
    QString out = text;
    out.replace(QLatin1Char('#'), QLatin1String("#&"));
    out.replace(QLatin1Char('$'), QLatin1String("#@"));
    // The pair goes before the single characters, so a CR LF becomes one blank and not two.
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

// A contact without rows still gives a "Begin" and an "End" line. Names, nicknames, notes,
// organizations and accounts use the first row only; the other kinds can give a line per row.
// Columns are read with value(i), so a short row yields empty fields.
QByteArray ContactBackupText::block(const QString &id) const
{
    QString text = QStringLiteral("Begin\n");
    auto rows = [&](Kind kind) { return m_kinds[kind].value(id); };
    auto v = [](const QStringList &row, int i) { return value(row.value(i)); };
    const QList<QStringList> names = rows(Names);
    if (!names.isEmpty()) {
        const QStringList &n = names.first();
        // Column 1 goes last: a row [id, A, B, C, D] gives "names:B;C;D;A".
        text += QLatin1String("names:") + v(n, 2) + ';' + v(n, 3) + ';' + v(n, 4) + ';' + v(n, 1) + '\n';
    }
    for (const QStringList &r : rows(Phones))
        text += QLatin1String("phone:") + r.value(1) + ';' + v(r, 2) + ";\n";
    const QList<QStringList> nicknames = rows(Nicknames);
    if (!nicknames.isEmpty() && !v(nicknames.first(), 1).isEmpty())
        text += QLatin1String("nickname:") + v(nicknames.first(), 1) + '\n';
    for (const QStringList &r : rows(Groups))
        text += QLatin1String("groups:") + v(r, 1) + '\n';
    const QList<QStringList> notes = rows(Notes);
    if (!notes.isEmpty() && !v(notes.first(), 1).isEmpty())
        text += QLatin1String("note:") + v(notes.first(), 1) + '\n';
    const QList<QStringList> orgs = rows(Orgs);
    if (!orgs.isEmpty()) {
        const QStringList &o = orgs.first();
        // Columns 2 and 3 change places: a row [id, A, B, C] gives "organization:A;C;B;".
        text += QLatin1String("organization:") + v(o, 1) + ';' + v(o, 3) + ';' + v(o, 2) + ";\n";
    }
    for (const QStringList &r : rows(Postals))
        text += QLatin1String("postalAddress:") + r.value(1) + ';' + v(r, 3) + QLatin1String(";;;;;;;\n");
    for (const QStringList &r : rows(Emails))
        text += QLatin1String("email:") + r.value(1) + ';' + v(r, 2) + ";\n";
    for (const QStringList &r : rows(Websites))
        text += QLatin1String("website:") + v(r, 1) + '\n';
    for (const QStringList &r : rows(Ims))
        text += QLatin1String("imhandle:") + v(r, 1) + ';' + v(r, 2) + ';' + v(r, 3) + '\n';
    const QList<QStringList> accounts = rows(Accounts);
    if (!accounts.isEmpty()) {
        const QStringList &a = accounts.first();
        text += QLatin1String("account:") + v(a, 1) + ';' + v(a, 2) + ';' + v(a, 3) + '\n';
    }
    for (const QStringList &r : rows(Photos)) {
        const QString path = r.value(1) == QLatin1String("null") ? QString() : r.value(1);
        QFile photo(path);
        // A photo without a path or with an unreadable file is left out; the rest of the contact
        // is still written.
        if (path.isEmpty() || !photo.open(QIODevice::ReadOnly))
            continue;
        QByteArray base64 = photo.readAll().toBase64();
        base64.replace('#', "#&").replace('$', "#@");
        text += QLatin1String("photo:") + QString::fromLatin1(base64) + '\n';
    }
    text += QLatin1String("End\n");
    return text.toUtf8();
}

TaskContactBackup::TaskContactBackup()
    : m_dbPath(phoneDatabasePath())
    , m_file(backupPath() + QStringLiteral("/contact.bak"))
{
    // The object belongs to the thread that created it, so deleteLater destroys it there and not
    // inside run().
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TaskContactBackup::~TaskContactBackup()
{
    // Emitted here so that it follows every way out of run(), and while the connections still
    // exist: QObject's own destructor drops them.
    emit signalOver();
}

void TaskContactBackup::stop()
{
    m_stop = true;
}

void TaskContactBackup::run()
{
    QStringList ids;
    if (g_getAllContactIds(m_dbPath, &ids) != 0 || ids.isEmpty()) {
        report(true, QStringLiteral("-1"));
        return;
    }
    ContactBackupData data;
    g_getContactBackupData(m_dbPath, &data);   // goes on with what was read
    const ContactBackupText text(data);
    data = ContactBackupData();

    // Written beside its name and put in its place only once whole: a cancel or a failure leaves
    // an older contact.bak as it was and no half file.
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly)) {
        report(true, QStringLiteral("-1"));
        return;
    }
    // Owner-only access is set before the first contact is written, as the file holds personal
    // data.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (int i = 0; i < ids.size(); ++i) {
        // Looked at once per contact: a stop during a block takes effect before the next one, and
        // a stop after the last check no longer prevents the commit.
        if (m_stop) {
            file.cancelWriting();
            report(true, QStringLiteral("-1"));
            return;
        }
        const QByteArray block = text.block(ids.at(i));
        if (file.write(block) != block.size()) {
            file.cancelWriting();
            report(true, QStringLiteral("-1"));
            return;
        }
        // The index counts from 0: three contacts give "0", "1" and "2" before the closing "-1".
        report(false, QString::number(i));
    }
    // Writes are buffered, so an error may show only in commit(); success is reported after the
    // file is in place.
    if (file.write("$", 1) != 1 || !file.commit()) {
        report(true, QStringLiteral("-1"));
        return;
    }
    report(false, QStringLiteral("-1"));
}

BackUpManager::BackUpManager(QObject *parent)
    : QObject(parent)
{
}

void BackUpManager::startBackup(int code, QStringList)
{
    if (code != TRADE_PHONE_ANDROID_CONTACT_BACKUP)
        return;
    m_task = new TaskContactBackup;
    connect(m_task, &TaskContactBackup::signalOver, this, &BackUpManager::slotContactBackupOver);
    m_task->start(QThread::InheritPriority);
}

void BackUpManager::cancelBackup(int code, QStringList)
{
    // Only raises the flag. The task reports the cancel itself, and m_task stays set until the
    // task is destroyed.
    if (code == TRADE_VL_BACKUP_CANCEL && m_task)
        m_task->stop();
}

void BackUpManager::slotContactBackupOver()
{
    // Only the current task clears the pointer; the end of an earlier one must not make
    // cancelBackup() lose the task started after it.
    if (sender() == m_task)
        m_task = nullptr;
}
