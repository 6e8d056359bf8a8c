#include "operations/image_source.h"

#include "platform/win/files/files.h"

#include <algorithm>
#include <cstring>

namespace tarnlok {

std::optional<std::span<const win::BYTE>> ImageSource::Next(std::span<win::BYTE> scratch) {
  if (!Read(scratch)) return std::nullopt;
  return scratch;
}

FileImageSource::FileImageSource(win::HANDLE file) : file_(file) {
  win::LARGE_INTEGER size{};
  win::LARGE_INTEGER here{};
  if (win::GetFileSizeEx(file, &size) && win::SetFilePointerEx(file, win::LARGE_INTEGER{}, &here, win::FILE_CURRENT)) {
    size_ = static_cast<win::ULONGLONG>(size.QuadPart);
    position_ = std::min(static_cast<win::ULONGLONG>(here.QuadPart), size_);
  }
  start_ = position_;
}

bool FileImageSource::Read(std::span<win::BYTE> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (aheadAt_ == ahead_.size() && !ReadAhead()) return false;
    const std::size_t piece = std::min(bytes.size() - done, ahead_.size() - aheadAt_);
    std::memcpy(bytes.data() + done, ahead_.data() + aheadAt_, piece);
    aheadAt_ += piece;
    done += piece;
    position_ += piece;
  }
  return true;
}

std::optional<std::span<const win::BYTE>> FileImageSource::Next(std::span<win::BYTE> scratch) {
  if (ahead_.size() - aheadAt_ < scratch.size()) return ImageSource::Next(scratch);
  const auto view = std::span<const win::BYTE>(ahead_).subspan(aheadAt_, scratch.size());
  aheadAt_ += scratch.size();
  position_ += scratch.size();
  return view;
}

bool FileImageSource::ReadAhead() {
  constexpr win::DWORD kReadAheadBytes = 1U << 20;
  ahead_.resize(kReadAheadBytes);
  aheadAt_ = 0;
  win::DWORD moved = 0;
  if (!win::ReadFile(file_, ahead_.data(), kReadAheadBytes, &moved, nullptr)) moved = 0;
  ahead_.resize(moved);
  return moved != 0;
}

bool FileImageSource::Skip(win::ULONGLONG bytes) {
  if (bytes > Remaining()) return false;
  const std::size_t buffered = std::min<win::ULONGLONG>(bytes, ahead_.size() - aheadAt_);
  aheadAt_ += buffered;
  if (bytes > buffered) {
    win::LARGE_INTEGER distance{};
    distance.QuadPart = static_cast<win::LONGLONG>(bytes - buffered);
    if (!win::SetFilePointerEx(file_, distance, nullptr, win::FILE_CURRENT)) return false;
  }
  position_ += bytes;
  return true;
}

win::ULONGLONG FileImageSource::Remaining() const { return size_ - std::min(position_, size_); }

bool FileImageSource::Rewind() {
  win::LARGE_INTEGER start{};
  start.QuadPart = static_cast<win::LONGLONG>(start_);
  if (!win::SetFilePointerEx(file_, start, nullptr, win::FILE_BEGIN)) return false;
  ahead_.clear();
  aheadAt_ = 0;
  position_ = start_;
  return true;
}

bool MemoryImageSource::Read(std::span<win::BYTE> bytes) {
  if (bytes.size() > Remaining()) return false;
  if (!bytes.empty()) std::memcpy(bytes.data(), bytes_.data() + position_, bytes.size());
  position_ += bytes.size();
  return true;
}

std::optional<std::span<const win::BYTE>> MemoryImageSource::Next(std::span<win::BYTE> scratch) {
  if (scratch.size() > Remaining()) return std::nullopt;
  const auto view = bytes_.subspan(position_, scratch.size());
  position_ += scratch.size();
  return view;
}

bool MemoryImageSource::Rewind() {
  position_ = 0;
  return true;
}

bool MemoryImageSource::Skip(win::ULONGLONG bytes) {
  if (bytes > Remaining()) return false;
  position_ += static_cast<std::size_t>(bytes);
  return true;
}

}  // namespace tarnlok
