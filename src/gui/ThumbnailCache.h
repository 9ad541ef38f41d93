#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <deque>

class Database;

// Small pictures of the picture store for the grids and the preview. A
// picture is read off the window's thread (QImageReader decodes it straight
// at the small size), then kept in a cache bounded by memory; until then the
// caller draws a placeholder and repaints on thumbnailsReady().
//
// The newest requests are read first and only the last MaxQueued are kept,
// so scrolling fast through a long grid reads what is on screen now, not
// every row that went past.
class ThumbnailCache : public QObject
{
    Q_OBJECT
public:
    enum class State { Loading, Ready, Missing };

    static constexpr int MaxQueued = 256;

    explicit ThumbnailCache(QObject *parent = nullptr);
    ~ThumbnailCache() override;

    // The store whose pictures are shown. On a server store the pictures
    // are rows, read over a connection of the reading thread's own (libpq
    // finds the password itself); when none can be had they are read on the
    // window's thread over db's. Without one, or on SQLite, pictures come from
    // the store folder.
    void setDatabase(const Database *db);
    // The folder pictures are looked up in; the data folder's picture store
    // until set.
    void setStoreFolder(const QString &folder);
    QString storeFolder() const { return m_storeFolder; }
    // Memory the ready thumbnails may take, in kilobytes.
    void setMaxCostKb(int kilobytes) { m_pixmaps.setMaxCost(kilobytes); }

    // The thumbnail of a picture fitting size x size (never enlarged). Ready:
    // pixmap holds it. Loading: a read is queued (or running). Missing: no
    // file in the store, or one that cannot be read.
    State thumbnail(const QString &name, int size, QPixmap &pixmap);

    // Forgets every thumbnail and missing picture (the store changed) and
    // looks the store folder up again.
    void clear();
    // Reads still queued or running.
    int pendingCount() const { return int(m_pending.size()); }
    // Waits, handling events, until nothing is pending; false on timeout.
    bool waitUntilIdle(int msecs);

signals:
    // Some thumbnails became ready or turned out missing (several loads are
    // reported at once).
    void thumbnailsReady();

private:
    struct Request
    {
        QString key;
        QString name;
        QString folder;
        QString serverUrl; // set: the picture is a row of that server store
        int size = 0;
    };
    void startWorkerIfIdle();
    void runWorker();
    // A server store's picture read over the window's own connection.
    void readOnWindowThread(const Request &request);
    void deliver(const QString &key, const QImage &image);

    const Database *m_db = nullptr;
    QString m_serverUrl;
    QString m_storeFolder;
    QCache<QString, QPixmap> m_pixmaps;
    QCache<QString, bool> m_missing;
    QSet<QString> m_pending; // the window's thread only
    QTimer m_readyTimer;
    QThreadPool m_pool;

    // Shared with the readers.
    QMutex m_mutex;
    std::deque<Request> m_queue; // newest first
    int m_workers = 0;
    bool m_stopping = false;
};
