// The recovery engine: one run over a card that the caller has opened and identified.
//
// How a page drives it:
//   CarveState state;                      // held by the page; read it for counts at any time
//   MyObserver observer;                   // progress, current sector, throughput, cancel,
//                                          // read-failure prompt, found files and thumbnails
//   ImageSectorSource or a device road     // SectorSource: the card's sectors
//   RecoveryEngine engine(state, source, observer);
//   RunSummary summary = engine.Run(settings, card);
//
// Run does, in order: refuses an output folder on the card's own drive and creates the folder;
// reads the volume boot sector; on a FAT12/16/32 volume whose FAT is where its boot sector says
// walks every data cluster (the deleted-entry pass lists deleted files), copies the deleted files
// under their names, then scans the unused part (the free clusters those copies did not bring
// back) sector by sector for the 37 file types; on any other medium (no FAT, NTFS, raw flash, a
// boot sector that places no FAT) it scans the whole medium. settings.scanFromSectorZero adds
// every card sector before the volume's data area to the scan. With settings.restoreAllFiles it
// then copies the files the card still shows (card.visibleRoot); when no one can list them (the
// drive letter shows no volume), the clusters the FAT holds in use are scanned with the free ones.
// Every read is followed by observer.PumpMessages() and observer.CancelRequested(); cancelling
// closes the open carve (kept and cut to its end when its end was found, else deleted).
// Pieces (RawScan, WalkClusters) are public for drivers and tests.
#pragma once

#include "recovery/carve_state.h"
#include "recovery/deleted_entries.h"
#include "recovery/free_run.h"
#include "recovery/recovery_fat.h"
#include "recovery/recovery_observer.h"
#include "recovery/sector_source.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace recovery {

struct CardFacts {
  std::uint64_t volumeStart = 0;  // card sector of the volume boot sector (the hidden sectors)
  std::uint64_t totalSectors = 0;  // sectors from the volume start; 0 takes the source's count
  std::uint32_t sectorsPerRead = 64;  // 64 on NT, 128 on 9x, halved on IDE and PCMCIA; 16 or 32 on raw flash
  char driveLetter = 0;  // the card's drive letter (0: none)
  std::string visibleRoot;  // "E:\" for the copy of the still-visible files
  // The caller's copy of the still-visible files after the run lists the volume's root (the
  // caller looks before it locks the card). With visibleRoot the engine looks itself.
  bool rootListed = false;
};

// OutOfMemory: a buffer of the walk or the scan could not be had ("Unable to allocate memory").
enum class RunEnd {
  Completed,
  Cancelled,
  Aborted,
  DiskFull,
  OutputOnCard,
  OutputFolderFailed,
  BootSectorUnreadable,
  OutOfMemory
};

struct RunSummary {
  RunEnd end = RunEnd::Completed;
  int recoveredCount = 0;
  BootFacts boot;
  std::vector<ScanRange> scanned;  // the raw scan's ranges in order; empty when there was none
  std::uint64_t bytesScanned = 0;
};

class RecoveryEngine {
 public:
  RecoveryEngine(CarveState& state, SectorSource& source, RecoveryObserver& observer);

  RunSummary Run(const RecoverySettings& settings, const CardFacts& card);

  // The cluster walk of a FAT volume: lists the deleted entries of every cluster and answers the
  // FAT copy it consulted (nullopt: the run ended; see LastEnd).
  std::optional<FatTable> WalkClusters(const BootFacts& boot, std::uint64_t volumeStart);
  // The raw scan over ranges of card sectors, in order, as one stream: a file open at the end of
  // one range goes on in the next. The open carve is closed at the end.
  RunEnd RawScan(std::span<const ScanRange> ranges, std::uint32_t sectorsPerRead);
  RunEnd RawScan(ScanRange range, std::uint32_t sectorsPerRead) {
    return RawScan(std::span(&range, 1), sectorsPerRead);
  }

  const DeletedEntryList& DeletedEntries() const { return deleted_; }
  RunEnd LastEnd() const { return lastEnd_; }
  std::uint64_t BytesScanned() const { return bytesScanned_; }

 private:
  bool Cancelled();
  // False when a sector could not be read; those sectors are then zero, the others hold the card's.
  bool ReadKeepingGoodSectors(std::uint64_t first, std::span<std::uint8_t> buffer);
  // As above, through the read-failure prompt; false when the user aborted the run.
  bool ReadSectors(std::uint64_t first, std::span<std::uint8_t> buffer);
  // The cluster walk, the deleted files' copy and the raw scan; lastEnd_ tells how they ended.
  void WalkAndScan(const CardFacts& card, std::uint64_t volumeSectors, RunSummary& summary);
  // The ranges of the raw scan of a FAT volume: its unused clusters once the deleted files are
  // copied; nullopt when the walk or the copy ended the run.
  std::optional<std::vector<ScanRange>> WalkAndCopy(const BootFacts& boot, std::uint64_t volumeStart,
                                                    UsedClusters used);
  // Scanned when "Recover All files" asks for every file and no copy through the drive letter
  // will bring back those of the clusters in use.
  UsedClusters UsedClustersRoad(const CardFacts& card) const;
  void ScanRootDirectory(const BootFacts& boot, std::uint64_t volumeStart);
  FatTable ReadFat(const BootFacts& boot, std::uint64_t volumeStart);
  // One of the volume's first two FATs begins as a FAT does where the boot sector places it.
  bool FatFound(const BootFacts& boot, std::uint64_t volumeStart);

  CarveState& state_;
  SectorSource& source_;
  RecoveryObserver& observer_;
  DeletedEntryList deleted_;
  RunEnd lastEnd_ = RunEnd::Completed;
  bool ignoreAllReadFailures_ = false;
  std::uint64_t bytesScanned_ = 0;
};

}  // namespace recovery
