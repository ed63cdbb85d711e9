#include "about/about_box.h"
#include "app/tform1.h"
#include "toolkit/dialogs.h"
#include "toolkit/look.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lunoris"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.lunoris.Lunoris"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);
    lunoris::installFontSubstitutes();

    lunoris::QtDialogs dialogs;
    lunoris::TForm1 form1(dialogs);
    lunoris::TForm2 form2(&form1);
    form1.setAboutBox(&form2);
    form1.show();
    return app.exec();
}
