// Which kinds name a raw flash card (SmartMedia, Memory Stick): a card the program reaches block
// by block through the reader's flash commands, not sector by sector.
#pragma once

#include "device/device_entry.h"

namespace tarnlok {

// A card kind, as an entry's deviceKind and a backup image's header hold it.
constexpr bool IsRawFlashCard(win::BYTE deviceKind) { return deviceKind == kSmartMedia || deviceKind == kMemoryStick; }

// A card kind or a newer reader's kind that stands in for it (kSmartMediaReader,
// kMemoryStickReader), as an entry's readerKind holds it.
constexpr bool IsRawFlashCardOrReader(win::BYTE kind) {
  return IsRawFlashCard(kind) || kind == kSmartMediaReader || kind == kMemoryStickReader;
}

}  // namespace tarnlok
