#include "core/util/StartupErrors.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

QString MakerContactLines()
{
    return kCrLf + kCrLf
        + QStringLiteral("Ferrymark 项目问题反馈：请在项目的问题跟踪页面提交问题，并附上以上错误信息。")
        + kCrLf
        + QStringLiteral("Ferrymark issue tracker: please file an issue with the text above.");
}

QString FatalErrorText(const QString &heading, const QString &detail)
{
    return heading + kCrLf + detail + kCrLf + kCrLf
        + QStringLiteral("选择“是”：将退出程序，同时可查看该错误的相关解决方法；") + kCrLf
        + QStringLiteral("选择“否”：将退出程序。") + kCrLf + kCrLf
        + QStringLiteral("请尝试我们提供的解决方法处理一下，再重新打开软件，如果仍然无法运行，请联系我们协助解决！")
        + MakerContactLines();
}

QString RestartAdviceText(const QString &heading, const QString &detail)
{
    return heading + kCrLf + detail + kCrLf + kCrLf
        + QStringLiteral("请重新打开 Ferrymark 试下，如果仍然出现该问题，请联系我们协助解决！")
        + MakerContactLines();
}
