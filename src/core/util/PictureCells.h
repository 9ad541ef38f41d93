#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The picture names that listing cells hold, and the files of the picture
// store that show them.

// Whether a listing column holds picture names: 图片 and 图片1 to 图片5
// (general and Paipai), 宝贝图片 and 新图片 (Taobao).
bool IsPictureColumn(QStringView column);

// The picture names of a cell, in order, without empty ones.
// A Taobao picture list ("name:type:pos:|;" entries) gives the name of every
// entry: picture names end before the colon that starts ":<digit>:<digit>:",
// and hold neither ';' nor ':'. Any other cell is a list of plain names
// separated by ';', ',', '|', tabs or line breaks, each trimmed.
QStringList PictureNamesOfCell(QStringView cell);

// The file of the picture store that shows a picture: name.jpg, else
// name.gif, else the name itself (a name that carries its extension). Empty
// when none of them exists or the name could lead outside the store.
QString PictureStoreFileOf(const QString &storeFolder, const QString &name);
