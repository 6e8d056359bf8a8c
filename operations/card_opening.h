// Opening the card for a page refresh's card query, with the message the person sees when it
// cannot be opened: device access reports the failure, the page tells it.
#pragma once

#include "device/device_entry.h"
#include "device/drive_handle.h"

namespace tarnlok {

// Opens the device for a page refresh's card query; a volume of the NT family that cannot be
// opened shows kStringOpenFailedPcmcia for PCMCIA readers when pcmciaMessage, else
// kStringOpenFailed. Invalid when nothing could be opened.
DriveHandle OpenForPageQuery(const DeviceEntry& entry, bool pcmciaMessage);

}  // namespace tarnlok
