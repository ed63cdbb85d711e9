#include "app/program.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    lunoris::Program program;
    program.mainWindow().show();
    return app.exec();
}
