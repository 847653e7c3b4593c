#include <QTest>

#include "support/ui_fixture.h"
#include "ui/main_window.h"

namespace pokopen {

class TestMainWindow : public QObject {
  Q_OBJECT

 private slots:
  void opens() {
    UiFixture fixture;
    fixture.WriteTitles({UiFixture::NumberedTitle("seven", 7)});
    auto window = fixture.OpenMainWindow();
    QCOMPARE(window->controls().Caption("TotalSu"), std::string("7"));
    SaveScreenshot(*window, "main_window");
  }
};

}  // namespace pokopen

QTEST_MAIN(pokopen::TestMainWindow)
#include "test_main_window.moc"
