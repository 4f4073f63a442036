#pragma once
// Sharing ghosts: `--export-ghost LEVEL FILE` writes the level's best run to a file, and
// `--import-ghost FILE` makes a file's run that level's ghost to race. A file is the kept drive's own
// bytes (they say the level, the car, the time and the game's version). An import is checked before
// the save store is opened, so a refused one changes nothing in it.

#include <ostream>

#include "app/Options.h"

namespace app {

// Both return the exit code: 0, or 2 with a line on `err` naming the file and what is wrong.
int export_ghost(const Options& o, std::ostream& out, std::ostream& err);
int import_ghost(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace app
