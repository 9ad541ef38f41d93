/*
 * Reads thumbnails on pool threads and hands them back to the thread that owns the cache.
 * thumbnail() answers from the ready and missing caches or queues a request; runWorker() takes
 * requests from the front, decodes them and posts the images to deliver(), which stores them and
 * starts a short timer for thumbnailsReady. The caches and m_pending belong to the owning thread,
 * while the queue, the worker count and the stop flag are shared under m_mutex. A result whose key
 * has left m_pending is dropped.
 */
#include "gui/ThumbnailCache.h"

#include "core/store/ConnectionString.h"
#include "core/store/Database.h"
#include "core/store/FileStores.h"
#include "core/util/DataFolder.h"
#include "core/util/PictureCells.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImageReader>
#include <QMutexLocker>
#include <QThread>

#include <memory>

namespace {

// The size is part of the key, so one picture can be cached at several sizes: "a.jpg" at 64
// becomes "64/a.jpg".
QString keyOf(const QString &name, int size)
{
    return QString::number(size) + QLatin1Char('/') + name;
}

// Decodes a picture at thumbnail size; a null image when it cannot be read.
QImage decodeThumbnail(QImageReader &reader, int size)
{
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Only shrinks. At size 100, 1600x1200 becomes 100x75; 4000x10 would round down to 100x0, and
    // expandedTo() makes that 100x1.
    if (full.isValid() && (full.width() > size || full.height() > size))
        reader.setScaledSize(full.scaled(size, size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // Formats that cannot scale while decoding come back whole.
    if (image.width() > size || image.height() > size)
        image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage readThumbnail(const QString &folder, const QString &name, int size)
{
    const QString file = PictureStoreFileOf(folder, name);
    if (file.isEmpty())
        return QImage();
    QImageReader reader(file);
    return decodeThumbnail(reader, size);
}

QImage thumbnailOfBytes(const QByteArray &bytes, int size)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decodeThumbnail(reader, size);
}

QImage readStoredThumbnail(const Database &db, const QString &name, int size)
{
    QByteArray bytes;
    if (!PictureStore::of(db)->readShown(name, bytes))
        return QImage();
    return thumbnailOfBytes(bytes, size);
}

} // namespace

ThumbnailCache::ThumbnailCache(QObject *parent)
    : QObject(parent), m_storeFolder(DataFolder::pictureStorePath())
{
    // Costs are in kilobytes, so this is 48 MB. Entries of m_missing cost 1 each, so its limit is
    // a count of names.
    m_pixmaps.setMaxCost(48 * 1024);
    m_missing.setMaxCost(20000);
    // One or two readers: a single core gives 0, raised to 1; eight cores give 7, cut to 2.
    m_pool.setMaxThreadCount(qBound(1, QThread::idealThreadCount() - 1, 2));
    m_readyTimer.setSingleShot(true);
    m_readyTimer.setInterval(30);
    connect(&m_readyTimer, &QTimer::timeout, this, &ThumbnailCache::thumbnailsReady);
}

ThumbnailCache::~ThumbnailCache()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    // Readers use the mutex and the queue, which are declared after the pool and so destroyed
    // before it. They must all have left by then; each finishes at most the picture in hand.
    m_pool.waitForDone();
}

void ThumbnailCache::setDatabase(const Database *db)
{
    m_db = db;
    // Comes after the assignment, because clear() takes the server address from m_db.
    clear();
}

void ThumbnailCache::setStoreFolder(const QString &folder)
{
    // clear() resets the folder to the data folder's store, so the new folder has to be set after
    // it. For the same reason a later clear() undoes this choice.
    clear();
    m_storeFolder = folder;
}

void ThumbnailCache::clear()
{
    {
        QMutexLocker lock(&m_mutex);
        m_queue.clear();
    }
    m_pixmaps.clear();
    m_missing.clear();
    m_pending.clear();
    m_storeFolder = DataFolder::pictureStorePath();
    m_serverUrl = m_db && m_db->isOpen() && m_db->engine() == DatabaseEngine::PostgreSQL ? m_db->serverUrl()
                                                                                         : QString();
}

ThumbnailCache::State ThumbnailCache::thumbnail(const QString &name, int size, QPixmap &pixmap)
{
    pixmap = QPixmap();
    const QString key = keyOf(name, size);
    if (const QPixmap *ready = m_pixmaps.object(key)) {
        pixmap = *ready;
        return State::Ready;
    }
    if (m_missing.contains(key))
        return State::Missing;
    if (m_pending.contains(key))
        return State::Loading;
    m_pending.insert(key);
    {
        QMutexLocker lock(&m_mutex);
        // The request carries copies of the folder and the address, so a reader never touches
        // members that this thread may change.
        m_queue.push_front(Request{key, name, m_storeFolder, m_serverUrl, size});
        // Rows long scrolled past are not read; asked again, they queue again.
        while (m_queue.size() > size_t(MaxQueued)) {
            // With 256 requests waiting, the next one pushes the oldest out. Its key must go too,
            // or thumbnail() would answer Loading for it for ever.
            m_pending.remove(m_queue.back().key);
            m_queue.pop_back();
        }
    }
    startWorkerIfIdle();
    return State::Loading;
}

void ThumbnailCache::startWorkerIfIdle()
{
    QMutexLocker lock(&m_mutex);
    // A reader works until the queue is empty, so no new one is needed once the limit is running.
    if (m_workers >= m_pool.maxThreadCount() || m_queue.empty())
        return;
    ++m_workers;
    m_pool.start([this] { runWorker(); });
}

void ThumbnailCache::runWorker()
{
    // Connections belong to the thread that opened them: a server store's
    // pictures are read over one of this run's own.
    std::unique_ptr<Database> serverDb;
    QString openedUrl;
    bool openFailed = false;
    for (;;) {
        Request request;
        {
            QMutexLocker lock(&m_mutex);
            if (m_stopping || m_queue.empty()) {
                // Counted down under the same lock that found the queue empty. Otherwise a request
                // queued in between could see a full count and start no reader.
                --m_workers;
                return;
            }
            request = std::move(m_queue.front());
            m_queue.pop_front();
        }
        QImage image;
        if (request.serverUrl.isEmpty()) {
            image = readThumbnail(request.folder, request.name, request.size);
        } else {
            // The connection is opened at the first server request and reused until the address
            // changes or this run ends.
            if (openedUrl != request.serverUrl) {
                openedUrl = request.serverUrl;
                serverDb = std::make_unique<Database>();
                openFailed = !OpenSecondConnection(QString(), request.serverUrl, *serverDb);
            }
            // A failure is remembered with the address, so the following requests go straight to
            // the window's thread without another attempt to connect.
            if (openFailed) {
                QMetaObject::invokeMethod(
                    this, [this, request] { readOnWindowThread(request); }, Qt::QueuedConnection);
                continue;
            }
            image = readStoredThumbnail(*serverDb, request.name, request.size);
        }
        // The cache waits for its readers before it goes, so it is alive
        // here; a result still queued when it goes is dropped with it.
        QMetaObject::invokeMethod(
            this, [this, key = request.key, image] { deliver(key, image); }, Qt::QueuedConnection);
    }
}

void ThumbnailCache::readOnWindowThread(const Request &request)
{
    // The store may have changed since the request was made.
    if (!m_pending.contains(request.key))
        return;
    QImage image;
    if (m_db && m_db->isOpen() && m_db->serverUrl() == request.serverUrl)
        image = readStoredThumbnail(*m_db, request.name, request.size);
    deliver(request.key, image);
}

void ThumbnailCache::deliver(const QString &key, const QImage &image)
{
    // A result of a request that clear() dropped is stale.
    if (!m_pending.remove(key))
        return;
    if (image.isNull()) {
        // Only the presence of the key matters. The cache owns the value and deletes it.
        m_missing.insert(key, new bool(true));
    } else {
        auto *pixmap = new QPixmap(QPixmap::fromImage(image));
        // Four bytes a pixel: 100x75 is 30,000 bytes, a cost of 29. The minimum of 1 keeps tiny
        // pictures from counting as free.
        const int costKb = qMax(1, int(qint64(image.width()) * image.height() * 4 / 1024));
        m_pixmaps.insert(key, pixmap, costKb);
    }
    // Results that arrive while the timer runs share its one signal.
    if (!m_readyTimer.isActive())
        m_readyTimer.start();
}

bool ThumbnailCache::waitUntilIdle(int msecs)
{
    QDeadlineTimer deadline(msecs);
    while (!m_pending.isEmpty()) {
        if (deadline.hasExpired())
            return false;
        // Results arrive as queued calls on this thread, so waiting without handling events would
        // never see m_pending shrink.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    QCoreApplication::processEvents();
    return true;
}
