// arvel-svgtopng OUTDIR SIZES SVG...: draws each SVG picture as PNGs of the given sizes
// (comma separated), OUTDIR/NAME_SIZE.png. Run at build time on the Linux host, which
// has Qt Svg, so that the programs of every platform carry the same pictures as PNG.
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: arvel-svgtopng OUTDIR SIZES SVG...\n");
        return 2;
    }
    const QString out = args[0];
    for (const QString& svgPath : args.mid(2)) {
        QSvgRenderer svg(svgPath);
        if (!svg.isValid()) {
            std::fprintf(stderr, "arvel-svgtopng: cannot read %s\n", qPrintable(svgPath));
            return 1;
        }
        for (const QString& size : args[1].split(',')) {
            const int n = size.toInt();
            QImage img(n, n, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            svg.render(&p);
            p.end();
            const QString name = out + "/" + QFileInfo(svgPath).completeBaseName() + "_" + size + ".png";
            if (!img.save(name, "PNG")) {
                std::fprintf(stderr, "arvel-svgtopng: cannot write %s\n", qPrintable(name));
                return 1;
            }
        }
    }
    return 0;
}
