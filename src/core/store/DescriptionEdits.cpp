/*
 * Turns a description cell into text for editing, encodes edited text as file bytes, and points a
 * listing's rows at a stored path. Loading drops the one CR LF that encoding adds, so the two must
 * change together. Nothing here writes the file itself; the caller supplies the stored path.
 */
#include "core/store/DescriptionEdits.h"

#include "core/store/Database.h"
#include "core/store/FileStores.h"
#include "core/store/StoreError.h"
#include "core/store/StoreTransaction.h"
#include "core/util/DescriptionStore.h"

#include <QStringDecoder>
#include <QStringEncoder>

QHash<QString, QStringList> DescriptionColumnsOfTables()
{
    return {
        {QStringLiteral("BaseData"), {QStringLiteral("商品描述")}},
        {QStringLiteral("BabyData"), {QStringLiteral("宝贝描述")}},
        {QStringLiteral("PPData"), {QStringLiteral("商品详情")}},
        {QStringLiteral("YAData"), {QStringLiteral("商品详情")}},
    };
}

bool LoadDescriptionText(const DescriptionFileStore &store, const QString &cell, QString &text, QString &errorText)
{
    errorText.clear();
    text.clear();
    const QString stored = cell.trimmed();
    QByteArray bytes;
    bool found = false;
    // The test uses the trimmed cell, but text that names no file is returned with its blanks
    // intact.
    if (!stored.startsWith(QLatin1String("desc/")) && ClassifyDescPath(stored) != 1) {
        text = cell;
        return true;
    }
    if (!store.read(stored, bytes, found, errorText))
        return false;
    // A missing file is no failure: the editor gets the cell's path as its text.
    if (!found) {
        text = cell;
        return true;
    }
    if (const auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        text = decoder.decode(bytes);
    } else {
        QStringDecoder decoder("GB18030");
        text = decoder.decode(bytes);
    }
    // Only one break goes: "a\r\n\r\n" becomes "a\r\n", keeping the text's own final break.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return true;
}

QByteArray DescriptionFileBytes(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text + QStringLiteral("\r\n"));
}

bool SetListingDescription(const Database &db, int listingId, const QString &storedPath, QString &errorText)
{
    return RunStoreCall(errorText, [&] {
        StoreTransaction transaction(db);
        const QHash<QString, QStringList> columns = DescriptionColumnsOfTables();
        // Table and column names come from the fixed map above, so joining them is possible; the
        // path and bID are bound. A failing UPDATE throws past the commit.
        for (auto it = columns.cbegin(); it != columns.cend(); ++it)
            db.exec(QStringLiteral("UPDATE ") + it.key() + QStringLiteral(" SET ") + it.value().first()
                        + QStringLiteral("=? WHERE bID=?"),
                    {storedPath, listingId});
        transaction.commit();
    });
}
