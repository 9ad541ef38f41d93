#pragma once

#include <QCoreApplication>
#include <QString>

// Texts the import and export windows share.

// A failed settings read when a window opens, and a failed write when it
// closes; the maker's contact lines follow them.
inline QString SettingsLoadFailedText()
{
    return QCoreApplication::translate(
        "TransferTexts", "初始化参数失败，请重新打开 Ferrymark 试下，如果仍然出现该问题，请联系我们协助解决！");
}

inline QString SettingsSaveFailedText()
{
    return QCoreApplication::translate(
        "TransferTexts", "保存参数失败，请重新打开 Ferrymark 试下，如果仍然出现该问题，请联系我们协助解决！");
}

// The file type choices of the CSV file dialogs.
inline QString CsvFileFilter()
{
    return QCoreApplication::translate("TransferTexts", "逗号分隔符文件 (*.csv);;All Files (*.*)");
}
