#include "formatlib/command/dos_volume_lock.h"

#include "platform/win/devices/vwin32_calls.h"

namespace pradvik {

bool LockDosVolume(win::HANDLE vwin32, std::uint8_t driveIndex, bool lock) {
  // BL the drive (1 for A:), BH level 0; DX no permissions.
  return win::SendDosIoctl(vwin32, win::DWORD{driveIndex} + 1u, 0,
                           lock ? win::kDosLockVolumeOlder : win::kDosUnlockVolumeOlder);
}

}  // namespace pradvik
