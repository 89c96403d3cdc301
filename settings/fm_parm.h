#pragma once
// Configure mode: the settings dialog FmParm, shown modal; it returns when the
// dialog has closed.

#include <memory>

#include "platform/dialog.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace lumivel {

// Shows the settings and writes them to "Lumivel.par" on OK. The settings in
// memory are never changed.
class FmParm {
 private:
  // Declared first: the controls below are made by it, in this order.
  std::unique_ptr<DialogForm> form_;

 public:
  FmParm(Platform& platform, const Settings& settings);

  void Form_Load();
  void DvRep_Change();
  void DiRep_Change();
  void CdConf_Click();
  void CdAnnul_Click();

  // Shows the form modal; returns when it has closed.
  void Show();

  DialogLabel& LbLent;
  DialogLabel& LbParm;
  DialogLabel& LbRapide;
  DialogScrollBar& HsTimer;
  DialogFrame& FrRep;
  DriveList& DvRep;
  FolderList& DiRep;
  FileList& FiRep;
  DialogFrame& FrAnim;
  DialogLabel& LbTypAni;
  DialogChoiceList& CbType;
  DialogLabel& LbVitAni;
  DialogScrollBar& HsVitAni;
  DialogButton& CdConf;
  DialogButton& CdAnnul;

 private:
  void SelectFolder(const std::string& folder);
  void FallBack();

  Platform& platform_;
  const Settings& settings_;
};

// Start-up's "/c" branch after the show timer is disabled: FmParm is loaded and
// shown modal. Without a dialog toolkit this is a run-time error.
void RunConfigureMode(Platform& platform, const Settings& settings);

}  // namespace lumivel
