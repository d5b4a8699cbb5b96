#include "offscreenscreen.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryFile>

namespace arvel {

void useOffscreenScreen(QSize size, bool frames)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform != "offscreen" && !platform.startsWith("offscreen:"))
        return;
    // The platform reads the file when the application starts; it stays until the program ends.
    // Its name goes into the platform's argument list, which ':' separates: a Windows name
    // ("C:/…") is given relative to the working folder, or the file is made there.
    const auto nameWithoutColon = [](const QString& path) {
        const QString relative = QDir::current().relativeFilePath(path);
        return relative.contains(':') ? QString() : relative;
    };
    static QTemporaryFile file(nameWithoutColon(QDir::tempPath()).isNull() ? QString("arvel-offscreen-XXXXXX.json")
                                                                           : QDir::tempPath() + "/arvel-offscreen-XXXXXX.json");
    if (!file.isOpen() && !file.open())
        return;
    const QByteArray json = QString(R"({"windowFrameMargins": %1, "screens": [{"name": "offscreen", "x": 0, "y": 0,
        "width": %2, "height": %3, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                                .arg(frames ? "true" : "false")
                                .arg(size.width())
                                .arg(size.height())
                                .toUtf8();
    if (!file.resize(0) || !file.seek(0) || file.write(json) != json.size() || !file.flush())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(nameWithoutColon(file.fileName())));
}

} // namespace arvel
