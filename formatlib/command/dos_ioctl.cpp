#include "formatlib/command/dos_ioctl.h"

#include "platform/win/devices/device_io.h"
#include "platform/win/layouts/vwin32_registers.h"

#include <array>

namespace pradvik {

bool SendDosIoctl(win::HANDLE vwin32, win::DWORD ebx, win::DWORD edx, win::DWORD ecx) {
  win::DiocRegisters registers;
  registers.eax = win::kDosIoctl;
  registers.ebx = ebx;
  registers.edx = edx;
  registers.ecx = ecx;
  // Set going in, so that a call DOS never answered is not taken for a success.
  registers.flags = win::kDiocCarryFlag;
  std::array<win::BYTE, win::kDiocRegistersSize> block{};
  win::WriteDiocRegisters(block, registers);
  win::DWORD returned = 0;
  if (win::DeviceIoControl(vwin32, win::VWIN32_DIOC_DOS_IOCTL, block.data(), static_cast<win::DWORD>(block.size()),
                           block.data(), static_cast<win::DWORD>(block.size()), &returned, nullptr) == win::FALSE) {
    return false;
  }
  return (win::ReadDiocRegisters(block).flags & win::kDiocCarryFlag) == 0;
}

}  // namespace pradvik
