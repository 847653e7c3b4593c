/*
 * Builds one small form from a constant design table and checks the widgets that BuildForm makes
 * of it: their place and parent, colours, fonts, spoken names and how option buttons behave. The
 * table holds one control for each case of interest, such as options inside and outside a frame or
 * buttons with and without system colours, and the tests look them up by name. Each test that
 * needs the form builds its own BuiltForm, so a click or a changed caption in one does not reach
 * the next.
 */
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <array>

#include "ui/fonts.h"
#include "ui/form_builder.h"

namespace pokopen {

namespace {

// Serves as the form's background and as that of lblNote. The tests write the same colour out as
// QColor(0, 64, 0), so a change here has to be made there too.
constexpr Rgb kGreen{0, 64, 0};

// clang-format off
constexpr FormDesign kForm{.name = "frmSample",
                           .caption = "見本",
                           .left = 150,
                           .top = 300,
                           .width = 4500,
                           .height = 3000,
                           .background = kGreen};
// clang-format on

// clang-format off
constexpr std::array<ControlDesign, 10> kControls{{
    {.kind = ControlKind::Label, .name = "lblHead", .caption = "見出し", .left = 150, .top = 150,
     .width = 1500, .height = 375},
    {.kind = ControlKind::Frame, .name = "fraSide", .caption = "枠", .left = 1500, .top = 1500,
     .width = 2700, .height = 1200},
    {.kind = ControlKind::Option, .name = "optFirst", .caption = "甲", .left = 120, .top = 240,
     .width = 2400, .height = 300, .parent = "fraSide"},
    {.kind = ControlKind::Option, .name = "optSecond", .caption = "乙", .left = 120, .top = 607,
     .width = 2400, .height = 300, .parent = "fraSide"},
    {.kind = ControlKind::Option, .name = "optAlone", .caption = "丙", .left = 0, .top = 600,
     .width = 1500, .height = 300},
    {.kind = ControlKind::TextBox, .name = "txtName", .left = 0, .top = 1000, .width = 1500,
     .height = 375, .font = {kGothic, 12}, .accessibleName = "名前"},
    {.kind = ControlKind::Button, .name = "cmdSystem", .caption = "確認", .left = 0, .top = 2400,
     .width = 1200, .height = 495, .systemColours = true},
    {.kind = ControlKind::Button, .name = "cmdDark", .caption = "次", .left = 1500, .top = 2400,
     .width = 1200, .height = 495},
    {.kind = ControlKind::Line, .name = "linBottom", .left = 0, .top = 2950, .width = 4500},
    {.kind = ControlKind::Label, .name = "lblNote", .caption = "注", .left = 3000, .top = 150,
     .width = 1000, .height = 375, .foreground = Rgb{192, 0, 0}, .background = kGreen},
}};
// clang-format on

struct BuiltForm {
  // Shows the form and waits until it is on screen, so that the tests meet laid-out widgets that
  // take mouse events. A constructor cannot report a failed test through QVERIFY, so a form that
  // never appears ends the run.
  BuiltForm() {
    BuildForm(form, kForm, kControls);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) qFatal("the form was never exposed");
  }
  QWidget form;
};

}  // namespace

class TestFormBuilder : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the other slots. The family checks ask for the font really in use, so the
  // fonts must be there before a form is built.
  void initTestCase() { InstallFonts(); }

  // Fifteen twips make a pixel and the result is rounded to the nearest: 22 / 15 is about 1.47 and
  // gives 1, 23 / 15 is about 1.53 and gives 2. As 15 is odd, a whole number of twips never falls
  // exactly on half a pixel.
  void twipsToPixels_data() {
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("just under half a pixel") << 7 << 0;
    QTest::newRow("just over half a pixel") << 8 << 1;
    QTest::newRow("one pixel") << 15 << 1;
    QTest::newRow("rounds down") << 22 << 1;
    QTest::newRow("rounds up") << 23 << 2;
    QTest::newRow("main window width") << 14985 << 999;
  }
  void twipsToPixels() {
    QFETCH(int, twips);
    QFETCH(int, pixels);
    QCOMPARE(TwipsToPixels(twips), pixels);
  }

  void window() {
    BuiltForm built;
    QCOMPARE(built.form.objectName(), QStringLiteral("frmSample"));
    QCOMPARE(built.form.windowTitle(), QStringLiteral("見本"));
    // 4500 by 3000 twips, divided by 15.
    QCOMPARE(built.form.size(), QSize(300, 200));
    // Equal limits mean that the user cannot resize the window.
    QCOMPARE(built.form.minimumSize(), built.form.maximumSize());
    QCOMPARE(built.form.palette().color(QPalette::Window), QColor(0, 64, 0));
    QCOMPARE(QFontInfo(built.form.font()).family(), QStringLiteral("IPAPGothic"));
    // The form's design names no font, so this is the default size.
    QCOMPARE(built.form.font().pointSizeF(), 14.25);
  }

  void geometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("label") << "lblHead"
                           << "frmSample" << QRect(10, 10, 100, 25);
    QTest::newRow("frame") << "fraSide"
                           << "frmSample" << QRect(100, 100, 180, 80);
    // An option's position counts from its frame: 120 and 240 twips give 8 and 16 pixels inside
    // fraSide, not inside the window.
    QTest::newRow("option in a frame, relative to it") << "optFirst"
                                                       << "fraSide" << QRect(8, 16, 160, 20);
    // A top of 607 twips is about 40.47 pixels and is rounded to 40.
    QTest::newRow("rounded top") << "optSecond"
                                 << "fraSide" << QRect(8, 40, 160, 20);
    // The top of 2950 twips is about 196.67 pixels and is rounded to 197. The design gives the
    // line no height, so it gets one pixel.
    QTest::newRow("line, one pixel high") << "linBottom"
                                          << "frmSample" << QRect(0, 197, 300, 1);
  }
  void geometry() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    BuiltForm built;
    auto* control = built.form.findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
  }

  void optionReactsAnywhereOnIt() {
    BuiltForm built;
    auto& option = Child<QRadioButton>(built.form, "optFirst");
    // The click lands at x 158 of 160, far right of the short caption. A plain QRadioButton reacts
    // only on its circle and text and would ignore it.
    QTest::mouseClick(&option, Qt::LeftButton, {}, QPoint(option.width() - 2, option.height() / 2));
    QVERIFY(option.isChecked());
  }

  void optionsExcludeOnlyWithinTheirParent() {
    BuiltForm built;
    auto& first = Child<QRadioButton>(built.form, "optFirst");
    auto& second = Child<QRadioButton>(built.form, "optSecond");
    auto& alone = Child<QRadioButton>(built.form, "optAlone");
    // optAlone sits directly on the form and is chosen first. The two clicks inside the frame must
    // exclude each other but leave it checked.
    QTest::mouseClick(&alone, Qt::LeftButton);
    QTest::mouseClick(&first, Qt::LeftButton);
    QTest::mouseClick(&second, Qt::LeftButton);
    QVERIFY(!first.isChecked());
    QVERIFY(second.isChecked());
    QVERIFY(alone.isChecked());
  }

  // A screen reader reads captioned controls by their caption; controls
  // without one get the table's name.
  void accessibleNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("label") << "lblHead"
                           << "見出し";
    QTest::newRow("option") << "optFirst"
                            << "甲";
    QTest::newRow("button") << "cmdSystem"
                            << "確認";
    // The text box has no caption, so its name comes from the accessibleName in the design.
    QTest::newRow("text box") << "txtName"
                              << "名前";
  }
  void accessibleNames() {
    QFETCH(QString, name);
    QFETCH(QString, spoken);
    BuiltForm built;
    QAccessibleInterface* reader =
        QAccessible::queryAccessibleInterface(built.form.findChild<QWidget*>(name));
    QVERIFY(reader != nullptr);
    QCOMPARE(reader->text(QAccessible::Name), spoken);
  }

  void accessibleNameFollowsTheLiveCaption() {
    BuiltForm built;
    auto& label = Child<QLabel>(built.form, "lblHead");
    // Had the builder stored the caption as a fixed accessible name, the reader would go on
    // speaking the old text after this change.
    label.setText(QStringLiteral("新しい見出し"));
    QCOMPARE(QAccessible::queryAccessibleInterface(&label)->text(QAccessible::Name),
             QStringLiteral("新しい見出し"));
  }

  void colours_data() {
    QTest::addColumn<QString>("name");
    // The colour role travels through the table as an int and is cast back in the test.
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");
    // lblHead, optFirst and fraSide give no foreground of their own, so the window's white has to
    // reach them, even the option through its frame.
    QTest::newRow("label text: the window's")
        << "lblHead" << int(QPalette::WindowText) << QColor(255, 255, 255);
    QTest::newRow("option text: the window's")
        << "optFirst" << int(QPalette::WindowText) << QColor(255, 255, 255);
    QTest::newRow("frame caption: the window's")
        << "fraSide" << int(QPalette::WindowText) << QColor(255, 255, 255);
    QTest::newRow("label text: its own") << "lblNote" << int(QPalette::WindowText) << QColor(192, 0, 0);
    QTest::newRow("label background: its own") << "lblNote" << int(QPalette::Window) << QColor(0, 64, 0);
    // A button without systemColours takes the form's background for its face and the window's
    // text colour for its caption.
    QTest::newRow("dark button") << "cmdDark" << int(QPalette::Button) << QColor(0, 64, 0);
    QTest::newRow("dark button text") << "cmdDark" << int(QPalette::ButtonText) << QColor(255, 255, 255);
    // A line is a widget filled with its background, so its colour is found under the Window role.
    QTest::newRow("line") << "linBottom" << int(QPalette::Window) << QColor(255, 255, 255);
  }
  void colours() {
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QColor, colour);
    BuiltForm built;
    auto* control = built.form.findChild<QWidget*>(name);
    QCOMPARE(control->palette().color(static_cast<QPalette::ColorRole>(role)), colour);
  }

  // Buttons of system colours and text boxes keep the platform's look; the
  // window's white text must not reach them.
  void platformColoursStay_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::newRow("system button face") << "cmdSystem" << int(QPalette::Button);
    QTest::newRow("system button text") << "cmdSystem" << int(QPalette::ButtonText);
    QTest::newRow("text box face") << "txtName" << int(QPalette::Base);
    QTest::newRow("text box text") << "txtName" << int(QPalette::Text);
    QTest::newRow("text box, window text") << "txtName" << int(QPalette::WindowText);
    QTest::newRow("system button, window text") << "cmdSystem" << int(QPalette::WindowText);
  }
  void platformColoursStay() {
    QFETCH(QString, name);
    QFETCH(int, role);
    BuiltForm built;
    auto* control = built.form.findChild<QWidget*>(name);
    const auto colourRole = static_cast<QPalette::ColorRole>(role);
    // The palette of the widget's class is what the control would have with no parent. Even
    // WindowText has to agree with it, although the window sets that role to white for its other
    // children.
    QCOMPARE(control->palette().color(colourRole), QApplication::palette(control).color(colourRole));
  }

  void paintedColours() {
    BuiltForm built;
    // A palette only says which colours are meant; a widget that does not fill its background
    // would still pass the palette tests. The picture shows what is really painted.
    const QImage picture = built.form.grab().toImage();
    // The point lies above the topmost controls, which begin at y 10, so only the window itself is
    // painted there.
    QCOMPARE(picture.pixelColor(150, 5), QColor(0, 64, 0));         // the window
    QCOMPARE(picture.pixelColor(150, 197), QColor(255, 255, 255));  // the line
  }

  void controlFont() {
    BuiltForm built;
    const QFont font = Child<QLineEdit>(built.form, "txtName").font();
    // txtName names its own font in the design, while lblHead names none and keeps the form's
    // proportional one.
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("IPAGothic"));
    QCOMPARE(font.pointSizeF(), 12.0);
    QCOMPARE(QFontInfo(Child<QLabel>(built.form, "lblHead").font()).family(), QStringLiteral("IPAPGothic"));
  }
};

}  // namespace pokopen

QTEST_MAIN(pokopen::TestFormBuilder)
#include "test_form_builder.moc"
