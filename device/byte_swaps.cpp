#include "device/byte_swaps.h"

namespace tarnlok {
win::DWORD SwapBigEndian32(win::DWORD value) {
  return ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) | (value >> 24);
}

win::DWORD SwapBigEndian16(win::DWORD value) { return ((value & 0xFF) << 8) | ((value >> 8) & 0xFF); }

win::ULONGLONG SwapBigEndian64(win::DWORD high, win::DWORD low) {
  return (win::ULONGLONG{SwapBigEndian32(high)} << 32) | SwapBigEndian32(low);
}

}  // namespace tarnlok
