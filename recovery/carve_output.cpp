#include "recovery/carve_output.h"

#include "platform/win/files/files.h"
#include "platform/win/system/last_error.h"

#include <algorithm>
#include <cstring>

namespace recovery {

namespace {
constexpr std::size_t kBufferBytes = 1 << 20;
}

CarveOutput::CarveOutput() : buffer_(kBufferBytes) {}

CarveOutput::~CarveOutput() { CloseFile(); }

void CarveOutput::CloseFile() {
  if (!file_) return;
  file_->Abort();
  file_.reset();
  if (failure_ != WriteStatus::Written && written_ == 0) win::DeleteFileA(path_.c_str());
}

bool CarveOutput::Create(const std::string& path) {
  Close();
  if (win::GetFileAttributesA(path.c_str()) != win::INVALID_FILE_ATTRIBUTES) return false;
  auto file = std::make_unique<win::CFile>();
  if (!file->Open(path.c_str(), win::CFile::modeCreate | win::CFile::modeReadWrite | win::CFile::shareDenyWrite))
    return false;
  file_ = std::move(file);
  path_ = path;
  buffered_ = 0;
  length_ = 0;
  written_ = 0;
  failure_ = WriteStatus::Written;
  lastError_ = 0;
  return true;
}

WriteStatus CarveOutput::FlushBuffer() {
  const std::size_t count = buffered_;
  buffered_ = 0;
  // After a failed write the file ends there: bytes written behind a gap would not be the file's.
  if (!file_ || count == 0 || failure_ != WriteStatus::Written) return failure_;
  try {
    file_->Write(buffer_.data(), static_cast<win::UINT>(count));
    written_ += count;
  } catch (const win::CFileException& error) {
    const bool full = error.m_cause == win::CFileException::diskFull;
    // A short write has no system error of its own: it is the full disk's.
    const win::DWORD fallback = full ? win::ERROR_DISK_FULL : win::ERROR_WRITE_FAULT;
    lastError_ = error.m_lOsError > 0 ? static_cast<win::DWORD>(error.m_lOsError) : fallback;
    failure_ = full ? WriteStatus::DiskFull : WriteStatus::Failed;
  }
  return failure_;
}

WriteStatus CarveOutput::Append(std::span<const std::uint8_t> bytes) {
  if (!file_) return WriteStatus::Written;
  length_ += bytes.size();
  while (!bytes.empty()) {
    const std::size_t take = std::min(bytes.size(), buffer_.size() - buffered_);
    std::memcpy(buffer_.data() + buffered_, bytes.data(), take);
    buffered_ += take;
    bytes = bytes.subspan(take);
    if (buffered_ == buffer_.size()) FlushBuffer();
  }
  return failure_;
}

WriteStatus CarveOutput::CutTo(std::uint64_t length) {
  if (!file_) return WriteStatus::Written;
  const WriteStatus flushed = FlushBuffer();
  // A file that lost bytes is shorter than length_: setting its length would add zeros.
  if (flushed == WriteStatus::Written && length < length_) {
    try {
      file_->SetLength(length);
      length_ = length;
    } catch (const win::CFileException&) {
      // The kept file keeps its full length.
    }
  }
  return flushed;
}

WriteStatus CarveOutput::Close() {
  if (!file_) return WriteStatus::Written;
  const WriteStatus flushed = FlushBuffer();
  CloseFile();
  return flushed;
}

void CarveOutput::Discard() {
  if (file_) {
    buffered_ = 0;
    file_->Abort();
    file_.reset();
  }
  if (!path_.empty()) win::DeleteFileA(path_.c_str());
}

}  // namespace recovery
