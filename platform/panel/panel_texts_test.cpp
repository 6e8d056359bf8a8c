// The panel's card texts count in megabytes of 2^20 bytes, as the program's pages do, whatever
// unit a reader's own capacity line uses.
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

TEST(PanelTexts, CardSizesAreInMegabytesOfTwoToTheTwentieth) {
  // 64 MiB is 67.1 million bytes, 32 MiB 33.5 million.
  EXPECT_EQ(CardText(Reader(Bus::Usb, "Kestro  "), Card(CardKind::CompactFlash, 131072)), "CompactFlash, 64 MB");
  EXPECT_EQ(CardText(Reader(Bus::Pcmcia, "Kestro  "), Card(CardKind::CompactFlash, 65536, false)),
            "CompactFlash, 32 MB (not ready)");
  EXPECT_EQ(CardText(Reader(Bus::Ide, ""), Card(CardKind::CompactFlash, 262144)), "CompactFlash, 128 MB");
  EXPECT_EQ(CardText(Reader(Bus::Usb, "Kestro  "), std::nullopt), "none");
}

}  // namespace
}  // namespace machine
