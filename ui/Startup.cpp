#include "ui/Startup.h"

#include "inference/engine.h"
#include "ui/UAbout.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit7.h"
#include "ui/Unit8.h"

namespace ui {

void CreateWindows() {
    Form1 = new TForm1;
    // TAddDlg comes here.
    SelDlg = new TSelDlg;
    Itog = new TItog;
    ConsDlg = new TConsDlg;
    AboutBox = new TAboutBox;
    // TRulEdDlg comes here, last; it hands its name box to Form1->RulEdNameBox.
    kb::SetAskValue(&AskValue);
}

void DestroyWindows() {
    kb::SetAskValue(nullptr);
    delete AboutBox;
    delete ConsDlg;
    delete Itog;
    delete SelDlg;
    delete Form1;
    AboutBox = nullptr;
    ConsDlg = nullptr;
    Itog = nullptr;
    SelDlg = nullptr;
    Form1 = nullptr;
}

} // namespace ui
