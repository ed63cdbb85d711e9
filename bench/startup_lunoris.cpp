// ЛУНОРИС started as its main() starts it, in the current directory, up to the first paint.

#include "startup_probe.h"

#include "app/program.h"
#include "app/warm_up.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    const std::int64_t mainNs = bench::monotonicNs();

    lunoris::WarmUp warmUp;
    QApplication app(argc, argv);
    lunoris::Program program(warmUp);

    bench::StartupProbe probe("lunoris", mainNs);
    probe.watch(&program.mainWindow());
    program.mainWindow().show();
    return app.exec();
}
