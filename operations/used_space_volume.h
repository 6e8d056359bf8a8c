// Lays a used-space image (the system area of a FAT volume, then one cluster record and the
// cluster's data per used cluster) back onto a card, growing the volume when the card is larger
// by more than a megabyte: the partition and boot sector take the new size, the FAT is sized
// afresh and rebuilt from the records (FAT12 entries turned into FAT16 ones where the volume
// changes type), every cluster lands where the new layout puts it, and on FAT32 the backup boot
// sector and the FSInfo free count follow.
//
// The same walk checks an image without writing anything (no sink): every field it relies on is
// bounded by the card, the volume and the image's length, and the volume it would lay down must
// be one the file system's checkers accept (a valid media byte, a FAT with an entry for every
// cluster, chains that lead only into clusters the image holds), so a crafted, truncated or
// damaged image is refused before the card is touched.
#pragma once

#include "device/fat_volume.h"
#include "operations/image_source.h"
#include "platform/win/system/types.h"

#include <functional>
#include <optional>
#include <span>

namespace tarnlok {

struct UsedSpaceImage {
  win::BYTE fileSystem = 0;  // 1 FAT12, 2 FAT16, 3 FAT32
  bool hasMbr = false;
  win::DWORD volumeStart = 0;
  win::DWORD bytesPerSector = 0;
  win::DWORD usedSectors = 0;
};

enum class UsedSpaceOutcome {
  kRestored,
  kInvalidImage,  // a field the card or the volume cannot hold
  kTruncatedImage,  // the image ends inside a sector, a record or a cluster
  kWriteFailed,
};

// Called with the units done so far and the run's total (sectors of the system area it writes,
// then one per used cluster), to show progress and pump messages.
using UsedSpaceProgress = std::function<void(win::DWORD done, win::DWORD total)>;

// Whether the image's sector size and volume start can lie on a card of cardSectors.
bool UsedSpaceImageFits(const UsedSpaceImage& image, win::DWORD cardSectors);
// The stored volume as the restore takes it onto a card of cardSectors, from the image's
// master boot record (read only with image.hasMbr) and the volume's boot sector: nothing when
// the restore refuses it. The backup asks the same before it stores a volume's used space.
std::optional<FatVolume> StoredUsedSpaceVolume(const UsedSpaceImage& image, std::span<const win::BYTE> mbr,
                                               std::span<const win::BYTE> boot, win::DWORD cardSectors);

// Walks the body from the source's position. sink null: only checks.
UsedSpaceOutcome RestoreUsedSpaceVolume(ImageSource& source, SectorSink* sink, const UsedSpaceImage& image,
                                        win::DWORD cardSectors, const UsedSpaceProgress& progress);

// Sectors of the root directory that a used-space image stores for a FAT12 or FAT16 volume.
win::DWORD StoredRootSectors(win::DWORD rootEntries, win::DWORD bytesPerSector);

}  // namespace tarnlok
