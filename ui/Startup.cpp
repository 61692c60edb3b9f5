#include "ui/Startup.h"

#include "inference/engine.h"
#include "ui/RulEd.h"
#include "ui/UAbout.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit7.h"
#include "ui/Unit8.h"
#include "ui/lists.h"

namespace ui {

void CreateWindows() {
    CreateLists();
    Form1 = new TForm1;
    AddDlg = new TAddDlg(Form1); // modeless: kept above the main window while open
    SelDlg = new TSelDlg;
    Itog = new TItog;
    ConsDlg = new TConsDlg;
    AboutBox = new TAboutBox;
    RulEdDlg = new TRulEdDlg;
    // What the add-fact dialog added, the facts tab shows.
    QObject::connect(AddDlg, &TAddDlg::FactAdded, Form1,
                     [](const QString& name) { Guard([&] { Form1->FactAdded(name); }); });
    kb::SetAskValue(&AskValue);
}

void DestroyWindows() {
    kb::SetAskValue(nullptr);
    delete RulEdDlg;
    delete AboutBox;
    delete ConsDlg;
    delete Itog;
    delete SelDlg;
    delete AddDlg;
    delete Form1;
    RulEdDlg = nullptr;
    AboutBox = nullptr;
    ConsDlg = nullptr;
    Itog = nullptr;
    SelDlg = nullptr;
    AddDlg = nullptr;
    Form1 = nullptr;
    DestroyLists();
}

} // namespace ui
