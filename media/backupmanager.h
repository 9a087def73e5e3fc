// The contacts backup: contact.bak written on the PC from the phone's local database, with the
// progress of every contact reported to the screens under code 30000.
#pragma once

#include "core/workerregistry.h"
#include "store/contactbackupdb.h"

#include <QHash>
#include <QObject>
#include <QThread>

#include <atomic>

// The text of contact.bak: one block per contact ("Begin", its tagged lines, "End"), then "$".
// Values are written with "#" as "#&", "$" as "#@" and line breaks as blanks, so no value can end
// the agent's message or start a line of its own.
class ContactBackupText
{
public:
    explicit ContactBackupText(const ContactBackupData &data);
    QByteArray block(const QString &contactId) const;

    static QString value(const QString &text);   // "null" reads as empty; escaped as above

private:
    // Each kind's rows by contact id, in the order read.
    QHash<QString, QList<QStringList>> m_kinds[12];
};

class TaskContactBackup : public QThread
{
    Q_OBJECT
public:
    TaskContactBackup();
    ~TaskContactBackup() override;
    void stop();

signals:
    void signalOver();

protected:
    void run() override;

private:
    std::atomic<bool> m_stop{false};
    const QString m_dbPath;
    const QString m_file;
    // Told at quit: the backup stops at the next contact and leaves no half file.
    TrackedWorker m_tracked{this, QStringLiteral("contact backup (TaskContactBackup)"), [this] { stop(); }};
};

class BackUpManager : public QObject
{
    Q_OBJECT
public:
    explicit BackUpManager(QObject *parent = nullptr);
    void startBackup(int code, QStringList args);
    void cancelBackup(int code, QStringList args);

public slots:
    void slotContactBackupOver();

private:
    TaskContactBackup *m_task = nullptr;
};
