#include "Exporters.h"

#include "SafeFile.h"

#include <QBuffer>
#include <cmath>

namespace Report {

namespace {

constexpr double kTwipsPerMm = 1440 / 25.4;

QByteArray twips(double millimetres)
{
    return QByteArray::number(qint64(std::lround(millimetres * kTwipsPerMm)));
}

// Text as RTF: the control characters escaped, everything outside ASCII as \uN? (N a
// signed 16-bit number), so the file is plain ASCII whatever the code page.
QByteArray escaped(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (code == '\\' || code == '{' || code == '}') {
            out += '\\';
            out += char(code);
        } else if (code >= 0x20 && code < 0x80) {
            out += char(code);
        } else if (code == '\t') {
            out += "\\tab ";
        } else if (code >= 0x80) {
            out += "\\u" + QByteArray::number(qint16(code)) + '?';
        }
    }
    return out;
}

class RtfBuilder
{
public:
    explicit RtfBuilder(const Prepared &report) : m_report(report) {}

    QByteArray build()
    {
        collectFonts();
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1256\\deff0\\deflang1065\n{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset178 " + escaped(m_fonts.at(i)) + ";}";
        out += "}\n";
        out += "\\paperw" + twips(m_report.pageWidth) + "\\paperh" + twips(m_report.pageHeight) +
               "\\margl0\\margr0\\margt0\\margb0\\viewkind1\n";
        for (qsizetype p = 0; p < m_report.pages.size(); ++p) {
            if (p > 0)
                out += "\\pard\\plain\\par\\page\n";
            writePage(out, m_report.pages.at(p));
        }
        out += "\\pard\\plain\\par\n}\n";
        return out;
    }

private:
    void collectFonts()
    {
        m_fonts = {QStringLiteral("Tahoma"), QStringLiteral("Arial")};
        for (const Page &page : m_report.pages) {
            for (const TextItem &text : page.texts) {
                if (!m_fonts.contains(text.font.family))
                    m_fonts.append(text.font.family);
            }
        }
    }

    static QByteArray frame(const QRectF &rect)
    {
        return "\\pard\\plain\\phpg\\pvpg\\posx" + twips(rect.left()) + "\\posy" + twips(rect.top()) + "\\absw" +
               twips(std::max(rect.width(), 0.5)) + "\\absh-" + twips(std::max(rect.height(), 0.5));
    }

    static QByteArray drawing(const QByteArray &kind, const QRectF &rect)
    {
        QByteArray out = "{\\*\\do\\dobxpage\\dobypage\\dodhgt0\\" + kind;
        if (kind == "dpline") {
            out += "\\dpptx0\\dppty0\\dpptx" + twips(rect.width()) + "\\dppty" + twips(rect.height());
        }
        // A line along one axis still gets one twip across, or some readers drop it.
        out += "\\dpx" + twips(rect.left()) + "\\dpy" + twips(rect.top()) + "\\dpxsize" +
               QByteArray::number(std::max<qint64>(1, twips(rect.width()).toLongLong())) + "\\dpysize" +
               QByteArray::number(std::max<qint64>(1, twips(rect.height()).toLongLong())) +
               "\\dplinew15\\dplinecor0\\dplinecog0\\dplinecob0\\dpfillpat0}\n";
        return out;
    }

    void writePage(QByteArray &out, const Page &page)
    {
        for (const PictureItem &picture : page.pictures) {
            if (picture.image.isNull())
                continue;
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.image.save(&buffer, "PNG");
            out += "{" + frame(picture.drawn) + "{\\pict\\pngblip\\picw" + QByteArray::number(picture.image.width()) +
                   "\\pich" + QByteArray::number(picture.image.height()) + "\\picwgoal" + twips(picture.drawn.width()) +
                   "\\pichgoal" + twips(picture.drawn.height()) + "\n" + png.toHex() + "}\\par}\n";
        }
        // Drawing objects stand in a paragraph of their page.
        out += "{\\pard\\plain\n";
        for (const QRectF &rect : page.rectangles)
            out += drawing("dprect", rect);
        for (const LineItem &line : page.lines)
            out += drawing("dpline", QRectF(line.from, line.to));
        out += "\\par}\n";
        for (const TextItem &text : page.texts) {
            // Word processors measure the fonts a little wider: the frame gets room on its
            // open side(s), the text keeps its aligned edge, and the line breaks are fixed.
            const double slack = 2 + text.rect.width() * 0.2;
            QRectF box = text.rect;
            if (text.align == HAlign::Right)
                box.setLeft(box.left() - slack);
            else if (text.align == HAlign::Left)
                box.setRight(box.right() + slack);
            else
                box.adjust(-slack / 2, 0, slack / 2, 0);
            const QByteArray align = text.align == HAlign::Left ? "\\ql" : text.align == HAlign::Right ? "\\qr" : "\\qc";
            out += "{" + frame(box) + (text.rightToLeft ? "\\rtlpar" : "\\ltrpar") + align + "\\sl-" +
                   twips(text.lineHeight) + "\\slmult0{" + (text.rightToLeft ? "\\rtlch" : "\\ltrch") + "\\f" +
                   QByteArray::number(m_fonts.indexOf(text.font.family)) + "\\fs" +
                   QByteArray::number(qint64(std::lround(text.font.pointSize * 2))) + (text.font.bold ? "\\b" : "") +
                   " ";
            for (qsizetype i = 0; i < text.lines.size(); ++i) {
                if (i > 0)
                    out += "\\line ";
                out += escaped(text.lines.at(i));
            }
            out += "}\\par}\n";
        }
    }

    const Prepared &m_report;
    QStringList m_fonts;
};

} // namespace

QByteArray rtfDocument(const Prepared &report)
{
    return RtfBuilder(report).build();
}

bool writeRtf(const Prepared &report, const QString &path, QString *error)
{
    return SafeFile::write(path, rtfDocument(report), error);
}

} // namespace Report
