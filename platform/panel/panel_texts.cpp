#include "platform/panel/panel_texts.h"

#include "platform/machine/cards/card_media.h"
#include "platform/machine/flash/flash_card.h"

#include <array>
#include <string_view>

namespace machine {
namespace {

struct KindName {
  CardKind kind;
  const char* name;
};

constexpr std::array<KindName, 6> kKindNames{{
    {CardKind::CompactFlash, "CompactFlash"},
    {CardKind::SmartMedia, "SmartMedia"},
    {CardKind::MemoryStick, "Memory Stick"},
    {CardKind::MemoryStickPro, "Memory Stick Pro"},
    {CardKind::MmcSd, "MMC/SD"},
    {CardKind::Floppy, "Floppy disk"},
}};

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string KindText(CardKind kind) {
  for (const KindName& entry : kKindNames) {
    if (entry.kind == kind) return entry.name;
  }
  return "Card";
}

// The maker's USB readers, which the program knows by their INQUIRY vendor and measures by
// READ CAPACITY.
bool IsMakersReader(const ReaderDescription& reader) {
  return reader.vendor.find("Kestro ") != std::string::npos || reader.vendor.find("KSX-USB") != std::string::npos;
}

// The card's size in megabytes, in the unit the program's pages count it in: a raw flash card by
// its nominal size in megabytes of 2^20 bytes; a card of an IDE or PCMCIA slot in millions of
// bytes; a card of the maker's USB readers by the last block address READ CAPACITY answers,
// counted in whole millions of bytes' worth of sectors; any other card in megabytes of 2^20
// bytes. Always the card's own size: the volume on it may be smaller (a backup of a smaller card
// restored onto it) and is no size of the card.
std::uint64_t Megabytes(const ReaderDescription& reader, const CardDescription& card) {
  constexpr std::uint64_t kMegabyte = 1 << 20;
  constexpr std::uint64_t kMillion = 1000000;
  if (IsRawFlash(card.kind)) {
    const FlashGeometry geometry = FlashGeometryOf(card);
    return geometry.Pages() * geometry.pageSize / kMegabyte;
  }
  const std::uint64_t bytes = card.sectors * kSectorSize;
  if (reader.bus == Bus::Ide || reader.bus == Bus::Pcmcia) return bytes / kMillion;
  if (reader.bus != Bus::Floppy && IsMakersReader(reader))
    return card.sectors == 0 ? 0 : (card.sectors - 1) / (kMillion / kSectorSize);
  return bytes / kMegabyte;
}

}  // namespace

std::string ReaderText(const ReaderDescription& reader) {
  if (reader.bus == Bus::Floppy) return "Floppy drive";
  std::string text(Trimmed(reader.vendor));
  const std::string_view product = Trimmed(reader.product);
  if (!text.empty() && !product.empty()) text += ' ';
  return text.append(product);
}

std::string CardText(const ReaderDescription& reader, const std::optional<HeldCard>& card) {
  if (!card) return "none";
  std::string text =
      KindText(card->description.kind) + ", " + std::to_string(Megabytes(reader, card->description)) + " MB";
  if (!card->reachable) text += " (not ready)";
  return text;
}

std::string ImageText(const std::optional<HeldCard>& card) {
  return card ? card->description.image.filename().string() : std::string();
}

}  // namespace machine
