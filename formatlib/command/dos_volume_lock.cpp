#include "formatlib/command/dos_volume_lock.h"

#include "formatlib/command/dos_ioctl.h"

#include "platform/win/layouts/vwin32_registers.h"

namespace pradvik {

bool LockDosVolume(win::HANDLE vwin32, std::uint8_t driveIndex, bool lock) {
  // BL the drive (1 for A:), BH level 0; DX no permissions.
  return SendDosIoctl(vwin32, win::DWORD{driveIndex} + 1u, 0,
                      lock ? win::kDosLockVolumeOlder : win::kDosUnlockVolumeOlder);
}

}  // namespace pradvik
