// The byte swaps that turn SCSI's big-endian answers into numbers.
#pragma once

#include "platform/win/system/types.h"

namespace tarnlok {

win::DWORD SwapBigEndian32(win::DWORD value);
// The low 16 bits of value with their two bytes exchanged.
win::DWORD SwapBigEndian16(win::DWORD value);
// Upper half SwapBigEndian32(high), lower half SwapBigEndian32(low).
win::ULONGLONG SwapBigEndian64(win::DWORD high, win::DWORD low);

}  // namespace tarnlok
