// The panel's card texts give each card's size in the unit the program's pages show it in.
#include "platform/panel/panel_texts.h"

#include <gtest/gtest.h>

namespace machine {
namespace {

ReaderDescription Reader(Bus bus, const std::string& vendor) {
  ReaderDescription reader;
  reader.bus = bus;
  reader.vendor = vendor;
  reader.letter = 'E';
  return reader;
}

HeldCard Card(CardKind kind, std::uint64_t sectors, bool reachable = true) {
  HeldCard card;
  card.description.kind = kind;
  card.description.sectors = sectors;
  card.reachable = reachable;
  return card;
}

TEST(PanelTexts, CardSizesReadAsTheProgramsPagesShowThem) {
  // The maker's USB reader: the last block's address, 131,071, over 1953 sectors a megabyte.
  EXPECT_EQ(CardText(Reader(Bus::Usb, "Kestro  "), Card(CardKind::CompactFlash, 131072)), "CompactFlash, 67 MB");
  EXPECT_EQ(CardText(Reader(Bus::Usb, "Kestro  "), Card(CardKind::CompactFlash, 125440)), "CompactFlash, 64 MB");
  EXPECT_EQ(CardText(Reader(Bus::Usb, "Kestro  "), Card(CardKind::CompactFlash, 124992)), "CompactFlash, 63 MB")
      << "64 x 1953 sectors end at block 124,991";
  // The slots: millions of bytes, 33,554,432 and 134,217,728.
  EXPECT_EQ(CardText(Reader(Bus::Pcmcia, "Kestro  "), Card(CardKind::CompactFlash, 65536, false)),
            "CompactFlash, 33 MB (not ready)");
  EXPECT_EQ(CardText(Reader(Bus::Ide, ""), Card(CardKind::CompactFlash, 262144)), "CompactFlash, 134 MB");
  EXPECT_EQ(CardText(Reader(Bus::Pcmcia, "Kestro  "), Card(CardKind::CompactFlash, 31250000)),
            "CompactFlash, 16000 MB");
  // Raw flash by its nominal size: device code 0x75 is the 32 MB SmartMedia.
  HeldCard smartMedia = Card(CardKind::SmartMedia, 0);
  smartMedia.description.smartMediaDeviceCode = 0x75;
  EXPECT_EQ(CardText(Reader(Bus::Usb, "Kestro  "), smartMedia), "SmartMedia, 32 MB");
  EXPECT_EQ(CardText(Reader(Bus::Usb, "Kestro  "), std::nullopt), "none");
}

}  // namespace
}  // namespace machine
