#include "devicechoice.h"
#include "updaterdlg.h"

#include <QApplication>

#include <iostream>

int main(int argc, char** argv)
{
    const arvel::flash::RunOptions options = arvel::flash::parseRunOptions(argc, argv);
    if (!options.error.empty()) {
        std::cerr << "Arvel2update: " << options.error << "\n" << arvel::flash::usageText();
        return 2;
    }
    if (options.help) {
        std::cout << arvel::flash::usageText();
        return 0;
    }
    if (!options.file.empty())
        return arvel::flash::runNonInteractive(options, std::cout, std::cin);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Arvel2update"));
    useQtPolish();
    UpdaterDlg dialog(options.choice);
    dialog.exec();
    return 0;
}
