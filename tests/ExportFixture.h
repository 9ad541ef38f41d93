#pragma once

// The store fixture with its data folder kept while it lives (the picture and
// description stores are inside it), with helpers to put categories, pictures
// and descriptions into it, and a progress sink that records what it was told.

#include "StoreFixture.h"

#include "core/store/Category.h"
#include "core/store/FileStores.h"
#include "core/util/ProgressSink.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QtTest>

class ExportFixture : public StoreFixture
{
public:
    ExportFixture() : StoreFixture(KeepDataFolder) {}

    // A folder for output files, outside the data folder.
    QString out() const { return root() + QStringLiteral("/out"); }

    // A visible general category; its id.
    int category(const QString &name, int parent = 0) const
    {
        int id = 0;
        QString error;
        if (!InsertCategory(db(), name, QString(), parent, ViewGeneral, true, id, error))
            qWarning("category: %s", qPrintable(error));
        return id;
    }

    // The number of rows of a table.
    int count(const QString &table) const { return int(StoreFixture::count(table)); }

    // A description file in the description store, GB18030 like the stored
    // ones; its path in the data folder (a server store keeps it as the row
    // "desc/NAME", which that path also finds).
    QString description(const QString &name, const QString &text) const
    {
        const QString folder = DataFolder::descriptionStorePath();
        const QString path = folder + QLatin1Char('/') + name;
        const QByteArray bytes = QStringEncoder("GB18030").encode(text);
        if (db().engine() == DatabaseEngine::PostgreSQL) {
            QString error;
            if (!DescriptionFileStore::of(db())->rewrite(QStringLiteral("desc/") + name, bytes, error))
                qWarning("description: %s", qPrintable(error));
            return path;
        }
        QDir().mkpath(folder);
        writeFile(path, bytes);
        return path;
    }

    // The bytes of a file of the description store, by the path a row holds.
    QByteArray storedDescription(const QString &path) const
    {
        QByteArray bytes;
        bool found = false;
        QString error;
        if (!DescriptionFileStore::of(db())->read(path, bytes, found, error) || !found)
            return QByteArray("<missing>");
        return bytes;
    }

    // A picture file in the picture store; its path in the data folder (a
    // server store keeps it as a row).
    QString picture(const QString &fileName, const QByteArray &bytes) const
    {
        const QString folder = DataFolder::pictureStorePath();
        const QString path = folder + QLatin1Char('/') + fileName;
        if (db().engine() == DatabaseEngine::PostgreSQL) {
            const QString source = root() + QStringLiteral("/picture.tmp");
            writeFile(source, bytes);
            QString error;
            if (!PictureStore::of(db())->putFile(fileName, source, error))
                qWarning("picture: %s", qPrintable(error));
            QFile::remove(source);
            return path;
        }
        QDir().mkpath(folder);
        writeFile(path, bytes);
        return path;
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return file.readAll();
    }

    // The text of an exported file (byte-order mark dropped, if any).
    static QString readText(const QString &path)
    {
        QByteArray bytes = readFile(path);
        if (bytes.startsWith("\xFF\xFE"))
            bytes.remove(0, 2);
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()),
                                  bytes.size() / 2);
    }

    // UTF-16LE bytes of a text, as the writer puts them on disk.
    static QByteArray utf16(const QString &text)
    {
        return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }

};

// Remembers every call, so tests can check bars and labels.
class RecordingProgress final : public ProgressSink
{
public:
    void setLabelText(const QString &text) override { labels << text; }
    void setMaximum(int value) override { maxima << value; }
    void setPosition(int value) override { positions << value; }
    void processEvents() override { ++events; }

    QStringList labels;
    QList<int> maxima;
    QList<int> positions;
    int events = 0;
};
