/*
 * Keeps one listener for the whole process, guarded by a mutex, and hands it the cleaned path of
 * each noted file that lies in the data folder.
 */
#include "core/util/CreatedFileLog.h"

#include "core/util/DataFolder.h"

#include <QDir>
#include <QMutex>

namespace {

QMutex &listenerMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<void(const QString &)> &currentListener()
{
    static std::function<void(const QString &)> listener;
    return listener;
}

} // namespace

namespace CreatedFileLog {

void setListener(std::function<void(const QString &)> listener)
{
    QMutexLocker guard(&listenerMutex());
    currentListener() = std::move(listener);
}

void noteCreating(const QString &absolutePath)
{
    // The listener runs while this non-recursive mutex is held, so it must not call setListener or
    // noteCreating.
    QMutexLocker guard(&listenerMutex());
    if (!currentListener())
        return;
    // The added '/' keeps a sibling such as <data>2/a.jpg from matching.
    const QString folder = DataFolder::path() + QLatin1Char('/');
    const QString path = QDir::cleanPath(absolutePath);
    if (path.startsWith(folder))
        currentListener()(path);
}

} // namespace CreatedFileLog
