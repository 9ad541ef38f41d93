/*
 * Composes the startup failure text from a heading, a detail and fixed translated sentences.
 */
#include "core/util/StartupErrors.h"

#include <QCoreApplication>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

// Begins with two line breaks, so a caller appends it straight to a sentence, as RestartAdviceText
// does, and gets a blank line between.
QString MakerContactLines()
{
    // Both languages in Chinese; the English interface keeps the English line.
    return kCrLf + kCrLf
        + QCoreApplication::translate("StartupErrors",
                                      "Ferrymark 项目问题反馈：请在项目的问题跟踪页面提交问题，并附上以上错误信息。\r\n"
                                      "Ferrymark issue tracker: please file an issue with the text above.");
}

QString RestartAdviceText(const QString &heading, const QString &detail)
{
    return heading + kCrLf + detail + kCrLf + kCrLf
        + QCoreApplication::translate("StartupErrors", "请重新打开 Ferrymark 试下，如果仍然出现该问题，请联系我们协助解决！")
        + MakerContactLines();
}
