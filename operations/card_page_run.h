// What the Restore and Duplicate runs answer the block loops alike: the cancel question, the card
// identified again and the progress before every block, messages pumped when the poll is due, the
// card asked for again after a failed command (kStringNoMedia and the end of the run when the card is gone), and
// each device command under the error prompt.
#pragma once

#include "device/card_session.h"
#include "device/device_entry.h"
#include "operations/card_write_run.h"
#include "operations/error_prompt_dlg.h"
#include "operations/operation_handlers.h"

#include <string>

namespace tarnlok {

class CBasePage;

class CardPageRun : public RunHooks {
 public:
  bool BeforeBlock(win::DWORD blockNumber, win::ULONGLONG position) override;
  bool BeforeWrite() override;
  bool Step(win::UINT promptString, const std::function<bool()>& command) override;

 protected:
  CardPageRun(ui::CWnd& page, CBasePage* sheet, ui::CWnd& cancelButton, int blockValueId, int percentId,
              ui::CProgressCtrl& bar);

  // The device-list entry of the page's row; null when the row names none.
  static DeviceEntry* EntryOfRow(int row);

  CErrorPromptDlg prompt_;
  RunProgress progress_;
  CardSession card_;
  DeviceEntry* entry_ = nullptr;
  // Where this phase's positions start on the progress bar: the duplicate writes after it read.
  win::ULONGLONG phaseStart_ = 0;
  RunPoll poll_;

 private:
  CBasePage* sheet_;
  ui::CWnd& cancelButton_;
};

// Whether the card still answers; kStringNoMedia when it does not. Asked before every block and
// once more before a run may call itself done, so no run succeeds over a card that left it.
bool CardStayed(CardSession& card);

// Keeps the text in MessageText and shows it.
int ShowMessageText(const std::string& text, win::UINT type);

}  // namespace tarnlok
