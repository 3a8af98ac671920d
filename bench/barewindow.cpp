// The yardstick for start-up: a bare Qt Widgets window of the splash's size, place and grey,
// shown as soon as the toolkit is up. tessala_startwatch times it as it times the program.
#include <QApplication>
#include <QPalette>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window.setGeometry(211, 170, 400, 300);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    window.setPalette(pal);
    window.setAutoFillBackground(true);
    window.show();
    return QApplication::exec();
}
