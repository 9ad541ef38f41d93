#include "core/store/SqliteFunctions.h"

#include "core/store/Conversion.h"

#include <QSqlDriver>
#include <QString>

#include <sqlite3.h>

namespace {

using TextRewrite = QString (*)(const QString &);

void rewriteText(sqlite3_context *context, int, sqlite3_value **arguments)
{
    sqlite3_value *value = arguments[0];
    if (sqlite3_value_type(value) != SQLITE_TEXT) {
        sqlite3_result_value(context, value);
        return;
    }
    const auto *units = static_cast<const char16_t *>(sqlite3_value_text16(value));
    const int bytes = sqlite3_value_bytes16(value);
    const QString before = QString::fromUtf16(units, bytes / 2);
    const QString after = reinterpret_cast<TextRewrite>(sqlite3_user_data(context))(before);
    if (after == before) {
        sqlite3_result_value(context, value);
        return;
    }
    sqlite3_result_text16(context, after.utf16(), int(after.size() * sizeof(QChar)), SQLITE_TRANSIENT);
}

bool registerRewrite(sqlite3 *connection, const char *name, TextRewrite rewrite)
{
    return sqlite3_create_function_v2(connection, name, 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC,
                                      reinterpret_cast<void *>(rewrite), rewriteText, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

} // namespace

sqlite3 *SqliteConnectionHandle(const QSqlDatabase &connection)
{
    if (!connection.isOpen() || !connection.driver())
        return nullptr;
    const QVariant handle = connection.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

bool RegisterSqliteFunctions(const QSqlDatabase &connection)
{
    sqlite3 *const db = SqliteConnectionHandle(connection);
    return db && registerRewrite(db, "ferrymark_picture_types_to4", PictureTypesTo4)
        && registerRewrite(db, "ferrymark_picture_types_to5", PictureTypesTo5);
}
