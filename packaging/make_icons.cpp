// Scales the program's icon to the sizes of the hicolor icon theme:
//   make_icons <icon.png> <theme folder> <size>...
// writes <theme folder>/<size>x<size>/apps/lunoris.png for every size.

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <icon.png> <theme folder> <size>...\n", argv[0]);
        return 2;
    }
    QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        std::fprintf(stderr, "%s: cannot read the picture\n", argv[1]);
        return 1;
    }
    // Premultiplied alpha keeps the transparent edge from darkening when it is averaged.
    source = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QDir theme(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size <= 0) {
            std::fprintf(stderr, "%s: not a size\n", argv[i]);
            return 2;
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString file = theme.filePath(folder + QStringLiteral("/lunoris.png"));
        const QImage icon =
            source.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32);
        if (!theme.mkpath(folder) || !icon.save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write the icon\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
