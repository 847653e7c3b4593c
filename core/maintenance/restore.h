#pragma once

#include <string>
#include <vector>

#include "core/files/backup.h"

namespace pokopen {

struct Context;

// The backups of the working directory, newest first, as the restore window
// lists them: a backup whose files are not of the data files' form is given
// what is wrong with it, like one that is not complete.
std::vector<Backup> ListRestorableBackups();

// Puts the files of the backup back, after a question naming what it
// replaces and removes (いいえ by default): first a backup of those files as
// they are now, so that the restore can itself be taken back, then, under
// the journal, every file at once. The state and every window follow. Gives
// false when the user said いいえ; throws Refusal for a backup that cannot be
// restored and FileError when a file cannot be read or written.
bool RestoreBackup(Context& context, const std::string& folder);

// Takes back the last change of this run that is not taken back yet, from
// the backup made before it, as RestoreBackup does, after a question naming
// the change. Gives false when there is none or the user said いいえ.
bool UndoLastChange(Context& context);

}  // namespace pokopen
