#include "operations/card_opening.h"

#include "device/card_query.h"
#include "device/device_messages.h"
#include "device/device_state.h"
#include "platform/ui/dialogs/message_box.h"
#include "platform/ui/windows/win_app.h"
#include "strings/string_ids.h"

namespace tarnlok {
namespace {

win::UINT FailureText(CardOpenFailure failure) {
  switch (failure) {
    case CardOpenFailure::kDeviceNotOpened: return kStringOpenFailed;
    case CardOpenFailure::kDriverNotOpened: return kStringDriverMissing;
    case CardOpenFailure::kPlainSectorsOn9x: return kStringNot9x;
    case CardOpenFailure::kNone: break;
  }
  return 0;
}

// Passes the step's answer on, telling the person why it failed.
bool Told(const CardSession& card, bool done) {
  if (const win::UINT text = FailureText(card.Failure()); !done && text != 0) ShowStringMessage(text, ui::MB_ICONERROR);
  return done;
}

}  // namespace

bool OpenRunCard(CardSession& card, DeviceEntry& entry) { return Told(card, card.Open(entry)); }

bool SwitchRunCardToPhysicalDrive(CardSession& card) { return Told(card, card.SwitchToPhysicalDrive()); }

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
