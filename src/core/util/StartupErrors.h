#pragma once

#include <QString>

// Long failure texts shown when the program cannot start. Both only compose
// text; neither shows anything.

// heading, CR LF, detail, two line breaks, the restart advice and the maker's
// contact lines.
QString RestartAdviceText(const QString &heading, const QString &detail);

// Where users reach the makers: appended to both texts.
QString MakerContactLines();
