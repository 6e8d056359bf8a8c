// Where a restore or a duplicate takes its image bytes from: a backup image or temporary file
// read through the file services, or an image held in memory. Reads are exact: a source that
// ends before the bytes asked for answers false, so a short image is never taken as zeros.
#pragma once

#include "platform/win/system/types.h"

#include <optional>
#include <span>
#include <vector>

namespace tarnlok {

class ImageSource {
 public:
  virtual ~ImageSource() = default;
  // Fills bytes wholly from the current position; false (position undefined) when the image ends first.
  virtual bool Read(std::span<win::BYTE> bytes) = 0;
  // The next scratch.size() bytes: where the source holds them in one piece, a view of its own
  // bytes (valid until the source is used again) and no copy; else scratch, filled. Empty when
  // the image ends first, as Read.
  virtual std::optional<std::span<const win::BYTE>> Next(std::span<win::BYTE> scratch);
  // Passes over bytes; false when the image ends first.
  virtual bool Skip(win::ULONGLONG bytes) = 0;
  // Bytes from the current position to the end.
  virtual win::ULONGLONG Remaining() const = 0;
  // Back to where the source began, for a second walk; false when that cannot be done.
  virtual bool Rewind() = 0;
};

// An open file handle from its current position (the caller keeps the handle). The file is read
// ahead in large pieces, since a run asks for one card block at a time and a read of the file
// costs far more per call than per byte: the handle's file pointer is then past the source's
// position, and a caller that reads the handle again sets it first.
class FileImageSource : public ImageSource {
 public:
  explicit FileImageSource(win::HANDLE file);
  bool Read(std::span<win::BYTE> bytes) override;
  std::optional<std::span<const win::BYTE>> Next(std::span<win::BYTE> scratch) override;
  bool Skip(win::ULONGLONG bytes) override;
  win::ULONGLONG Remaining() const override;
  bool Rewind() override;

 private:
  // Reads the next piece of the file into ahead_; false when the file gives nothing.
  bool ReadAhead();

  win::HANDLE file_;
  win::ULONGLONG start_ = 0;
  win::ULONGLONG position_ = 0;  // of the next byte handed out
  win::ULONGLONG size_ = 0;
  std::vector<win::BYTE> ahead_;  // read from the file; handed out from aheadAt_
  std::size_t aheadAt_ = 0;
};

// Bytes in memory (the caller keeps them).
class MemoryImageSource : public ImageSource {
 public:
  explicit MemoryImageSource(std::span<const win::BYTE> bytes) : bytes_(bytes) {}
  bool Read(std::span<win::BYTE> bytes) override;
  std::optional<std::span<const win::BYTE>> Next(std::span<win::BYTE> scratch) override;
  bool Skip(win::ULONGLONG bytes) override;
  win::ULONGLONG Remaining() const override { return bytes_.size() - position_; }
  bool Rewind() override;

 private:
  std::span<const win::BYTE> bytes_;
  std::size_t position_ = 0;
};

// Where a restore writes whole sectors of the card, counted from the card's first sector.
class SectorSink {
 public:
  virtual ~SectorSink() = default;
  // data holds whole sectors; false when the card refused any of them.
  virtual bool Write(win::DWORD firstSector, std::span<const win::BYTE> data) = 0;
};

}  // namespace tarnlok
