#include "app/program.h"
#include "app/warm_up.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    const lunoris::WarmUp warmUp;
    QApplication app(argc, argv);
    lunoris::Program program;
    program.mainWindow().show();
    return app.exec();
}
