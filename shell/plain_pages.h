// The About box of the system menu.
#pragma once

#include "controls/resource_ids.h"
#include "platform/ui/dialogs/cdialog.h"

namespace tarnlok {

class CAboutDlg : public ui::CDialog {
 public:
  CAboutDlg() : CDialog(kAboutBoxTemplate) {}
};

}  // namespace tarnlok
