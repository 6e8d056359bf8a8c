// Opening the card for a run or for a page refresh's card query, with the message the person
// sees when it cannot be opened: device access reports the failure, the page tells it.
#pragma once

#include "device/card_session.h"
#include "device/device_entry.h"
#include "device/drive_handle.h"

namespace tarnlok {

// Opens the run's card; a failure shows kStringOpenFailed (NT family) or kStringDriverMissing
// (the card driver of Windows 9x).
bool OpenRunCard(CardSession& card, DeviceEntry& entry);
// Switches the run's card to its physical drive where only plain sector access works; a refusal
// shows kStringNot9x (Windows 9x), a physical drive that cannot be opened kStringOpenFailed.
bool SwitchRunCardToPhysicalDrive(CardSession& card);

// Opens the device for a page refresh's card query; a volume of the NT family that cannot be
// opened shows kStringOpenFailedPcmcia for PCMCIA readers when pcmciaMessage, else
// kStringOpenFailed. Invalid when nothing could be opened.
DriveHandle OpenForPageQuery(const DeviceEntry& entry, bool pcmciaMessage);

}  // namespace tarnlok
