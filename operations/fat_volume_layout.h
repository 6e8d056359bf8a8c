// The layout of a FAT volume grown onto more sectors: the FAT type follows the cluster count,
// the FAT is sized for the entries it must hold, and a volume that would need more clusters
// than its type can address grows only as far as that type reaches.
#pragma once

#include "device/fat_volume.h"
#include "platform/win/system/types.h"

#include <span>

namespace tarnlok {

// The layout of the volume spread over newTotalSectors with the same cluster size, reserved
// area, FAT count and root directory. A FAT12 volume becomes FAT16 when its clusters no longer
// fit FAT12; FAT16 stays FAT16 and FAT32 stays FAT32. The result never has fewer sectors than
// the volume had.
FatVolume GrowFatLayout(const FatVolume& volume, win::DWORD newTotalSectors);

// Writes the grown layout's sector counts, FAT size and (for a FAT12 volume become FAT16) type
// text into a copy of the volume's boot sector.
void ApplyLayoutToBootSector(const FatVolume& grown, std::span<win::BYTE> bootSector);

}  // namespace tarnlok
