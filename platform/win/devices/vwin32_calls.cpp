#include "platform/win/devices/vwin32_calls.h"

#include "platform/win/devices/device_io.h"
#include "platform/win/layouts/address_tokens.h"

#include <array>

namespace win {

BOOL SendVwin32Request(HANDLE vwin32, DWORD code, DiocRegisters& registers) {
  std::array<BYTE, kDiocRegistersSize> block{};
  WriteDiocRegisters(block, registers);
  DWORD returned = 0;
  const auto size = static_cast<DWORD>(block.size());
  const BOOL result = DeviceIoControl(vwin32, code, block.data(), size, block.data(), size, &returned, nullptr);
  if (result) registers = ReadDiocRegisters(block);
  return result;
}

bool SendDosIoctl(HANDLE vwin32, DWORD ebx, DWORD edx, DWORD ecx) {
  DiocRegisters registers;
  registers.eax = kDosIoctl;
  registers.ebx = ebx;
  registers.edx = edx;
  registers.ecx = ecx;
  // Set going in, so that a call DOS never answered is not taken for a success.
  registers.flags = kDiocCarryFlag;
  return SendVwin32Request(vwin32, VWIN32_DIOC_DOS_IOCTL, registers) && (registers.flags & kDiocCarryFlag) == 0;
}

std::optional<DWORD> DosMediumSectors(HANDLE vwin32, DWORD drive) {
  namespace params = device_parameters;
  std::array<BYTE, params::kSize> block{};
  block[0] = params::kCurrentMedium;
  const AddressRegistration address(block.data(), block.size());
  if (address.token() == 0) return std::nullopt;
  if (!SendDosIoctl(vwin32, drive, address.token(), kDosGetDeviceParameters)) return std::nullopt;
  return params::MediumSectors(block);
}

}  // namespace win
