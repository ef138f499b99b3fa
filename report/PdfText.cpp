#include "report/PdfText.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <algorithm>

namespace Report {

namespace {

struct Token
{
    enum Kind { Space, Hex, Open, Close };
    Kind kind = Space;
    qsizetype start = 0;  // in the map
    qsizetype length = 0; // as the map has it
    QByteArray text;      // as it will be written
};

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool isPresentationForm(int code)
{
    return (code >= 0xFB50 && code <= 0xFDFF) || (code >= 0xFE70 && code <= 0xFEFF);
}

QByteArray hexOf(int code)
{
    return QByteArray::number(code, 16).toUpper().rightJustified(4, '0');
}

// The letters a presentation form stands for, in hex; empty for any other code.
QByteArray lettersOf(int code)
{
    if (!isPresentationForm(code))
        return {};
    const QString form{QChar(char16_t(code))};
    QString letters = form.normalized(QString::NormalizationForm_KC);
    // The spacing forms of the vowel marks decompose to a space and the mark; the space
    // would split the word they are on.
    letters.remove(QLatin1Char(' '));
    // A ligature keeps its code: poppler reads the letters of one glyph back reversed in
    // right-to-left text (ال for لا), which no search matches, where the ligature's code
    // still matches a search that folds compatibility forms.
    if (letters.size() != 1 || letters == form)
        return {};
    QByteArray hex;
    for (const QChar letter : letters)
        hex += hexOf(letter.unicode());
    return hex;
}

// The value of a hex string of exactly one UTF-16 code, or -1.
int singleCode(const QByteArray &hexString)
{
    if (hexString.size() != 6)
        return -1;
    bool ok = false;
    const int code = hexString.mid(1, 4).toInt(&ok, 16);
    return ok ? code : -1;
}

// The tokens from..to of a bfchar or bfrange block; false on anything but hex strings of
// whole UTF-16 codes, brackets and whitespace.
bool tokenize(const QByteArray &map, qsizetype from, qsizetype to, QList<Token> *tokens)
{
    for (qsizetype i = from; i < to;) {
        const char c = map.at(i);
        qsizetype end = i + 1;
        Token::Kind kind = Token::Space;
        if (isSpace(c)) {
            while (end < to && isSpace(map.at(end)))
                ++end;
        } else if (c == '[') {
            kind = Token::Open;
        } else if (c == ']') {
            kind = Token::Close;
        } else if (c == '<') {
            kind = Token::Hex;
            while (end < to && isHexDigit(map.at(end)))
                ++end;
            const qsizetype digits = end - i - 1;
            if (end >= to || map.at(end) != '>' || digits == 0 || digits % 4 != 0)
                return false;
            ++end;
        } else {
            return false;
        }
        tokens->append({kind, i, end - i, map.mid(i, end - i)});
        i = end;
    }
    return true;
}

// Puts the letters in place of a destination naming one presentation form.
void replaceSingle(Token *destination)
{
    const QByteArray letters = lettersOf(singleCode(destination->text));
    if (!letters.isEmpty())
        destination->text = '<' + letters + '>';
}

// Rewrites the destinations of one block; false when its tokens do not make whole entries.
bool rewriteBlock(QList<Token> &tokens, qsizetype first, qsizetype last, bool ranges)
{
    QList<Token *> items;
    for (qsizetype i = first; i < last; ++i) {
        if (tokens[i].kind != Token::Space)
            items.append(&tokens[i]);
    }
    for (qsizetype i = 0; i < items.size();) {
        if (!ranges) {
            if (i + 1 >= items.size() || items[i]->kind != Token::Hex || items[i + 1]->kind != Token::Hex)
                return false;
            replaceSingle(items[i + 1]);
            i += 2;
            continue;
        }
        if (i + 2 >= items.size() || items[i]->kind != Token::Hex || items[i + 1]->kind != Token::Hex)
            return false;
        const int low = singleCode(items[i]->text);
        const int high = singleCode(items[i + 1]->text);
        if (low < 0 || high < low)
            return false;
        Token *destination = items[i + 2];
        if (destination->kind == Token::Open) {
            qsizetype j = i + 3;
            for (; j < items.size() && items[j]->kind == Token::Hex; ++j)
                replaceSingle(items[j]);
            if (j >= items.size() || items[j]->kind != Token::Close || j - (i + 3) != high - low + 1)
                return false;
            i = j + 1;
            continue;
        }
        if (destination->kind != Token::Hex)
            return false;
        const int start = singleCode(destination->text);
        if (low == high) {
            replaceSingle(destination);
        } else if (start >= 0 && start + (high - low) <= 0xFFFF) {
            // A range counting up from one code: its forms need one destination each.
            QByteArray each;
            bool changed = false;
            for (int code = start; code <= start + (high - low); ++code) {
                const QByteArray letters = lettersOf(code);
                changed = changed || !letters.isEmpty();
                each += '<' + (letters.isEmpty() ? hexOf(code) : letters) + '>';
            }
            if (changed)
                destination->text = '[' + each + ']';
        }
        i += 3;
    }
    return true;
}

} // namespace

bool plainLettersInToUnicodeMap(QByteArray *map)
{
    qsizetype begin = 0;
    while (begin < map->size() && isSpace(map->at(begin)))
        ++begin;
    if (!map->mid(begin).startsWith("/CIDInit /ProcSet findresource begin") || !map->contains("begincmap") ||
        !map->contains("endcmap"))
        return false;

    QList<Token> tokens;
    QList<qsizetype> room; // whitespace between two tokens of a block, which may go
    for (qsizetype at = map->indexOf("beginbf"); at >= 0; at = map->indexOf("beginbf", at)) {
        const bool ranges = map->mid(at).startsWith("beginbfrange");
        if (!ranges && !map->mid(at).startsWith("beginbfchar"))
            return false;
        const qsizetype from = at + (ranges ? 12 : 11);
        const qsizetype to = map->indexOf(ranges ? "endbfrange" : "endbfchar", from);
        if (to < 0)
            return false;
        const qsizetype first = tokens.size();
        if (!tokenize(*map, from, to, &tokens) || !rewriteBlock(tokens, first, tokens.size(), ranges))
            return false;
        for (qsizetype i = first + 1; i + 1 < tokens.size(); ++i) {
            if (tokens[i].kind == Token::Space)
                room.append(i);
        }
        at = to;
    }

    qsizetype growth = 0;
    qsizetype lastChanged = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].text != QByteArrayView(*map).sliced(tokens[i].start, tokens[i].length)) {
            growth += tokens[i].text.size() - tokens[i].length;
            lastChanged = i;
        }
    }
    if (lastChanged < 0)
        return false;
    // Spaces go before line breaks, so that every entry keeps a line of its own where it can.
    std::stable_partition(room.begin(), room.end(),
                          [&tokens](qsizetype i) { return !tokens[i].text.contains('\n'); });
    for (const qsizetype i : room) {
        if (growth <= 0)
            break;
        const qsizetype taken = std::min(growth, tokens[i].text.size());
        tokens[i].text.chop(taken);
        growth -= taken;
    }
    if (growth > 0)
        return false;
    // Shorter than before: the rest is spaces, which separate as well as any whitespace.
    tokens[lastChanged].text += QByteArray(-growth, ' ');

    QByteArray rewritten = *map;
    for (qsizetype i = tokens.size() - 1; i >= 0; --i)
        rewritten.replace(tokens[i].start, tokens[i].length, tokens[i].text);
    if (rewritten.size() != map->size())
        return false;
    *map = rewritten;
    return true;
}

int plainLettersInPdf(QByteArray *pdf)
{
    // Latin-1 gives one character a byte: offsets in the text are offsets in the file.
    const QString text = QString::fromLatin1(*pdf);
    const auto onlyMatch = [&text](const QString &pattern) {
        QRegularExpressionMatch only;
        int count = 0;
        for (auto it = QRegularExpression(pattern).globalMatch(text); it.hasNext(); ++count)
            only = it.next();
        return count == 1 ? only : QRegularExpressionMatch();
    };
    static const QRegularExpression reference(QStringLiteral(R"(/ToUnicode\s+(\d+)\s+(\d+)\s+R)"));
    static const QRegularExpression lengthKey(QStringLiteral(R"(/Length\s+(\d+)(?:\s+(\d+)\s+R)?)"));
    QSet<QString> seen;
    int rewritten = 0;
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch ref = it.next();
        const QString object = ref.captured(1) + ' ' + ref.captured(2);
        if (seen.contains(object))
            continue;
        seen.insert(object);
        // The map's own object, once in the file, a dictionary and then its stream.
        const QRegularExpressionMatch header = onlyMatch(
            QStringLiteral(R"((?<![0-9])%1\s+%2\s+obj\s*<<)").arg(ref.captured(1), ref.captured(2)));
        if (!header.hasMatch())
            continue;
        const qsizetype keyword = text.indexOf(QLatin1String("stream"), header.capturedEnd());
        if (keyword < 0)
            continue;
        const QString dictionary = text.mid(header.capturedStart(), keyword - header.capturedStart());
        // A filtered map is not text to rewrite.
        if (!dictionary.trimmed().endsWith(QLatin1String(">>")) ||
            dictionary.contains(QLatin1String("endobj")) || dictionary.contains(QLatin1String("/Filter")) ||
            dictionary.contains(QLatin1String("/DecodeParms")))
            continue;
        const QRegularExpressionMatch lengthMatch = lengthKey.match(dictionary);
        if (!lengthMatch.hasMatch())
            continue;
        qsizetype length = lengthMatch.captured(1).toLongLong();
        if (!lengthMatch.captured(2).isEmpty()) {
            const QRegularExpressionMatch value =
                onlyMatch(QStringLiteral(R"((?<![0-9])%1\s+%2\s+obj\s+(\d+)\s+endobj)")
                              .arg(length)
                              .arg(lengthMatch.captured(2)));
            if (!value.hasMatch())
                continue;
            length = value.captured(1).toLongLong();
        }
        qsizetype start = keyword + 6;
        if (text.mid(start, 2) == QLatin1String("\r\n"))
            start += 2;
        else if (text.mid(start, 1) == QLatin1String("\n"))
            start += 1;
        else
            continue;
        if (start + length > text.size())
            continue;
        qsizetype after = start + length;
        while (after < text.size() && isSpace(char(text.at(after).unicode())))
            ++after;
        if (text.mid(after, 9) != QLatin1String("endstream"))
            continue;
        QByteArray map = pdf->mid(start, length);
        if (plainLettersInToUnicodeMap(&map)) {
            pdf->replace(start, length, map);
            ++rewritten;
        }
    }
    return rewritten;
}

} // namespace Report
