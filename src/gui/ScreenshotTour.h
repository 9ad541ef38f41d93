#pragma once

#include <QString>

class MainWindow;

// For the user guide: when the environment variable FERRYMARK_SCREENSHOTS
// names a folder, the shown main window saves pictures of itself there (the
// general, Taobao and Paipai views, and the general view grouped by a column)
// and the program ends. Returns false when the variable is not set.
bool StartScreenshotTour(MainWindow &window);
