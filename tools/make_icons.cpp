// Renders the program's SVG icon into the PNG sizes of the hicolor icon theme, laid out as the
// theme is: <folder>/<size>x<size>/apps/<name>.png.
//
// Usage: make-icons <icon.svg> <folder> <name> <size>...
//
// Qt's SVG renderer draws SVG Tiny 1.2, the profile the icon keeps to; the desktops that read the
// SVG itself draw it the same way. Each PNG is written whole or not at all.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

namespace {

/// The icon at size x size pixels, antialiased, on a transparent ground.
QImage Render(QSvgRenderer& renderer, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool Save(const QImage& image, const QString& path) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: make-icons <icon.svg> <folder> <name> <size>...\n");
        return 2;
    }
    const QString svg = QString::fromLocal8Bit(argv[1]);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "make-icons: %s is no SVG image that Qt can draw\n", argv[1]);
        return 1;
    }
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (*end != '\0' || size < 1 || size > 4096) {
            std::fprintf(stderr, "make-icons: size %s is no whole number from 1 to 4096\n",
                         argv[i]);
            return 2;
        }
        const QString apps = QStringLiteral("%1x%1/apps").arg(size);
        const QString path =
            folder.filePath(apps + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (!folder.mkpath(apps) || !Save(Render(renderer, static_cast<int>(size)), path)) {
            std::fprintf(stderr, "make-icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
