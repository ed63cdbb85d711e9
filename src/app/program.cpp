#include "app/program.h"

#include "toolkit/look.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace lunoris {

Program::Program(StartupTuning& tuning) {
    QApplication::setApplicationName(QStringLiteral("lunoris"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.lunoris.Lunoris"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    if (qtTranslations_.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations_);
    installFontSubstitutes();
    // Without a desktop the default font is the generic "Sans Serif", which Qt draws only after
    // sorting every installed font as a fallback for it; the face fontconfig names for it is the
    // same text sooner.
    if (QFont font = QApplication::font(); font.family() == QLatin1String("Sans Serif")) {
        if (const QString family = tuning.sansSerifFamily(); !family.isEmpty()) {
            font.setFamilies({family});
            QApplication::setFont(font);
        }
    }

    form1_ = std::make_unique<TForm1>(dialogs_);
    form2_ = new TForm2(form1_.get());
    form1_->setAboutBox(form2_);
}

}  // namespace lunoris
