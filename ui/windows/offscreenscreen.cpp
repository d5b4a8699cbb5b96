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
    static QTemporaryFile file(QDir::tempPath() + "/arvel-offscreen-XXXXXX.json");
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
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file.fileName()));
}

} // namespace arvel
