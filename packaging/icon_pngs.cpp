// Writes the program's icon as the PNG files of a freedesktop icon theme:
// OUTPUT_DIR/NxN/apps/NAME.png for every size given. Each size is taken
// from the icon file's own picture of that size when it has one; larger
// sizes are scaled smoothly from its largest picture.
// Usage: icon_pngs ICON_FILE OUTPUT_DIR NAME SIZE...

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <map>

namespace {

// Every picture of the icon file by its width.
std::map<int, QImage> ReadPictures(const QString& iconFile) {
  QImageReader reader(iconFile);
  std::map<int, QImage> pictures;
  for (int index = 0; index < reader.imageCount(); ++index) {
    if (!reader.jumpToImage(index)) break;
    const QImage picture = reader.read();
    if (!picture.isNull()) pictures[picture.width()] = picture;
  }
  return pictures;
}

QImage PictureOfSize(const std::map<int, QImage>& pictures, int size) {
  if (auto exact = pictures.find(size); exact != pictures.end()) return exact->second;
  // The nearest larger picture scales down best; otherwise the largest one.
  auto larger = pictures.upper_bound(size);
  const QImage& source = larger != pictures.end() ? larger->second : pictures.rbegin()->second;
  return source.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);  // loads the ico image plugin
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() < 5) {
    std::fprintf(stderr, "usage: icon_pngs ICON_FILE OUTPUT_DIR NAME SIZE...\n");
    return 2;
  }
  const std::map<int, QImage> pictures = ReadPictures(arguments[1]);
  if (pictures.empty()) {
    std::fprintf(stderr, "icon_pngs: no picture in %s\n", qPrintable(arguments[1]));
    return 1;
  }
  const QDir output(arguments[2]);
  for (const QString& sizeText : arguments.mid(4)) {
    bool isNumber = false;
    const int size = sizeText.toInt(&isNumber);
    if (!isNumber || size <= 0) {
      std::fprintf(stderr, "icon_pngs: not a size: %s\n", qPrintable(sizeText));
      return 2;
    }
    const QString folder = QStringLiteral("%1x%1/apps").arg(size);
    const QString file = output.filePath(folder + "/" + arguments[3] + ".png");
    if (!output.mkpath(folder) || !PictureOfSize(pictures, size).save(file, "PNG")) {
      std::fprintf(stderr, "icon_pngs: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
