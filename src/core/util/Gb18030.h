#pragma once

#include <QByteArray>
#include <QStringView>

// GB18030, the encoding of the description files, written quickly: every
// character of the basic plane comes from a table the system's converter
// fills once, the others are counted out as the standard does, and a text
// with a broken surrogate goes to the converter whole, so the bytes are
// always the converter's own.
QByteArray EncodeGb18030(QStringView text);
