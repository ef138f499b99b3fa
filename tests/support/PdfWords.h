#pragma once

#include <QFile>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

// What poppler reads back from a PDF, page by page, and the font set-ups that other programs
// print it with.
namespace PdfWords {

inline QByteArray output(const QString &program, const QStringList &arguments,
                         const QString &folder = QString(),
                         const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(180000);
    return process.readAllStandardOutput();
}

// Whether fontconfig here knows a font of the Noto family, whose many scripts a reader may
// fall back on.
inline bool notoInstalled()
{
    return QString::fromUtf8(output("fc-list", {":", "file"})).contains("/noto/", Qt::CaseInsensitive);
}

// A fontconfig set-up that is the system's without the Noto fonts, for one process.
inline QProcessEnvironment withoutNoto(const QString &folder)
{
    QFile config(folder + "/fonts.conf");
    if (!config.open(QIODevice::WriteOnly))
        return QProcessEnvironment::systemEnvironment();
    config.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                 "  <include ignore_missing=\"no\">/etc/fonts/fonts.conf</include>\n"
                 "  <selectfont><rejectfont><glob>*/noto/*</glob></rejectfont></selectfont>\n"
                 "</fontconfig>\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("FONTCONFIG_FILE", config.fileName());
    return environment;
}

// The lines of each page of a PDF as pdftotext lays them out, compared without the spaces
// between words, whose widths differ from one PDF writer to another, and without direction
// marks; letters in their plain forms, and a bracket as its pair, since a writer may name the
// mirrored glyph of a right-to-left text by either.
inline QList<QStringList> linesOnPages(const QString &pdf)
{
    static const QRegularExpression spaceAndMarks(
        "[\\s\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]");
    QList<QStringList> pages;
    const QString text = QString::fromUtf8(output("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"}));
    for (const QString &page : text.split('\f')) {
        QStringList lines;
        for (const QString &line : page.split('\n')) {
            QString plain = line.normalized(QString::NormalizationForm_KC).remove(spaceAndMarks);
            plain.replace(')', '(').replace(']', '[');
            if (!plain.isEmpty())
                lines.append(plain);
        }
        pages.append(lines);
    }
    // pdftotext ends the last page with a form feed too.
    if (!pages.isEmpty() && pages.last().isEmpty())
        pages.removeLast();
    return pages;
}

// The size of each page of a PDF in points, as pdfinfo gives it.
inline QList<QSizeF> pageSizes(const QString &pdf)
{
    static const QRegularExpression size("^Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts");
    QList<QSizeF> sizes;
    const QString info = QString::fromUtf8(output("pdfinfo", {"-f", "1", "-l", "100000", pdf}));
    for (const QString &line : info.split('\n')) {
        const QRegularExpressionMatch match = size.match(line);
        if (match.hasMatch())
            sizes.append(QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()));
    }
    return sizes;
}

} // namespace PdfWords
