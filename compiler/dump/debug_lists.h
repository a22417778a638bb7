// The debugger's lists beside the debug files: "debug.rooms" ("Rooms %i",
// then a quoted name and a scope per room) and "debug.events" ("Events %i",
// then one quoted event name per line). varnc writes them with the debug
// files, so they are held against those.
#pragma once

#include <vector>

#include "compiler/dump/dump_model.h"
#include "compiler/dump/file_set_reader.h"

namespace varn::dump {

// The count must be the room table's, and the rooms listed its rooms.
void checkRoomList(const FileBytes& file, const FileSet& debug, std::vector<Problem>& problems);

// The events listed must be the quoted event names the node streams write,
// each once.
void checkEventList(const FileBytes& file, const FileSet& debug, std::vector<Problem>& problems);

}  // namespace varn::dump
