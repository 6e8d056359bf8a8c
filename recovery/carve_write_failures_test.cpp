// Carved pictures whose output cannot be written: the file is never made longer than what reached
// the disk, a full disk stops the run and is told, any other failure is logged and costs only the
// file it hit, and files that could not be created are counted for the end of the run.
#include "platform/win/files/volumes.h"
#include "platform/win/system/last_error.h"
#include "recovery/carve_output.h"
#include "recovery/testing/engine_harness.h"
#include "recovery/testing/memory_source.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace recovery::test_support {
namespace {

// An Exif photograph whose Exif segment holds a thumbnail with its own end marker.
Bytes ExifPhotograph(std::uint32_t seed, std::size_t scanBytes) {
  const Bytes thumbnail = Concat(Concat(Bytes{0xFF, 0xD8, 0xFF, 0xDB}, Filler(300, seed)), Bytes{0xFF, 0xD9});
  Bytes body = Concat(TextBytes("Exif"), Bytes{0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8});
  body = Concat(Concat(Concat(body, Filler(40, seed + 1)), thumbnail), Filler(20, seed + 2));
  const auto length = static_cast<std::uint16_t>(body.size() + 2);
  Bytes photo{0xFF, 0xD8, 0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
  photo = Concat(Concat(photo, body), Bytes{0xFF, 0xDA, 0x00, 0x08});
  return Concat(Concat(photo, Filler(scanBytes, seed + 3)), Bytes{0xFF, 0xD9});
}

Bytes Gif(std::uint32_t seed) { return Concat(Concat(TextBytes("GIF89a"), Filler(900, seed)), Bytes{0x00, 0x3B}); }

class CarveWriteFailures : public ::testing::Test {
 protected:
  void TearDown() override {
    win::SetInjectedHostFreeSpace(std::nullopt);
    win::SetInjectedHostWriteError(std::nullopt);
  }

  static std::uintmax_t SizeOnDisk(const std::filesystem::path& path) { return std::filesystem::file_size(path); }
};

TEST_F(CarveWriteFailures, AFileThatLostBytesIsNeverLengthenedAndTakesNothingAfterTheFailure) {
  Harness harness("carve-output");
  std::filesystem::create_directories(harness.output);
  const std::filesystem::path failing = harness.output / "FAILING.JPG";
  CarveOutput out;
  ASSERT_TRUE(out.Create(failing.string()));
  ASSERT_EQ(out.Append(Filler(3000, 1)), WriteStatus::Written);  // buffered, not yet written
  win::SetInjectedHostWriteError(win::ERROR_IO_DEVICE, 1u);
  EXPECT_EQ(out.CutTo(2000), WriteStatus::Failed);
  EXPECT_EQ(out.LastError(), win::ERROR_IO_DEVICE);
  EXPECT_EQ(SizeOnDisk(failing), 0u) << "the file was lengthened with zeros";
  // Writes work again, but bytes after the lost ones would not stand where they belong.
  EXPECT_EQ(out.Append(Filler(600, 2)), WriteStatus::Failed);
  EXPECT_EQ(out.Close(), WriteStatus::Failed);
  EXPECT_FALSE(out.Whole());
  EXPECT_FALSE(std::filesystem::exists(failing)) << "an empty file stayed under a recovered file's name";

  const std::filesystem::path full = harness.output / "FULL.JPG";
  ASSERT_TRUE(out.Create(full.string()));
  EXPECT_TRUE(out.Whole());
  win::SetInjectedHostFreeSpace(1000);
  out.Append(Filler(3000, 3));
  EXPECT_EQ(out.CutTo(2500), WriteStatus::DiskFull);
  EXPECT_LE(SizeOnDisk(full), 1000u);
  EXPECT_EQ(out.Close(), WriteStatus::DiskFull);
  EXPECT_FALSE(std::filesystem::exists(full)) << "the full disk left an empty file";
}

TEST_F(CarveWriteFailures, AFailedPhotographIsLoggedAndCostsNoOtherPictureItsNumber) {
  Harness harness("carve-write-error");
  std::vector<SampleFile> files;
  for (std::uint32_t i = 0; i < 4; ++i) files.push_back({"Exif", "JPG", ExifPhotograph(10 + i, 2000 + 700 * i)});
  files.push_back({"GIF", "GIF", Gif(20)});
  Bytes image;
  LayOut(files, image, 4, false, 1);
  std::filesystem::create_directories(harness.output);
  // The first write of the run is the first photograph's, when the second one's header closes it.
  win::SetInjectedHostWriteError(win::ERROR_IO_DEVICE, 1u);
  EXPECT_EQ(harness.ScanMemory(image, harness.Settings()), RunEnd::Completed);
  EXPECT_EQ(harness.observer.diskFull, 0);
  const auto outputs = harness.Outputs();
  EXPECT_FALSE(outputs.count("00001.JPG")) << "the failed photograph left an empty file under its name";
  EXPECT_EQ(outputs.count("00002.JPG") ? outputs.at("00002.JPG") : Bytes{}, files[1].bytes);
  EXPECT_EQ(outputs.count("00003.JPG") ? outputs.at("00003.JPG") : Bytes{}, files[2].bytes);
  EXPECT_EQ(outputs.count("00004.JPG") ? outputs.at("00004.JPG") : Bytes{}, files[3].bytes);
  EXPECT_TRUE(harness.HasExactCopy(files[4].bytes));
  EXPECT_EQ(harness.state.recoveredCount, 4);
  EXPECT_EQ(harness.state.filesNotWritten, 1);
  EXPECT_NE(harness.observer.log.find("00001.JPG\r\nError Message :"), std::string::npos) << harness.observer.log;
}

TEST_F(CarveWriteFailures, AFullDiskAtTheFirstPhotographStopsTheRunAndSaysSo) {
  Harness harness("carve-full-first");
  std::vector<SampleFile> files;
  for (std::uint32_t i = 0; i < 3; ++i) files.push_back({"Exif", "JPG", ExifPhotograph(30 + i, 5000)});
  Bytes image;
  LayOut(files, image, 4, false, 1);
  std::filesystem::create_directories(harness.output);
  win::SetInjectedHostFreeSpace(2000);
  EXPECT_EQ(harness.ScanMemory(image, harness.Settings()), RunEnd::DiskFull);
  EXPECT_EQ(harness.observer.diskFull, 1);
  EXPECT_EQ(harness.state.recoveredCount, 0);
  const auto outputs = harness.Outputs();
  // The photograph the disk took nothing of leaves no empty file, and nothing follows it.
  EXPECT_TRUE(outputs.empty()) << "the run left files after the disk was full: " << outputs.size();
}

TEST_F(CarveWriteFailures, FilesTheOutputFolderCannotTakeAreLoggedAndCounted) {
  Harness harness("carve-folder-gone");
  std::vector<SampleFile> files;
  for (std::uint32_t i = 0; i < 3; ++i) files.push_back({"GIF", "GIF", Gif(40 + i)});
  Bytes image;
  LayOut(files, image, 4, false, 1);
  std::filesystem::create_directories(harness.output);
  // The folder's drive goes away once the first picture is in.
  struct GoneAfterFirst : RecordingObserver {
    std::filesystem::path folder;
    void OnFileRecovered(const std::string& path, int code) override {
      RecordingObserver::OnFileRecovered(path, code);
      std::filesystem::rename(folder, folder.string() + "-gone");
    }
  };
  GoneAfterFirst observer;
  observer.folder = harness.output;
  MemorySectorSource source(image);
  harness.state.BeginRun(harness.Settings(), &observer, &source);
  RecoveryEngine engine(harness.state, source, observer);
  engine.RawScan(ScanRange{0, source.SectorCount()}, 64);
  EXPECT_EQ(harness.state.recoveredCount, 1);
  EXPECT_EQ(harness.state.filesNotWritten, 2);
  EXPECT_NE(observer.log.find("00002.GIF\r\nError Message :"), std::string::npos) << observer.log;
  EXPECT_NE(observer.log.find("00003.GIF\r\nError Message :"), std::string::npos) << observer.log;
}

}  // namespace
}  // namespace recovery::test_support
