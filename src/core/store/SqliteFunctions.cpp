/*
 * Gives an SQLite connection SQL functions that run the program's own text code inside a
 * statement. RegisterSqliteFunctions gets the engine handle from SqliteConnectionHandle, which
 * digs it out of the Qt driver, and registers everything on that one connection, so each new
 * connection needs its own call. The two picture type functions share one callback, told apart by
 * a function pointer SQLite carries for them; the containment function has a callback of its own.
 */
#include "core/store/SqliteFunctions.h"

#include "core/store/Conversion.h"
#include "core/util/TextUtils.h"

#include <QSqlDriver>
#include <QString>

#include <sqlite3.h>

#include <cstring>

namespace {

// Looks at bytes, not characters: the bytes of a multi-byte UTF-8 character are all 0x80 or above,
// so none passes for a letter.
bool holdsAsciiLetter(const unsigned char *text, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z'))
            return true;
    }
    return false;
}

// Folding matters only when the needle has an ASCII letter. "100%" is therefore looked for byte by
// byte, while "mp3" takes the folding search and also finds "MP3".
bool containsText(const unsigned char *haystack, size_t haystackSize, const unsigned char *needle, size_t needleSize)
{
    // An empty needle is in every value, an empty one included.
    if (needleSize == 0)
        return true;
    if (!holdsAsciiLetter(needle, needleSize))
        return memmem(haystack, haystackSize, needle, needleSize) != nullptr;
    return IndexOfFoldingAscii(haystack, qsizetype(haystackSize), needle, qsizetype(needleSize)) >= 0;
}

void containsFunction(sqlite3_context *context, int, sqlite3_value **arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // Text first, then its size: asking for the text may convert the value.
    const unsigned char *haystack = sqlite3_value_text(arguments[0]);
    const size_t haystackSize = size_t(sqlite3_value_bytes(arguments[0]));
    const unsigned char *needle = sqlite3_value_text(arguments[1]);
    const size_t needleSize = size_t(sqlite3_value_bytes(arguments[1]));
    // NULL arguments have left already, so a null pointer here means the conversion to text ran
    // out of memory.
    if (!haystack || !needle) {
        sqlite3_result_error_nomem(context);
        return;
    }
    sqlite3_result_int(context, containsText(haystack, haystackSize, needle, needleSize) ? 1 : 0);
}

using TextRewrite = QString (*)(const QString &);

void rewriteText(sqlite3_context *context, int, sqlite3_value **arguments)
{
    sqlite3_value *value = arguments[0];
    if (sqlite3_value_type(value) != SQLITE_TEXT) {
        sqlite3_result_value(context, value);
        return;
    }
    const auto *units = static_cast<const char16_t *>(sqlite3_value_text16(value));
    // The size is in bytes and fromUtf16 wants code units, hence the halving: 10 bytes are 5
    // units.
    const int bytes = sqlite3_value_bytes16(value);
    const QString before = QString::fromUtf16(units, bytes / 2);
    const QString after = reinterpret_cast<TextRewrite>(sqlite3_user_data(context))(before);
    // An unchanged text goes back as the value that came in.
    if (after == before) {
        sqlite3_result_value(context, value);
        return;
    }
    // SQLite must take its own copy, because after is destroyed on return.
    sqlite3_result_text16(context, after.utf16(), int(after.size() * sizeof(QChar)), SQLITE_TRANSIENT);
}

// The rewrite travels as the function's user data, where rewriteText casts it back to the same
// pointer type.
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
    // Other drivers give handles of other types; the cast below is valid only for a variant that
    // holds an sqlite3 pointer.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

bool RegisterSqliteFunctions(const QSqlDatabase &connection)
{
    sqlite3 *const db = SqliteConnectionHandle(connection);
    return db && registerRewrite(db, "ferrymark_picture_types_to4", PictureTypesTo4)
        && registerRewrite(db, "ferrymark_picture_types_to5", PictureTypesTo5)
        && sqlite3_create_function_v2(db, "ferrymark_contains", 2,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                      containsFunction, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}
