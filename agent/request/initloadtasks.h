// The two loaders that follow the first loads of a phone: the contact photos, once the contact
// tables are mirrored, and the picture thumbnails, once the UI has named the pictures. Both feed the
// bulk channel in paced batches.
#pragma once

#include "agent/request/bulkchannel.h"

#include <QHash>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>

// Contact photos still awaited: set to the number of contact ids when the photo loads begin,
// counted down by the contact-photo handler per photo.
extern std::atomic<int> pendingContactPhotos;

class initContactTask : public QThread
{
    Q_OBJECT
public:
    static constexpr int batchSize = 300;

    // Reads the selected phone's contact ids; false when the database cannot be read.
    using IdReader = std::function<bool(QStringList *ids)>;
    explicit initContactTask(IdReader reader = IdReader());

    void stop()
    {
        m_running = false;
        bulkWakePauses();
    }
    bool isRunning() const { return m_running.load(); }

protected:
    void run() override;

private:
    IdReader m_reader;
    std::atomic<bool> m_running{true};
};

class initPicTask : public QThread
{
    Q_OBJECT
public:
    static constexpr int batchSize = 20;

    // Reads the ids of a table of the selected phone's database ("image" or "picture").
    using IdReader = std::function<QStringList(const QString &table)>;
    explicit initPicTask(IdReader reader = IdReader());

    // The flags say that a list has ids waiting in its table: the camera album's ("image") or the
    // picture library's ("picture"). The loader clears a flag when it reads that table.
    void setLoadPictures(bool ready) { m_pictures = ready; }
    void setLoadImages(bool ready) { m_images = ready; }
    // Hands over a list the UI named for "image" or "picture" and flags it: the loader writes it
    // into its table in its own thread before reading it, so the caller (the GUI) never waits at
    // the database's gate, which a table pull may hold for as long as the phone keeps it waiting.
    void handOverIds(const QString &table, const QStringList &ids);
    bool loadPictures() const { return m_pictures.load(); }
    bool loadImages() const { return m_images.load(); }
    // Starts the loader when it is idle. A running loader takes the lists flagged meanwhile by
    // itself: each list once it has worked through the ids of that list it already holds.
    void wake();
    // Stops a running loader after its current batch and forgets the flagged and handed-over
    // lists (a phone change).
    void reset();

protected:
    void run() override;

private:
    // True when the loader ends: no list is flagged. False when one was flagged after the loader last
    // looked; it goes on (running again after a stop).
    bool goIdle();

    IdReader m_reader;
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_pictures{false};
    std::atomic<bool> m_images{false};
    // Orders the loader's end against wake() and reset(): a list flagged while the loader decides to
    // end is either seen by it or starts it again, never left waiting.
    std::mutex m_stateMutex;
    bool m_idle = true;   // no run() under way or about to begin; guarded by m_stateMutex
    QHash<QString, QStringList> m_handedOver;   // table -> ids not written yet; guarded by m_stateMutex
    // Writes the list handed over for the table, if any, into the selected phone's database.
    void storeHandedOver(const QString &table);
};

// The id lists the UI names for the thumbnail loader, kept in the phone's database.
// Deletes every row of the table and inserts one row per id, in one transaction. 0 or -1.
int replaceTableIds(const QString &path, const QString &table, const QStringList &ids);
// The ids of the table, in row order. 0 or -1.
int selectTableIds(const QString &path, const QString &table, QStringList *ids);
// Every contact id of the phone's contact view. 0 or -1.
int readContactIds(const QString &path, QStringList *ids);
