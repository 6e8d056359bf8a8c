// The DOS generic IOCTL for block devices (INT 21h function 440Dh) as "\\.\vwin32" carries it
// on Windows 9x: the register block sent and read back, the carry flag telling a failure.
#pragma once

#include "platform/win/system/types.h"

namespace pradvik {

// BX, DX and CX as the minor code asks; true when vwin32 took the call and DOS answered with the
// carry clear.
bool SendDosIoctl(win::HANDLE vwin32, win::DWORD ebx, win::DWORD edx, win::DWORD ecx);

}  // namespace pradvik
