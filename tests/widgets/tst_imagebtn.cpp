/*
 * Tests TKVImageBtn by driving a real button with synthetic enter, leave and mouse events, then
 * checking which picture it shows, its state, its click counter and the signals it emits. Each
 * picture is filled with one colour from kColors, so shown() can map the displayed pixmap back to
 * a name by reading one pixel. makeButton builds a button from a list of picture names, and run()
 * replays a list of step names against it. Several tests also check the global tooltip palette,
 * which the button changes as its hint colour, so init() resets that palette before every test.
 */
#include "widgets/TKVImageBtn.h"

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <memory>

// QTest calls this overload to print TPicState values in failed QCOMPARE messages and frees the
// result with delete[], hence qstrdup; the names are indexed by the enumerator's integer value, so
// their order must match the enum's order.
char *toString(TPicState state)
{
    static const char *const names[] = {"stDefault", "stEntered", "stClicked1", "stClicked2", "stDown"};
    return qstrdup(names[static_cast<int>(state)]);
}

namespace {

// kInside lies within the 30x30 default pictures; kOutside (x = 40) lies to the right of them.
const QPoint kInside(10, 10);
const QPoint kOutside(40, 10);
// init() installs this as the tooltip base colour before every test, so tests can tell the
// button's hint colour apart from the starting colour.
const QColor kOriginalTipColor(255, 255, 225);
const QColor kHintColor(200, 230, 255);

// Each picture is one plain colour, so what the button shows can be told by any pixel.
const QList<QPair<QString, QColor>> kColors = {
    {QStringLiteral("normal"), QColor(128, 128, 128)}, {QStringLiteral("hover"), QColor(0, 255, 0)},
    {QStringLiteral("down"), QColor(0, 0, 255)},       {QStringLiteral("clicked1"), QColor(255, 0, 0)},
    {QStringLiteral("clicked2"), QColor(255, 255, 0)}, {QStringLiteral("new"), QColor(255, 0, 255)},
};

// A name not found in kColors leaves the pixmap unfilled.
QPixmap picture(const QString &name, QSize size = QSize(30, 30))
{
    QPixmap result(size);
    for (const auto &[key, color] : kColors) {
        if (key == name)
            result.fill(color);
    }
    return result;
}

// Reads pixel (0, 0) of the displayed pixmap and returns the first kColors name with that colour;
// "none" means no pixmap is displayed, and "unknown" means the colour matches no entry.
QString shown(const TKVImageBtn &button)
{
    if (button.displayed().isNull())
        return QStringLiteral("none");
    const QColor color = button.displayed().toImage().pixelColor(0, 0);
    for (const auto &[key, value] : kColors) {
        if (value == color)
            return key;
    }
    return QStringLiteral("unknown");
}

// A button holding the named pictures; the rest stay empty.
std::unique_ptr<TKVImageBtn> makeButton(const QStringList &pictures)
{
    // The default picture goes through setPicture on the button, while the others go through the
    // TKVPictures object returned by Pictures().
    auto button = std::make_unique<TKVImageBtn>();
    if (pictures.contains(QStringLiteral("normal")))
        button->setPicture(picture(QStringLiteral("normal")));
    if (pictures.contains(QStringLiteral("hover")))
        button->Pictures()->setPicEnter(picture(QStringLiteral("hover")));
    if (pictures.contains(QStringLiteral("down")))
        button->Pictures()->setPicDown(picture(QStringLiteral("down")));
    if (pictures.contains(QStringLiteral("clicked1")))
        button->Pictures()->setPicClicked1(picture(QStringLiteral("clicked1")));
    if (pictures.contains(QStringLiteral("clicked2")))
        button->Pictures()->setPicClicked2(picture(QStringLiteral("clicked2")));
    return button;
}

// sendEvent delivers the event synchronously, so the button has already reacted when this returns;
// the local and window positions are both kInside.
void enter(TKVImageBtn &button)
{
    QEnterEvent event(kInside, kInside, button.mapToGlobal(QPointF(kInside)));
    QApplication::sendEvent(&button, &event);
}

void leave(TKVImageBtn &button)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&button, &event);
}

// A misspelled step aborts the run through qFatal rather than being silently skipped; "reset"
// drives the button through setState instead of through events.
void run(TKVImageBtn &button, const QStringList &steps)
{
    for (const QString &step : steps) {
        if (step == QLatin1String("enter"))
            enter(button);
        else if (step == QLatin1String("leave"))
            leave(button);
        else if (step == QLatin1String("press"))
            QTest::mousePress(&button, Qt::LeftButton, {}, kInside);
        else if (step == QLatin1String("release"))
            QTest::mouseRelease(&button, Qt::LeftButton, {}, kInside);
        else if (step == QLatin1String("releaseOutside"))
            QTest::mouseRelease(&button, Qt::LeftButton, {}, kOutside);
        else if (step == QLatin1String("rightPress"))
            QTest::mousePress(&button, Qt::RightButton, {}, kInside);
        else if (step == QLatin1String("rightRelease"))
            QTest::mouseRelease(&button, Qt::RightButton, {}, kInside);
        else if (step == QLatin1String("reset"))
            button.setState(TPicState::stDefault);
        else
            qFatal("unknown step %s", qPrintable(step));
    }
}

// QToolTip's palette is shared by the whole process, so a change made by one button stays visible
// to later tests unless it is reset.
QColor toolTipBase()
{
    return QToolTip::palette().color(QPalette::ToolTipBase);
}

void setToolTipBase(const QColor &color)
{
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, color);
    QToolTip::setPalette(palette);
}

} // namespace

class TestImageBtn : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void mouse_data();
    void mouse();
    void releaseAtEdge_data();
    void releaseAtEdge();
    void setState_data();
    void setState();
    void replacedPictureShowsAtOnce_data();
    void replacedPictureShowsAtOnce();
    void sizeFollowsDisplayedPicture();
    void paintsDisplayedPicture();
    void hintColor_data();
    void hintColor();
    void hintColorDefaultsToToolTipColor();
    void deletedWhileOverRestoresToolTipColor();
};

// Undoes any tooltip colour left by an earlier test, because QTest calls init before each test
// function.
void TestImageBtn::init()
{
    setToolTipBase(kOriginalTipColor);
}

void TestImageBtn::mouse_data()
{
    // Each row gives the pictures loaded, the steps replayed, and then the expected picture name,
    // state, clickCount() value and number of clicked signals.
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<TPicState>("state");
    QTest::addColumn<int>("clickCount");
    QTest::addColumn<int>("clicks");

    const QStringList plain{"normal", "hover", "down"};
    const QStringList withClicked{"normal", "hover", "down", "clicked1"};

    QTest::newRow("nothing yet") << plain << QStringList{} << "normal" << TPicState::stDefault << 0 << 0;
    QTest::newRow("hover") << plain << QStringList{"enter"} << "hover" << TPicState::stEntered << 0 << 0;
    QTest::newRow("press") << plain << QStringList{"enter", "press"} << "down" << TPicState::stDown << 0 << 0;
    // A left press and release at kInside emits clicked once and goes back to the hover state.
    QTest::newRow("release inside clicks and hovers again")
        << plain << QStringList{"enter", "press", "release"} << "hover" << TPicState::stEntered << 0 << 1;
    QTest::newRow("release outside") << plain << QStringList{"enter", "press", "releaseOutside"} << "normal"
                                     << TPicState::stDefault << 0 << 0;
    QTest::newRow("leave") << plain << QStringList{"enter", "leave"} << "normal" << TPicState::stDefault << 0
                           << 0;
    QTest::newRow("click then leave") << plain << QStringList{"enter", "press", "release", "leave"}
                                      << "normal" << TPicState::stDefault << 0 << 1;
    QTest::newRow("two clicks") << plain << QStringList{"enter", "press", "release", "press", "release"}
                                << "hover" << TPicState::stEntered << 0 << 2;
    QTest::newRow("leave while held, release outside")
        << plain << QStringList{"enter", "press", "leave", "releaseOutside"} << "normal"
        << TPicState::stDefault << 0 << 0;
    // Rows with the right button expect no click, even when the other half of the press–release
    // pair is done with the left button.
    QTest::newRow("right button does not click")
        << plain << QStringList{"enter", "rightPress", "rightRelease"} << "hover" << TPicState::stEntered << 0
        << 0;
    QTest::newRow("left press, right release does not click")
        << plain << QStringList{"enter", "press", "rightRelease"} << "hover" << TPicState::stEntered << 0
        << 0;
    QTest::newRow("right press, left release does not click")
        << plain << QStringList{"enter", "rightPress", "release"} << "hover" << TPicState::stEntered << 0
        << 0;

    // Rows without a default picture expect the button to stay in its last state instead of
    // falling back to stDefault.
    QTest::newRow("no default picture: leave keeps hover")
        << QStringList{"hover", "down"} << QStringList{"enter", "leave"} << "hover" << TPicState::stEntered
        << 0 << 0;
    QTest::newRow("no default picture: release outside keeps down")
        << QStringList{"hover", "down"} << QStringList{"enter", "press", "releaseOutside"} << "down"
        << TPicState::stDown << 0 << 0;
    QTest::newRow("no default picture: click")
        << QStringList{"hover", "down"} << QStringList{"enter", "press", "release"} << "hover"
        << TPicState::stEntered << 0 << 1;
    // Without a hover picture, the release that ends a click is expected to leave the button in
    // stDefault.
    QTest::newRow("no hover picture")
        << QStringList{"normal", "down"} << QStringList{"enter", "press", "release"} << "normal"
        << TPicState::stDefault << 0 << 1;
    // Without a picture the button has no size, so no point lies on it.
    QTest::newRow("no pictures at all") << QStringList{} << QStringList{"enter", "press", "release", "leave"}
                                        << "none" << TPicState::stDefault << 0 << 0;

    // With a first clicked picture, hovering before any click still ends on the default picture
    // once the mouse leaves.
    QTest::newRow("clicked picture: hover before any click")
        << withClicked << QStringList{"enter", "leave"} << "normal" << TPicState::stDefault << 0 << 0;
    // Once a click reaches stClicked1, clickCount becomes 1; leaving, pressing again or releasing
    // outside do not undo this. Only the reset step, which calls setState(stDefault), brings
    // clickCount back to 0.
    QTest::newRow("clicked picture: click") << withClicked << QStringList{"enter", "press", "release"}
                                            << "clicked1" << TPicState::stClicked1 << 1 << 1;
    QTest::newRow("clicked picture: click and leave")
        << withClicked << QStringList{"enter", "press", "release", "leave"} << "clicked1"
        << TPicState::stClicked1 << 1 << 1;
    QTest::newRow("clicked picture: press again, release outside")
        << withClicked << QStringList{"enter", "press", "release", "press", "releaseOutside"} << "clicked1"
        << TPicState::stClicked1 << 1 << 1;
    QTest::newRow("clicked picture: press again, leave")
        << withClicked << QStringList{"enter", "press", "release", "press", "leave"} << "clicked1"
        << TPicState::stClicked1 << 1 << 1;
    QTest::newRow("clicked picture: reset to default")
        << withClicked << QStringList{"enter", "press", "release", "leave", "reset"} << "normal"
        << TPicState::stDefault << 0 << 1;
    QTest::newRow("clicked picture: hover again after reset")
        << withClicked << QStringList{"enter", "press", "release", "leave", "reset", "enter"} << "hover"
        << TPicState::stEntered << 0 << 1;
}

void TestImageBtn::mouse()
{
    QFETCH(QStringList, pictures);
    QFETCH(QStringList, steps);
    QFETCH(QString, picture);
    QFETCH(TPicState, state);
    QFETCH(int, clickCount);
    QFETCH(int, clicks);

    auto button = makeButton(pictures);
    // The spy is attached before run(), so every clicked emission caused by the steps is counted.
    QSignalSpy clicked(button.get(), &TKVImageBtn::clicked);
    run(*button, steps);

    QCOMPARE(shown(*button), picture);
    QCOMPARE(button->State(), state);
    QCOMPARE(button->clickCount(), clickCount);
    QCOMPARE(clicked.count(), clicks);
}

void TestImageBtn::releaseAtEdge_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("clicks");
    QTest::addColumn<QString>("picture");

    // The first row and column belong to the button but are not "over" it.
    QTest::newRow("left edge") << QPoint(0, 15) << true << "normal";
    QTest::newRow("top edge") << QPoint(15, 0) << true << "normal";
    QTest::newRow("one pixel in") << QPoint(1, 1) << true << "hover";
    QTest::newRow("last pixel") << QPoint(29, 29) << true << "hover";
    QTest::newRow("just right of it") << QPoint(30, 15) << false << "normal";
    QTest::newRow("just below it") << QPoint(15, 30) << false << "normal";
    // A negative coordinate lies outside on the left or top side.
    QTest::newRow("just left of it") << QPoint(-1, 15) << false << "normal";
}

void TestImageBtn::releaseAtEdge()
{
    QFETCH(QPoint, point);
    QFETCH(bool, clicks);
    QFETCH(QString, picture);

    auto button = makeButton({"normal", "hover", "down"});
    QSignalSpy clicked(button.get(), &TKVImageBtn::clicked);
    enter(*button);
    // The press is always at kInside; only the release point changes, so each row tests where a
    // release still counts as a click.
    QTest::mousePress(button.get(), Qt::LeftButton, {}, kInside);
    QTest::mouseRelease(button.get(), Qt::LeftButton, {}, point);

    QCOMPARE(clicked.count(), clicks ? 1 : 0);
    QCOMPARE(shown(*button), picture);
}

void TestImageBtn::setState_data()
{
    QTest::addColumn<QStringList>("pictures");
    // from sets up an earlier state before the spy exists; to is the setState call that the row
    // checks.
    QTest::addColumn<TPicState>("from");
    QTest::addColumn<TPicState>("to");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<TPicState>("state");
    QTest::addColumn<int>("clickCount");

    const QStringList all{"normal", "hover", "down", "clicked1", "clicked2"};
    QTest::newRow("second clicked picture")
        << all << TPicState::stDefault << TPicState::stClicked2 << "clicked2" << TPicState::stClicked2 << 0;
    // Moving to stClicked1 by setState counts a click just as a mouse click does, so clickCount
    // becomes 1.
    QTest::newRow("first clicked picture counts a click")
        << all << TPicState::stDefault << TPicState::stClicked1 << "clicked1" << TPicState::stClicked1 << 1;
    QTest::newRow("default forgets the click")
        << all << TPicState::stClicked1 << TPicState::stDefault << "normal" << TPicState::stDefault << 0;
    // When the target state has no picture, the row expects the earlier state and picture to
    // remain.
    QTest::newRow("no second clicked picture")
        << QStringList{"normal", "hover"} << TPicState::stEntered << TPicState::stClicked2 << "hover"
        << TPicState::stEntered << 0;
    QTest::newRow("no first clicked picture keeps no click")
        << QStringList{"normal"} << TPicState::stDefault << TPicState::stClicked1 << "normal"
        << TPicState::stDefault << 0;
    // Without a default picture, setState(stDefault) is expected to keep stClicked1 together with
    // its click count.
    QTest::newRow("no default picture") << QStringList{"hover", "clicked1"} << TPicState::stClicked1
                                        << TPicState::stDefault << "clicked1" << TPicState::stClicked1 << 1;
}

void TestImageBtn::setState()
{
    QFETCH(QStringList, pictures);
    QFETCH(TPicState, from);
    QFETCH(TPicState, to);
    QFETCH(QString, picture);
    QFETCH(TPicState, state);
    QFETCH(int, clickCount);

    auto button = makeButton(pictures);
    button->setState(from);
    // The spy is created after the first setState, so it counts only the call under test; every
    // row expects exactly one stateChanged, including rows where the state ends unchanged.
    QSignalSpy changed(button.get(), &TKVImageBtn::stateChanged);
    button->setState(to);

    QCOMPARE(changed.count(), 1);
    QCOMPARE(shown(*button), picture);
    QCOMPARE(button->State(), state);
    QCOMPARE(button->clickCount(), clickCount);
}

void TestImageBtn::replacedPictureShowsAtOnce_data()
{
    QTest::addColumn<QStringList>("steps");
    // replaced chooses which setter is called: "hover" and "down" install the "new" picture, and
    // anything else clears the hover picture with an empty pixmap.
    QTest::addColumn<QString>("replaced");
    QTest::addColumn<QString>("picture");

    QTest::newRow("hover picture while over") << QStringList{"enter"} << "hover"
                                              << "new";
    QTest::newRow("pressed picture while held") << QStringList{"enter", "press"} << "down"
                                                << "new";
    // Replacing the pressed picture while only hovering leaves the hover picture on display.
    QTest::newRow("pressed picture while over") << QStringList{"enter"} << "down"
                                                << "hover";
    QTest::newRow("hover picture while away") << QStringList{} << "hover"
                                              << "normal";
    // Clearing the hover picture while over the button is expected to keep the old hover picture
    // showing.
    QTest::newRow("cleared hover picture while over") << QStringList{"enter"} << "clear hover"
                                                      << "hover";
}

void TestImageBtn::replacedPictureShowsAtOnce()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, replaced);
    QFETCH(QString, picture);

    auto button = makeButton({"normal", "hover", "down"});
    run(*button, steps);
    TKVPictures *pictures = button->Pictures();
    // Each setter call is expected to emit changed exactly once, even when it leaves the displayed
    // picture unchanged.
    QSignalSpy changed(pictures, &TKVPictures::changed);
    if (replaced == QLatin1String("hover"))
        pictures->setPicEnter(::picture(QStringLiteral("new")));
    else if (replaced == QLatin1String("down"))
        pictures->setPicDown(::picture(QStringLiteral("new")));
    else
        pictures->setPicEnter(QPixmap());

    QCOMPARE(changed.count(), 1);
    QCOMPARE(shown(*button), picture);
}

void TestImageBtn::sizeFollowsDisplayedPicture()
{
    // With only a hover picture and no default picture, the button starts at size 0x0.
    auto button = makeButton({"hover"});
    QCOMPARE(button->size(), QSize(0, 0));

    button->setPicture(picture(QStringLiteral("normal"), QSize(40, 20)));
    QCOMPARE(button->size(), QSize(40, 20));
    QCOMPARE(button->sizeHint(), QSize(40, 20));
    // Equal minimum and maximum sizes mean the widget is fixed to the picture's size.
    QCOMPARE(button->minimumSize(), button->maximumSize());

    enter(*button);
    // Entering shows the 30x30 hover picture, so the button resizes from 40x20 to 30x30.
    QCOMPARE(button->size(), QSize(30, 30));

    // A new default picture goes on display even while the mouse is over the button.
    button->setPicture(picture(QStringLiteral("normal"), QSize(12, 16)));
    QCOMPARE(shown(*button), QStringLiteral("normal"));
    QCOMPARE(button->State(), TPicState::stEntered);
    QCOMPARE(button->size(), QSize(12, 16));
}

void TestImageBtn::paintsDisplayedPicture()
{
    auto button = makeButton({"normal", "hover"});
    // grab() renders the widget, so this checks the painted pixels rather than displayed();
    // kColors[0] is the grey default picture, kColors[1] the green hover picture, and (15, 15) is
    // the centre of the 30x30 picture.
    QCOMPARE(button->grab().toImage().pixelColor(15, 15), kColors[0].second);
    enter(*button);
    QCOMPARE(button->grab().toImage().pixelColor(15, 15), kColors[1].second);
}

void TestImageBtn::hintColor_data()
{
    QTest::addColumn<QStringList>("steps");
    // hinted says whether the tooltip base should be kHintColor; entered and left are the expected
    // counts of mouseEntered and mouseLeft.
    QTest::addColumn<bool>("hinted");
    QTest::addColumn<bool>("over");
    QTest::addColumn<int>("entered");
    QTest::addColumn<int>("left");

    QTest::newRow("over") << QStringList{"enter"} << true << true << 1 << 0;
    QTest::newRow("left") << QStringList{"enter", "leave"} << false << false << 1 << 1;
    // Every enter or leave event emits its signal, even when it repeats the current over state, as
    // the "entered twice" and "left without entering" rows show.
    QTest::newRow("entered twice") << QStringList{"enter", "enter"} << true << true << 2 << 0;
    QTest::newRow("entered twice, then left")
        << QStringList{"enter", "enter", "leave"} << false << false << 2 << 1;
    QTest::newRow("left without entering") << QStringList{"leave"} << false << false << 0 << 1;
    QTest::newRow("left twice") << QStringList{"enter", "leave", "leave"} << false << false << 1 << 2;
    QTest::newRow("over again") << QStringList{"enter", "leave", "enter"} << true << true << 2 << 1;
}

void TestImageBtn::hintColor()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, hinted);
    QFETCH(bool, over);
    QFETCH(int, entered);
    QFETCH(int, left);

    auto button = makeButton({"normal", "hover"});
    // The hint colour is set before any event, so the first enter can apply it to the tooltip
    // palette.
    button->setHintColor(kHintColor);
    QSignalSpy enteredSpy(button.get(), &TKVImageBtn::mouseEntered);
    QSignalSpy leftSpy(button.get(), &TKVImageBtn::mouseLeft);
    run(*button, steps);

    QCOMPARE(toolTipBase(), hinted ? kHintColor : kOriginalTipColor);
    QCOMPARE(button->isOver(), over);
    QCOMPARE(enteredSpy.count(), entered);
    QCOMPARE(leftSpy.count(), left);
}

void TestImageBtn::hintColorDefaultsToToolTipColor()
{
    TKVImageBtn button;
    // init() has just set the tooltip base to kOriginalTipColor, so a new button is expected to
    // take its hint colour from the tooltip palette.
    QCOMPARE(button.HintColor(), kOriginalTipColor);
}

void TestImageBtn::deletedWhileOverRestoresToolTipColor()
{
    auto button = makeButton({"normal", "hover"});
    button->setHintColor(kHintColor);
    enter(*button);
    // The button is destroyed while the mouse is still over it, with no leave event, so only its
    // destructor can put back the original tooltip colour.
    button.reset();
    QCOMPARE(toolTipBase(), kOriginalTipColor);
}

// QTEST_MAIN creates the QApplication that widgets need; the other two test files use
// QTEST_APPLESS_MAIN, because they create no widgets.
QTEST_MAIN(TestImageBtn)
#include "tst_imagebtn.moc"
