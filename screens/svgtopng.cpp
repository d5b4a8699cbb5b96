// arvel-svgtopng OUTDIR SIZES SVG...: draws each SVG picture as PNGs of the given sizes
// (comma separated), OUTDIR/NAME_SIZE.png. Run at build time on the Linux host, which
// has Qt Svg, so that the programs of every platform carry the same pictures as PNG.
// arvel-svgtopng --ico FILE.ico SVG: the program icon of the Windows build, the picture at
// 16, 24, 32, 48 and 256 pixels as PNG images in one icon file.
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>

#include <cstdio>

namespace {

QImage draw(QSvgRenderer& svg, int n)
{
    QImage img(n, n, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    svg.render(&p);
    p.end();
    return img;
}

void put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray& b, quint32 v)
{
    put16(b, int(v & 0xFFFF));
    put16(b, int(v >> 16));
}

// An icon file: its directory, then one PNG image per size.
int writeIcon(const QString& out, const QString& svgPath)
{
    QSvgRenderer svg(svgPath);
    if (!svg.isValid())
        return 1;
    const int sizes[] = {16, 24, 32, 48, 256};
    QList<QByteArray> pngs;
    for (int n : sizes) {
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        draw(svg, n).save(&buf, "PNG");
        pngs << png;
    }
    QByteArray ico;
    put16(ico, 0);
    put16(ico, 1);
    put16(ico, int(pngs.size()));
    quint32 offset = 6 + 16 * quint32(pngs.size());
    for (int i = 0; i < pngs.size(); ++i) {
        ico.append(char(sizes[i] >= 256 ? 0 : sizes[i]));
        ico.append(char(sizes[i] >= 256 ? 0 : sizes[i]));
        ico.append(char(0));
        ico.append(char(0));
        put16(ico, 1);
        put16(ico, 32);
        put32(ico, quint32(pngs[i].size()));
        put32(ico, offset);
        offset += quint32(pngs[i].size());
    }
    for (const QByteArray& png : pngs)
        ico += png;
    QFile f(out);
    return f.open(QIODevice::WriteOnly) && f.write(ico) == ico.size() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == "--ico")
        return writeIcon(args[1], args[2]);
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
            const QImage img = draw(svg, size.toInt());
            const QString name = out + "/" + QFileInfo(svgPath).completeBaseName() + "_" + size + ".png";
            if (!img.save(name, "PNG")) {
                std::fprintf(stderr, "arvel-svgtopng: cannot write %s\n", qPrintable(name));
                return 1;
            }
        }
    }
    return 0;
}
