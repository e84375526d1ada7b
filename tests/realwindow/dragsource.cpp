// A small window that starts dragging the files named on its command line when it is pressed,
// as a file manager would. Used to drop real files on the program under Xvfb.
// Usage: dragsource X Y FILE...
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {
class DragSource : public QWidget {
public:
    explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls)) {
        setWindowTitle("dragsource");
        setStyleSheet("background: #808080");
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(urls_);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::fprintf(stderr, "drag ended with action %d\n", static_cast<int>(action));
        // The target asks for the files after the drop: keep serving them for a while.
        QTimer::singleShot(15000, qApp, &QApplication::quit);
    }

private:
    QList<QUrl> urls_;
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4) return 2;
    QList<QUrl> urls;
    for (int i = 3; i < argc; ++i) urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
    DragSource source(urls);
    source.setGeometry(QString(argv[1]).toInt(), QString(argv[2]).toInt(), 100, 100);
    source.show();
    return app.exec();
}
