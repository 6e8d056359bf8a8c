// Requests to the Windows 9x "\\.\vwin32" device: the DOS-call register block (DIOC_REGISTERS,
// seven u32 in the order EBX, EDX, ECX, EAX, EDI, ESI, Flags) sent and read back, the DOS generic
// IOCTL it carries, and the medium's size from DOS Get Device Parameters.
#pragma once

#include "platform/win/layouts/vwin32_registers.h"

#include <optional>

namespace win {

// Sends the block with the control code and reads the registers back; DeviceIoControl's result.
BOOL SendVwin32Request(HANDLE vwin32, DWORD code, DiocRegisters& registers);

// DOS generic IOCTL 440Dh with these registers; true when it was sent and carry came back clear.
bool SendDosIoctl(HANDLE vwin32, DWORD ebx, DWORD edx, DWORD ecx);

// Cylinders x heads x sectors per track of the medium in DOS drive `drive` (1 for A:), answered
// also while the volume is locked, for a disk that holds no volume yet and where READ CAPACITY is
// not; nullopt when the drive does not answer, has sectors of another size than 512 bytes or
// tells no geometry.
std::optional<DWORD> DosMediumSectors(HANDLE vwin32, DWORD drive);

}  // namespace win
