// The files one recovery run brought back, handed to the viewer that the run starts: a text file
// in the program folder, one Windows path a line, written afresh by each run that found files.
#pragma once

#include <string>
#include <vector>

namespace tarnlok {

inline constexpr char kRunFilesName[] = "RECOVERED.LST";

// Writes the list beside the program (in the program folder); false when it cannot be written.
bool WriteRunFiles(const std::vector<std::string>& files);

}  // namespace tarnlok
