#pragma once

#include <QString>
#include <QStringList>

#include "core/util/DataKind.h"

// The names listing files give their columns, and the store column each
// stands for: the store's own column names, the English names of line 2 of a
// Taobao 5.x header, and the variants other producers write.

// The header name as written, with surrounding spaces and one pair of
// enclosing double quotes removed.
QString CleanHeaderName(const QString &name);

// The store column of kind's table a header name stands for, or empty text
// when it names none. columns are the columns the file may fill (the import
// column list of kind). Taobao names are compared without their "-".
QString StoreColumnOfHeaderName(DataKind kind, const QString &name, const QStringList &columns);

// The store column a name of line 2 of a Taobao 5.x header stands for, or
// empty text.
QString StoreColumnOfEnglishName(const QString &name);
