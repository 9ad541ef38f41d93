#pragma once

#include <QGroupBox>

class QTextBrowser;

// The "宝贝描述" box under the listing grid: shows the description of the
// focused listing. A description is either the path of a local HTML file
// (read as UTF-8/UTF-16 when it says so, else GB18030; its pictures are
// looked up beside it) or the text kept in the cell itself. Nothing is
// fetched from the network and no script runs.
class DescriptionPreview : public QGroupBox
{
    Q_OBJECT
public:
    explicit DescriptionPreview(QWidget *parent = nullptr);

    // Shows a description: the file it names, else the text itself (rich
    // text when it looks like it); the first MaxShownCharacters characters
    // of either.
    void showDescription(const QString &source);
    // What it was told to show last.
    QString source() const { return m_source; }
    // The browser the description is shown in.
    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser;
    QString m_source;
};
