// libFuzzer harness for the picture load. Whatever bytes the bitmap file holds, ReadBitmapFile
// either throws BitmapFileError with one of its three messages or returns an image that is null or
// safe to draw: every index within its colour table and, drawn onto a white RGB32 image as
// PictureBox::LoadFromFile draws it, every pixel as the picture holds it. The loader promises
// plain RGB32, so a picture of any other format is reported too, once it has been drawn.
//
// Built with clang's -fsanitize=fuzzer,address,undefined, with the loader's two sources and Qt Gui;
// its seeds, small files of every pixel layout, are in fuzz/corpus/picture_load. Every input is
// written to a file and read back by name, as the window reads its picture; the file lives in
// memory (/dev/shm) where the system has it, and only while its input runs.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mirl/platform/bitmap_file.hpp"

namespace {

QString* g_path = nullptr;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "picture load property broken: %s\n", what);
    std::abort();
}

bool KnownMessage(const std::string& message) {
    return message == "Stream read error" || message == "Bitmap image is not valid" ||
           message == "Cannot open file " + g_path->toStdString();
}

/// Every index of an indexed picture within its colour table, so that drawing reads the table.
void CheckIndices(const QImage& picture) {
    if (picture.depth() == 1) {
        if (picture.colorCount() < 2) Broken("a 1-bit picture with a colour table short of 2");
        return;
    }
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* line = picture.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x)
            if (line[x] >= picture.colorCount()) Broken("an index beyond the colour table");
    }
}

void CheckDrawable(const QImage& picture) {
    if (picture.width() > mirl::kMaxBitmapSide || picture.height() > mirl::kMaxBitmapSide)
        Broken("the picture is larger than the side limit");
    if (picture.format() == QImage::Format_Indexed8 || picture.format() == QImage::Format_Mono ||
        picture.format() == QImage::Format_MonoLSB)
        CheckIndices(picture);
    QImage canvas(picture.size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.drawImage(0, 0, picture);
    }
    if (picture.format() != QImage::Format_RGB32) Broken("the picture is not plain RGB32");
    for (int y = 0; y < picture.height(); ++y) {
        const auto* drawn = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        const auto* held = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (drawn[x] != (held[x] | 0xff000000u))
                Broken("a pixel drawn differs from the picture");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    static QString path =
        base + QStringLiteral("/picture_load_fuzz-%1.bmp").arg(QCoreApplication::applicationPid());
    g_path = &path;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        QFile file(*g_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) Broken("cannot write input");
        const auto length = static_cast<qint64>(size);
        if (file.write(reinterpret_cast<const char*>(data), length) != length)
            Broken("cannot write input");
    }
    QImage picture;
    try {
        picture = mirl::ReadBitmapFile(*g_path);
    } catch (const mirl::BitmapFileError& error) {
        QFile::remove(*g_path);
        if (!KnownMessage(error.what())) Broken(error.what());
        return 0;
    }
    QFile::remove(*g_path);
    if (!picture.isNull()) CheckDrawable(picture);
    return 0;
}
