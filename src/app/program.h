#pragma once

#include "about/about_box.h"
#include "app/tform1.h"
#include "toolkit/dialogs.h"

#include <QTranslator>

#include <memory>

// What the program sets up before its event loop: the Russian locale with Qt's own Russian
// texts, the fonts it asks for by name, the main window (whose creation runs the start-up) and
// the hidden about box.
namespace lunoris {

class Program {
public:
    Program();
    TForm1& mainWindow() { return *form1_; }

private:
    QTranslator qtTranslations_;
    QtDialogs dialogs_;
    std::unique_ptr<TForm1> form1_;
    TForm2* form2_ = nullptr;  // owned by the main window, its parent
};

}  // namespace lunoris
