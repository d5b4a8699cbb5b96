// The main of the window benchmarks: a QApplication (offscreen unless told otherwise)
// around Google Benchmark's run.
#include "ui/windows/offscreenscreen.h"

#include <QApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The measured windows are as large as on a desktop.
    arvel::useOffscreenScreen(QSize(1920, 1200));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
