#include "ui/Startup.h"

#include "inference/engine.h"
#include "ui/LoadNotice.h"
#include "ui/RulEd.h"
#include "ui/UAbout.h"
#include "ui/UCheck.h"
#include "ui/UGraph.h"
#include "ui/UHow.h"
#include "ui/UNeeds.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit7.h"
#include "ui/Unit8.h"
#include "ui/lists.h"
#include "ui/work.h"

namespace ui {

workspace::Workspace* Work = nullptr;

void CreateWindows() {
    // The record follows every consultation: "Как получены значения" may be asked after any.
    Work = new workspace::Workspace({analysis::SourceMap::Detail::Everything, true});
    CreateLists();
    Form1 = new TForm1;
    AddDlg = new TAddDlg(Form1); // modeless: kept above the main window while open
    SelDlg = new TSelDlg;
    Itog = new TItog;
    ConsDlg = new TConsDlg;
    AboutBox = new TAboutBox;
    RulEdDlg = new TRulEdDlg;
    CheckWin = new TCheckWin(Form1); // a tool window: it stays above the main window
    LoadNotice = new TLoadNotice(Form1);
    NeedsDlg = new TNeedsDlg;
    HowDlg = new THowDlg;
    // What the add-fact dialog added, the facts tab shows.
    QObject::connect(AddDlg, &TAddDlg::FactAdded, Form1,
                     [](const QString& name, const QString& value) {
                         Guard([&] { Form1->FactAdded(name, value); });
                     });
    // The check window follows the tables, and shows its findings' rules and objects there.
    OnEvent(Form1, &TForm1::BaseChanged, CheckWin, &TCheckWin::BaseChanged);
    QObject::connect(CheckWin, &TCheckWin::RuleChosen, Form1,
                     [](int r) { Guard([&] { Form1->ShowRule(r); }); });
    QObject::connect(CheckWin, &TCheckWin::RuleOpened, Form1,
                     [](int r) { Guard([&] { Form1->OpenRule(r); }); });
    QObject::connect(CheckWin, &TCheckWin::ObjectChosen, Form1,
                     [](const QString& name, bool question) {
                         Guard([&] { Form1->ShowObject(name, question); });
                     });
    // The picture window, a tool window too, shows its rules there as the check window does.
    GraphWin = new TGraphWin(Form1);
    QObject::connect(GraphWin, &TGraphWin::RuleChosen, Form1,
                     [](int r) { Guard([&] { Form1->ShowRule(r); }); });
    QObject::connect(GraphWin, &TGraphWin::RuleOpened, Form1,
                     [](int r) { Guard([&] { Form1->OpenRule(r); }); });
    Work->SetAsker(&AskValue);
}

void DestroyWindows() {
    if (!Form1) return; // destroyed already: a second call (a test's clean-up) changes nothing
    Work->SetAsker(nullptr);
    delete GraphWin;
    GraphWin = nullptr;
    delete HowDlg;
    delete NeedsDlg;
    delete CheckWin;
    delete RulEdDlg;
    delete AboutBox;
    delete ConsDlg;
    delete Itog;
    delete SelDlg;
    delete AddDlg;
    delete Form1; // with the load notice in it
    LoadNotice = nullptr;
    HowDlg = nullptr;
    NeedsDlg = nullptr;
    CheckWin = nullptr;
    RulEdDlg = nullptr;
    AboutBox = nullptr;
    ConsDlg = nullptr;
    Itog = nullptr;
    SelDlg = nullptr;
    AddDlg = nullptr;
    Form1 = nullptr;
    DestroyLists();
    delete Work;
    Work = nullptr;
}

} // namespace ui
