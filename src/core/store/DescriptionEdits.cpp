#include "core/store/DescriptionEdits.h"

#include "core/store/Database.h"
#include "core/store/StoreError.h"
#include "core/store/StoreTransaction.h"
#include "core/util/DescriptionStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QUuid>

QHash<QString, QStringList> DescriptionColumnsOfTables()
{
    return {
        {QStringLiteral("BaseData"), {QStringLiteral("商品描述")}},
        {QStringLiteral("BabyData"), {QStringLiteral("宝贝描述")}},
        {QStringLiteral("PPData"), {QStringLiteral("商品详情")}},
        {QStringLiteral("YAData"), {QStringLiteral("商品详情")}},
    };
}

QString ExistingDescriptionFile(const QString &cell)
{
    const QString text = cell.trimmed();
    if (!text.startsWith(QLatin1String("desc/")) && ClassifyDescPath(text) != 1)
        return QString();
    const QString path = ResolveDescriptionPath(text);
    return QFileInfo(path).isFile() ? path : QString();
}

bool IsInDescriptionStore(const QString &path)
{
    return !path.isEmpty() && StoredDescriptionPath(path).startsWith(QLatin1String("desc/"));
}

bool LoadDescriptionText(const QString &cell, QString &text, QString &errorText)
{
    errorText.clear();
    text.clear();
    const QString path = ExistingDescriptionFile(cell);
    if (path.isEmpty()) {
        text = cell;
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errorText = file.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (const auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        text = decoder.decode(bytes);
    } else {
        QStringDecoder decoder("GB18030");
        text = decoder.decode(bytes);
    }
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return true;
}

QByteArray DescriptionFileBytes(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text + QStringLiteral("\r\n"));
}

bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString &errorText)
{
    errorText.clear();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        errorText = file.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(path);
        file.cancelWriting();
        return false;
    }
    return true;
}

QString NewDescriptionFilePath()
{
    return MakeUniqueDescPath(QUuid::createUuid().toString(QUuid::WithBraces).toUpper() + QStringLiteral(".htm"));
}

bool SetListingDescription(const Database &db, int listingId, const QString &storedPath, QString &errorText)
{
    return RunStoreCall(errorText, [&] {
        StoreTransaction transaction(db);
        const QHash<QString, QStringList> columns = DescriptionColumnsOfTables();
        for (auto it = columns.cbegin(); it != columns.cend(); ++it)
            db.exec(QStringLiteral("UPDATE ") + it.key() + QStringLiteral(" SET ") + it.value().first()
                        + QStringLiteral("=? WHERE bID=?"),
                    {storedPath, listingId});
        transaction.commit();
    });
}
