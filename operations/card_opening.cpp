#include "operations/card_opening.h"

#include "device/card_query.h"
#include "device/device_state.h"
#include "platform/ui/dialogs/message_box.h"
#include "platform/ui/windows/win_app.h"
#include "strings/string_ids.h"

namespace tarnlok {

DriveHandle OpenForPageQuery(const DeviceEntry& entry, bool pcmciaMessage) {
  DriveHandle opened = OpenForQuery(entry);
  // Windows 9x's devices fail without a word: the page goes on without the card query.
  if (!opened.IsOpen() && OsKindIsNt()) {
    const bool pcmcia = pcmciaMessage && entry.busKind == kBusPcmcia;
    ui::AfxMessageBox(pcmcia ? kStringOpenFailedPcmcia : kStringOpenFailed, ui::MB_ICONERROR);
  }
  return opened;
}

}  // namespace tarnlok
