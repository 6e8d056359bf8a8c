#include "device/device_parameters_9x.h"

#include "device/vwin32.h"
#include "platform/win/layouts/address_tokens.h"

#include <array>

namespace tarnlok {
namespace params = win::device_parameters;

std::optional<win::DWORD> DiskSectors9x(win::HANDLE vwin32, char driveLetter) {
  if (driveLetter < 'A' || driveLetter > 'Z') return std::nullopt;
  std::array<win::BYTE, params::kSize> block{};
  block[0] = params::kCurrentMedium;
  const win::AddressRegistration address(block.data(), block.size());
  if (address.token() == 0) return std::nullopt;
  const auto drive = static_cast<win::DWORD>(driveLetter - 'A' + 1);
  if (!SendDosIoctl(vwin32, drive, address.token(), win::kDosGetDeviceParameters)) return std::nullopt;
  return params::MediumSectors(block);
}

}  // namespace tarnlok
