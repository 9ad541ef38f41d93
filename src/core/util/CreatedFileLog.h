#pragma once

#include <QString>

#include <functional>

// Files an import run creates in the data folder (descriptions, pictures)
// are noted here before they are written, so that a run that fails, is
// cancelled or dies takes them away again. Nothing listens outside a run.
namespace CreatedFileLog {

// The listener of the running import; an empty function ends listening.
void setListener(std::function<void(const QString &absolutePath)> listener);

// Notes that the file at absolutePath is about to be created (it does not
// exist yet). Paths outside the data folder are ignored.
void noteCreating(const QString &absolutePath);

} // namespace CreatedFileLog
