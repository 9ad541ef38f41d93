/*
 * Runs one prepared statement repeatedly through SQLite's C interface on the connection a Qt
 * driver has opened. The constructor borrows the engine handle, prepare() compiles the statement,
 * and each run() binds a row, steps once and resets for the next. The statement belongs to the
 * object while the connection does not, so the object must be gone before the connection closes.
 */
#include "core/store/SqliteInsert.h"

#include "core/store/SqliteFunctions.h"

#include <QDateTime>
#include <QTime>

#include <sqlite3.h>

// A variant holding a null QString or QByteArray doesn't count as null itself in Qt 6, so these
// two are looked into. An empty but non-null text is not null and is stored as an empty text.
bool IsStoredAsNull(const QVariant &value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    default:
        return false;
    }
}

SqliteInsert::SqliteInsert(const QSqlDatabase &connection) : m_connection(SqliteConnectionHandle(connection))
{
}

// Finalizing a null statement does nothing, so an object that never prepared one is fine too.
SqliteInsert::~SqliteInsert()
{
    sqlite3_finalize(m_statement);
}

bool SqliteInsert::prepare(const QString &statement, QString &errorText)
{
    errorText.clear();
    // A second prepare() drops the earlier statement first. Pointer and count are cleared with it,
    // so after a failure run() reports that nothing is prepared.
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    m_parameterCount = 0;
    if (!m_connection) {
        errorText = QStringLiteral("The connection is not an open SQLite one.");
        return false;
    }
    if (sqlite3_prepare16_v2(m_connection, statement.utf16(), int(statement.size() * sizeof(QChar)), &m_statement,
                             nullptr)
        != SQLITE_OK) {
        errorText = engineMessage();
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        return false;
    }
    m_parameterCount = sqlite3_bind_parameter_count(m_statement);
    return true;
}

bool SqliteInsert::run(const QVector<QVariant> &values, QString &errorText)
{
    errorText.clear();
    if (!m_statement) {
        errorText = QStringLiteral("No statement is prepared.");
        return false;
    }
    bool bound = true;
    // SQLite numbers parameters from 1, the vector from 0. With three parameters and two values,
    // the third is bound as NULL; values beyond the parameter count are ignored. The first failed
    // bind ends the loop and the statement is not stepped.
    for (int i = 0; i < m_parameterCount && bound; ++i)
        bound = bind(i + 1, i < values.size() ? values.at(i) : QVariant());
    // One step is enough for a statement that returns no rows. A returned row also counts as
    // success and is dropped by the reset.
    const int result = bound ? sqlite3_step(m_statement) : SQLITE_ERROR;
    // The message is fetched before the reset and clearing below, since later calls on the
    // connection may replace it.
    if (!bound || (result != SQLITE_DONE && result != SQLITE_ROW))
        errorText = engineMessage();
    // Texts are bound without a copy: they must not outlive the values.
    sqlite3_reset(m_statement);
    // A reset keeps the bindings, so they are cleared separately to leave no pointers into the
    // caller's values.
    sqlite3_clear_bindings(m_statement);
    return errorText.isEmpty();
}

bool SqliteInsert::bind(int parameter, const QVariant &value)
{
    if (IsStoredAsNull(value))
        return sqlite3_bind_null(m_statement, parameter) == SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString *text = static_cast<const QString *>(value.constData());
        // SQLITE_STATIC makes SQLite keep the pointer itself. It points into the caller's vector,
        // which stays alive until run() has cleared the bindings.
        return sqlite3_bind_text16(m_statement, parameter, text->utf16(), int(text->size() * sizeof(QChar)),
                                   SQLITE_STATIC)
            == SQLITE_OK;
    }
    case QMetaType::QByteArray: {
        const QByteArray *bytes = static_cast<const QByteArray *>(value.constData());
        return sqlite3_bind_blob(m_statement, parameter, bytes->constData(), int(bytes->size()), SQLITE_STATIC)
            == SQLITE_OK;
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(m_statement, parameter, value.toInt()) == SQLITE_OK;
    // An unsigned int may exceed the signed 32-bit range, as 3000000000 does, so it is bound as 64
    // bits.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(m_statement, parameter, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(m_statement, parameter, value.toDouble()) == SQLITE_OK;
    case QMetaType::QDateTime:
        return bindText(parameter, value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindText(parameter, value.toTime().toString(u"hh:mm:ss.zzz"));
    default:
        return bindText(parameter, value.toString());
    }
}

// For texts made on the spot by bind(): they die when the call ends, before the step, so SQLite
// copies them.
bool SqliteInsert::bindText(int parameter, const QString &text)
{
    return sqlite3_bind_text16(m_statement, parameter, text.utf16(), int(text.size() * sizeof(QChar)),
                               SQLITE_TRANSIENT)
        == SQLITE_OK;
}

QString SqliteInsert::engineMessage() const
{
    return QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(m_connection))).trimmed();
}
