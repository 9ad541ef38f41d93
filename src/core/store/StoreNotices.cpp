/*
 * Carries notices of changed categories between the sessions of a server store. The writer's side
 * joins the ids into one text payload; the listener subscribes through its connection's driver,
 * splits the payload again and emits categoriesChanged. SqlDialect supplies the statement and the
 * channel, and an empty one means the engine has no notices.
 */
#include "core/store/StoreNotices.h"

#include "core/store/Database.h"
#include "core/store/SqlDialect.h"

#include <QSqlDriver>
#include <QStringList>

void AnnounceChangedCategories(const Database &db, const QList<int> &categoryIds)
{
    const QString statement = SqlDialect::changeNoticeStatement(db.engine());
    if (statement.isEmpty() || !db.isOpen())
        return;
    // Ids 3 and 17 travel as "3,17"; an empty list travels as an empty text, which the listener
    // turns back into an empty list.
    QStringList ids;
    for (const int id : categoryIds)
        ids << QString::number(id);
    QString errorText; // nobody listening is not a failure, a broken one is not the writer's
    RunStoreCall(errorText, [&] { db.exec(statement, {ids.join(QLatin1Char(','))}); });
}

StoreChangeListener::StoreChangeListener(QObject *parent) : QObject(parent)
{
}

bool StoreChangeListener::listen(const Database &db)
{
    // Without this, a repeated call would connect twice and emit every notice twice.
    stopListening();
    const QString channel = SqlDialect::changeNoticeChannel(db.engine());
    if (channel.isEmpty() || !db.isOpen())
        return false;
    QSqlDriver *driver = db.connection().driver();
    if (!driver || !driver->subscribeToNotification(channel))
        return false;
    m_connectionName = db.connectionName();
    connect(driver, &QSqlDriver::notification, this,
            [this, channel](const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload) {
                if (name != channel || source == QSqlDriver::SelfSource)
                    return;
                QList<int> ids;
                const QStringList parts = payload.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
                for (const QString &part : parts) {
                    bool ok = false;
                    const int id = part.toInt(&ok);
                    if (ok)
                        ids << id;
                }
                emit categoriesChanged(ids);
            });
    return true;
}

void StoreChangeListener::stopListening()
{
    if (m_connectionName.isEmpty())
        return;
    if (QSqlDatabase::contains(m_connectionName)) {
        // The false keeps Qt from reopening a closed connection just to unsubscribe.
        QSqlDatabase connection = QSqlDatabase::database(m_connectionName, false);
        if (QSqlDriver *driver = connection.driver()) {
            disconnect(driver, nullptr, this, nullptr);
            if (connection.isOpen())
                driver->unsubscribeFromNotification(SqlDialect::changeNoticeChannel(DatabaseEngine::PostgreSQL));
        }
    }
    m_connectionName.clear();
}
