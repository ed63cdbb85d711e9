#include "app/program.h"
#include "app/warm_up.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    lunoris::WarmUp warmUp;
    QApplication app(argc, argv);
    lunoris::Program program(warmUp);
    program.mainWindow().show();
    return app.exec();
}
