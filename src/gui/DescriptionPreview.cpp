#include "gui/DescriptionPreview.h"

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
            m_browser->setHtml(decodeDescription(file.readAll()));
            return;
        }
    }
    // Not a file: the text itself (a description kept in the cell).
    m_browser->document()->setBaseUrl(QUrl());
    if (Qt::mightBeRichText(source))
        m_browser->setHtml(source);
    else
        m_browser->setPlainText(source);
}
