#include "gui/DescriptionPreview.h"

#include "gui/GridParts.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The preview shows local description files only: nothing is fetched from
// the network and no script runs (QTextBrowser runs none).
class LocalTextBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (!name.isLocalFile() && !name.isRelative())
            return QVariant();
        return QTextBrowser::loadResource(type, name);
    }
};

QString decodeDescription(const QByteArray &bytes)
{
    if (const auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(bytes);
    }
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

} // namespace

DescriptionPreview::DescriptionPreview(QWidget *parent)
    : QGroupBox(tr("宝贝描述"), parent)
{
    setObjectName(QStringLiteral("descriptionPreview"));
    m_browser = new LocalTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("descriptionBrowser"));
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    // A file dropped on the read-only preview goes to the window.
    m_browser->setAcceptDrops(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_browser);
}

void DescriptionPreview::showDescription(const QString &source)
{
    m_source = source;
    const QString path = source.trimmed();
    const QFileInfo info(path.startsWith(QLatin1String("file:")) ? QUrl(path).toLocalFile() : path);
    if (!path.isEmpty() && info.isAbsolute() && info.isFile()) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly)) {
            m_browser->document()->setBaseUrl(QUrl::fromLocalFile(info.absolutePath() + QLatin1Char('/')));
            // Four bytes a character at most: enough for what is shown.
            m_browser->setHtml(ShownText(decodeDescription(file.read(qint64(MaxShownCharacters) * 4))));
            return;
        }
    }
    // Not a file: the text itself (a description kept in the cell).
    m_browser->document()->setBaseUrl(QUrl());
    const QString shown = ShownText(source);
    if (Qt::mightBeRichText(shown))
        m_browser->setHtml(shown);
    else
        m_browser->setPlainText(shown);
}
