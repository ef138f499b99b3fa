/*
 * Builds a fixed-size, right-to-left about dialog whose widgets are all placed by hand at pixel
 * positions. A sunken panel holds the maker's and product's names over a picture, while labels to
 * its right give the version text and a link line. Activating the link hands its address to the
 * system's URL handler, and the OK button closes the dialog as accepted. version() and
 * webAddress() are static, so they can be read without building the dialog.
 */
#include "app/TfrmAbout.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

const QString kMakerPersian = QStringLiteral("کوارنل");
const QString kMakerLatin = QStringLiteral("Quarnel");

// The dialog's base font; every label that sets no font of its own inherits it.
QFont tahoma8()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    return font;
}

} // namespace

// Also feeds the version line of the text in lbl4.
QString TfrmAbout::version()
{
    return QStringLiteral("2.5.0.175");
}

QString TfrmAbout::webAddress()
{
    // The product's page on the maker's site.
    return QStringLiteral("https://quarnel.example/tolvex/");
}

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("درباره نرم افزار"));
    // With setFixedSize below, the fixed-size hint keeps the window from being resized, and with
    // no min/max hints the title bar offers only the close box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setLayoutDirection(Qt::RightToLeft);
    setFont(tahoma8());
    setFixedSize(539, 423);

    // Positions are fixed pixels, as on the original window: the picture panel at the left,
    // the texts at the right.
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnl1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Base);
    panel->setGeometry(8, 8, 213, 347);

    auto *maker = new QLabel(kMakerPersian, panel);
    maker->setObjectName(QStringLiteral("lblMaker"));
    maker->setAlignment(Qt::AlignCenter);
    maker->setGeometry(2, 6, 209, 18);

    auto *product = new QLabel(QStringLiteral("تولوکس"), panel);
    product->setObjectName(QStringLiteral("lblProduct"));
    QFont big(QStringLiteral("Arial"));
    big.setPixelSize(67);
    product->setFont(big);
    product->setAlignment(Qt::AlignCenter);
    product->setGeometry(2, 20, 209, 78);

    auto *picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("img1"));
    picture->setPixmap(QPixmap(QStringLiteral(":/pictures/product.png")));
    // At x -21 and 256 wide, the picture runs past the panel's 213-pixel width on both sides, so
    // the panel clips about 21 pixels at each edge. lower() puts it beneath the name labels, which
    // overlap its top.
    picture->setGeometry(-21, 97, 256, 256);
    picture->lower();

    auto *lbl4 = new QLabel(this);
    lbl4->setObjectName(QStringLiteral("lbl4"));
    // Plain text, so each \n starts a new line and the doubled \n leaves an empty line before the
    // rights notice.
    lbl4->setText(kMakerPersian + QStringLiteral(" (") + kMakerLatin + QStringLiteral(")\n") +
                  QStringLiteral("تولوکس - صدور و بایگانی صورتحساب فروش\n") + QStringLiteral("نسخه ") +
                  version() + QStringLiteral("\n\n") + QStringLiteral("کلیه حقوق این نرم افزار برای ") +
                  kMakerPersian + QStringLiteral(" محفوظ است."));
    lbl4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl4->setGeometry(236, 16, 290, 100);

    auto *lbl6 = new QLabel(this);
    lbl6->setObjectName(QStringLiteral("lbl6"));
    lbl6->setWordWrap(true);
    lbl6->setText(QStringLiteral("برای دریافت نسخه های جدیدتر و راهنمای استفاده از برنامه، به وب سایت ") +
                  kMakerPersian + QStringLiteral(" سر بزنید."));
    lbl6->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl6->setGeometry(251, 130, 275, 60);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("bvl1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(213, 366, 317, 4);

    m_link = new QLabel(this);
    m_link->setObjectName(QStringLiteral("lbl3"));
    // The two-argument arg() fills %1 with the address and %2 with the shown text in one pass, so
    // a % inside the address is never substituted again.
    m_link->setText(QStringLiteral("<a href=\"%1\" style=\"font-weight:bold\">%2</a>")
                        .arg(webAddress(), kMakerPersian + QStringLiteral(" - ") + kMakerLatin));
    m_link->setTextFormat(Qt::RichText);
    m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With this off, a click emits linkActivated instead of the label opening the link itself, and
    // the lambda below opens it.
    m_link->setOpenExternalLinks(false);
    m_link->setToolTip(webAddress());
    m_link->setGeometry(360, 384, 166, 25);
    connect(m_link, &QLabel::linkActivated, this,
            [](const QString &link) { QDesktopServices::openUrl(QUrl(link)); });

    m_ok = new QPushButton(QStringLiteral("تائید"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setGeometry(230, 384, 109, 25);
    // Enter anywhere in the dialog presses OK.
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &TfrmAbout::btnOKClick);
}

void TfrmAbout::btnOKClick()
{
    // Closes the dialog with the Accepted result, which exec() returns.
    accept();
}
