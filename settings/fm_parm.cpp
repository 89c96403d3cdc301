/*
 * Builds the settings dialog in code, fills it from the loaded settings and writes the user's
 * choices on OK. The constructor makes the controls and ties their events to the methods here;
 * Form_Load must run after it and before Show, since it puts in the values. A change of drive
 * moves the folder list, and a change of folder moves the file list. OK reads the folder list,
 * both sliders and the transition list, while Cancel and the close box write nothing.
 */
#include "settings/fm_parm.h"

#include <cstdlib>
#include <optional>

#include "platform/errors.h"

namespace lumivel {

namespace {

// The entries of CbType; an entry's index is the TransitionType it stands for.
constexpr const char* kTransitionNames[] = {
    "Aucune",
    "Droite à gauche",
    "Gauche à droite",
    "Bas en haut",
    "Haut en bas",
    "Diagonale gauche",
    "Diagonale droite",
    "Store vertical",
    "Store horizontal",
    "Rideau fermant vertical",
    "Rideau fermant horizontal",
    "Rideau ouvrant vertical",
    "Rideau ouvrant horizontal",
    "Aléatoire",
};

constexpr const char* kFallbackFolder = "C:\\Windows\\";

std::unique_ptr<DialogForm> MakeForm(Platform& platform) {
  if (!platform.dialogs) {
    throw RuntimeError("la boîte de dialogue des paramètres ne peut pas être affichée");
  }
  return platform.dialogs->MakeForm("FmParm", platform.files);
}

}  // namespace

// The controls are made in the order the class declares them, not the order of this list. FrRep
// and FrAnim must stay declared ahead of the controls that take them as parent, and form_ ahead of
// them all.
FmParm::FmParm(Platform& platform, const Settings& settings)
    : form_(MakeForm(platform)),
      LbLent(form_->AddLabel("LbLent", nullptr, {180, 300, 855, 255})),
      LbParm(form_->AddLabel("LbParm", nullptr, {2220, 300, 2235, 255})),
      LbRapide(form_->AddLabel("LbRapide", nullptr, {5520, 300, 975, 255})),
      HsTimer(form_->AddScrollBar("HsTimer", nullptr, {180, 660, 6315, 315})),
      FrRep(form_->AddFrame("FrRep", nullptr, {180, 1140, 6315, 3195})),
      DvRep(form_->AddDriveList("DvRep", &FrRep, {240, 360, 2895, 315})),
      DiRep(form_->AddFolderList("DiRep", &FrRep, {240, 840, 2895, 2115})),
      FiRep(form_->AddFileList("FiRep", &FrRep, {3180, 360, 3075, 2625})),
      FrAnim(form_->AddFrame("FrAnim", nullptr, {180, 4440, 4515, 1215})),
      LbTypAni(form_->AddLabel("LbTypAni", &FrAnim, {180, 360, 1455, 255})),
      CbType(form_->AddChoiceList("CbType", &FrAnim, {1920, 300, 2355, 315})),
      LbVitAni(form_->AddLabel("LbVitAni", &FrAnim, {180, 780, 1695, 255})),
      HsVitAni(form_->AddScrollBar("HsVitAni", &FrAnim, {1920, 780, 2295, 255})),
      CdConf(form_->AddButton("CdConf", nullptr, {5220, 4620, 1275, 375})),
      CdAnnul(form_->AddButton("CdAnnul", nullptr, {5220, 5280, 1275, 375})),
      platform_(platform),
      settings_(settings) {
  form_->SetCaption("Paramètres");
  form_->SetClientSize(6750, 5850);

  LbLent.SetCaption("Lent");
  LbParm.SetCaption("Vitesse d'affichage");
  LbParm.SetAlignment(TextAlignment::Centre);
  LbParm.SetBorder(true);
  LbParm.SetColours(SystemColour::CaptionText, SystemColour::WindowText);
  LbRapide.SetCaption("Rapide");
  LbRapide.SetAlignment(TextAlignment::Right);
  // Both sliders run from 1 to 10, which CdConf_Click relies on: a value of 11 would give a delay
  // of 0.
  HsTimer.SetRange(1, 10);
  FrRep.SetCaption("Emplacement des images");
  FiRep.SetPattern("*.bmp;*.jpg");
  FrAnim.SetCaption("Animation");
  LbTypAni.SetCaption("Type d'animation :");
  LbVitAni.SetCaption("Vitesse d'animation :");
  HsVitAni.SetRange(1, 10);
  CdConf.SetCaption("&OK");
  CdConf.SetDefault(true);
  CdAnnul.SetCaption("&Annuler");

  form_->SetTabOrder({&HsTimer, &LbParm, &LbLent, &LbRapide, &CdConf, &CdAnnul, &FrRep, &DvRep,
                      &DiRep, &FiRep, &FrAnim, &LbTypAni, &CbType, &LbVitAni, &HsVitAni});

  // The handlers hold this, so the object must stay where it is while the form can call them.
  DvRep.OnChange([this] { DvRep_Change(); });
  DiRep.OnChange([this] { DiRep_Change(); });
  CdConf.OnClick([this] { CdConf_Click(); });
  CdAnnul.OnClick([this] { CdAnnul_Click(); });
  form_->OnCloseBox([this] { CdAnnul_Click(); });
}

// To be called once, as each call adds the transition names to CbType again.
void FmParm::Form_Load() {
  form_->Move((platform_.screen.WidthTwips() - form_->Width()) / 2,
              (platform_.screen.HeightTwips() - form_->Height()) / 2);

  // The sliders show speed, so a longer delay gives a smaller value: 1000 ms stands at 10 and
  // 10000 ms at 1. An animation delay of 10000 gives 11 - 5 = 6.
  HsTimer.SetValue(ToInt16(11.0 - double(settings_.DisplayInterval) / 1000.0));
  HsVitAni.SetValue(ToInt16(11.0 - double(settings_.AnimationDelay) / 2000.0));

  for (const char* name : kTransitionNames) CbType.AddItem(name);
  // Set after the names are added, so that the index has an entry to select: 0 is "Aucune", 13
  // "Aléatoire".
  CbType.SetListIndex(settings_.TransitionSetting);

  try {
    SelectFolder(settings_.ImageFolder);
  } catch (const RuntimeError&) {
    FallBack();
  }
}

// Takes a path that starts with its drive, "C:\Photos\" giving "C:". The folder list is set last,
// so the full path stands even if the drive change has moved that list. A RuntimeError goes on to
// the caller, which tries another folder.
void FmParm::SelectFolder(const std::string& folder) {
  DvRep.SetDrive(folder.substr(0, 2));
  DiRep.SetPath(folder);
}

void FmParm::FallBack() {
  try {
    SelectFolder(kFallbackFolder);
    return;
  } catch (const RuntimeError&) {
  }
  // Systems other than Windows rarely have C:\Windows\: open the user's home
  // folder, or else the root of C:. Past that there is nothing left to open.
  const char* home = std::getenv("HOME");
  const std::optional<std::string> home_folder =
      home ? platform_.files.ToWindowsPath(home) : std::nullopt;
  // Tried in order until one opens. Without HOME, or when its path has no Windows form, the first
  // entry is empty and only "C:\" is tried.
  for (const std::string& folder : {home_folder.value_or(""), std::string("C:\\")}) {
    if (folder.empty()) continue;
    try {
      SelectFolder(folder);
      return;
    } catch (const RuntimeError&) {
    }
  }
}

void FmParm::DvRep_Change() { DiRep.SetPath(DvRep.Drive()); }

void FmParm::DiRep_Change() { FiRep.SetFolder(DiRep.Path()); }

void FmParm::CdConf_Click() {
  std::string folder = DiRep.Path();
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  // The reverse of Form_Load: slider 10 gives 11000 - 10000 = 1000. Only whole thousands come out,
  // so another interval in the file is changed by OK even if the slider was not touched.
  const Int16 display_interval = Sub16(11000, Mul16(1000, HsTimer.Value()));
  // Slider 6 gives 22000 - 12000 = 10000. The largest product is 20000, which fits an Int16; a
  // wider range or a larger factor has to keep below 32767.
  const Int16 animation_delay = Sub16(22000, Mul16(2000, HsVitAni.Value()));
  const Int16 transition_setting = CbType.ListIndex();
  // A failed write throws, so Close is reached only once the file is written.
  WriteSettingsFile(platform_.files, display_interval, folder, transition_setting,
                    animation_delay);
  form_->Close();
}

void FmParm::CdAnnul_Click() { form_->Close(); }

void FmParm::Show() { form_->ShowModal(); }

// The form lives on this stack frame until Show returns, which keeps its handlers valid for as
// long as the dialog is open.
void RunConfigureMode(Platform& platform, const Settings& settings) {
  FmParm form(platform, settings);
  form.Form_Load();
  form.Show();
}

}  // namespace lumivel
