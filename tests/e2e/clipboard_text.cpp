// Prints the text held in the X clipboard, for the end-to-end test, which reads what the window
// program copied there (a spin edit's text, a message box's text). Exits with 1 when the clipboard
// holds no text.

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) {
        return 1;
    }
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    return 0;
}
