#include "formatlib/command/dos_device_parameters.h"

#include "formatlib/command/dos_ioctl.h"

#include "platform/win/layouts/address_tokens.h"
#include "platform/win/layouts/vwin32_registers.h"

#include <array>

namespace pradvik {
namespace params = win::device_parameters;

std::optional<std::uint32_t> DosDiskSectors(win::HANDLE vwin32, std::uint8_t driveIndex) {
  std::array<win::BYTE, params::kSize> block{};
  block[0] = params::kCurrentMedium;
  const win::AddressRegistration address(block.data(), block.size());
  if (address.token() == 0) return std::nullopt;
  if (!SendDosIoctl(vwin32, win::DWORD{driveIndex} + 1u, address.token(), win::kDosGetDeviceParameters)) {
    return std::nullopt;
  }
  return params::MediumSectors(block);
}

}  // namespace pradvik
