// The program's own texts, loaded by number from its string table (resources/strings.txt), for
// every layer above the platform: the numbers the code names are in strings/string_ids.h.
#pragma once

#include "platform/win/system/types.h"

#include <string>

namespace tarnlok {

// The string of that number from the program's string table; empty when it has none.
std::string LoadProgramString(win::UINT id);

}  // namespace tarnlok
