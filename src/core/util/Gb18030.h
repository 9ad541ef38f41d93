#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// GB18030, the encoding of the description files, written quickly: every
// character of the basic plane comes from a table the system's converter
// fills once, the others are counted out as the standard does, and a text
// with a broken surrogate goes to the converter whole, so the bytes are
// always the converter's own.
QByteArray EncodeGb18030(QStringView text);

// GB18030 bytes read back, appended to out: the same characters the
// system's converter gives, from tables it fills once. Bytes that are no
// character (or a character cut off at the end) send the whole text to the
// converter, which decides.
void AppendDecodedGb18030(QString &out, QByteArrayView bytes);
