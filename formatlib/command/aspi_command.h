// SCSI commands on Windows 9x, which has no SCSI pass-through: they go through the ASPI manager
// (WNASPI32.DLL) to the device of the reader that the caller named by its card driver device
// node (the device id of the exports on Windows 9x). The device is one whose adapter name and
// INQUIRY texts are the node's; readers of one model are paired with their nodes in order, and
// none is taken when that pairing cannot be made. It is looked up once per export.
#pragma once

#include "formatlib/command/scsi_command.h"

#include <cstdint>
#include <span>

namespace pradvik {

// One command to the reader of the state block's device; succeeded is set when the reader
// answered GOOD. Not delivered when the manager, the node or its device cannot be found.
ScsiExchange SendAspiCommand(std::span<const std::uint8_t> cdb, std::uint8_t* data, std::uint32_t dataLength,
                             std::uint8_t direction, bool& succeeded);

}  // namespace pradvik
