// The output file of one carve: created in the output folder, appended unit by unit through a
// buffer (a unit is one card sector, far too small for one system call each), cut back, kept or
// deleted. Each write tells whether it reached the disk; a file some of whose bytes were lost is
// no longer whole, and is not to be counted as recovered.
#pragma once

#include "platform/win/files/cfile.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace recovery {

enum class WriteStatus { Written, DiskFull, Failed };

class CarveOutput {
 public:
  CarveOutput();
  ~CarveOutput();
  CarveOutput(const CarveOutput&) = delete;
  CarveOutput& operator=(const CarveOutput&) = delete;

  // Creates the file (an existing one is refused, so nothing recovered earlier is replaced).
  bool Create(const std::string& path);
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }
  // Bytes handed to Append since Create.
  std::uint64_t Length() const { return length_; }

  // Each answers Written while every byte handed over reached the file, else the first failure.
  // After a failure nothing more is written: the file holds what was written before it.
  WriteStatus Append(std::span<const std::uint8_t> bytes);
  // Flushes and closes. A file of which no byte reached the disk is deleted: an empty file under
  // a recovered file's name would pass for one.
  WriteStatus Close();
  // Flushes, then cuts the file to length when it is longer; a file that lost bytes is not cut.
  WriteStatus CutTo(std::uint64_t length);
  // Closes (when open) and deletes the file.
  void Discard();

  // Every byte handed over since Create reached the file (also after Close).
  bool Whole() const { return failure_ == WriteStatus::Written; }
  // The system's error of the last write that failed.
  win::DWORD LastError() const { return lastError_; }

 private:
  WriteStatus FlushBuffer();
  // Closes the file, deleting it when a write failed before any byte reached it.
  void CloseFile();

  std::unique_ptr<win::CFile> file_;
  std::string path_;
  std::vector<std::uint8_t> buffer_;
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;
  std::uint64_t written_ = 0;  // bytes that reached the file
  WriteStatus failure_ = WriteStatus::Written;
  win::DWORD lastError_ = 0;
};

}  // namespace recovery
