// The floor of the start-up: a bare Qt program with the same locale and translations that shows
// an empty main window with a menu bar, as large as ЛУНОРИС's window.

#include "startup_probe.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTranslator>

int main(int argc, char* argv[]) {
    const std::int64_t mainNs = bench::monotonicNs();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("floor"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Пустое окно"));
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("Файл"));
    file->addAction(QStringLiteral("Выход"), QKeySequence(Qt::Key_Escape), &window,
                    &QMainWindow::close);
    window.menuBar()->addMenu(QStringLiteral("Установки"))->addAction(QStringLiteral("Цвет"));
    window.setCentralWidget(new QWidget(&window));
    window.resize(787, 537 + window.menuBar()->sizeHint().height());

    bench::StartupProbe probe("floor", mainNs);
    probe.watch(&window);
    window.show();
    return app.exec();
}
