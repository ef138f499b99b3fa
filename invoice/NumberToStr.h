#pragma once

#include <QString>
#include <stdexcept>

// Raised when a text that should hold only ASCII digits holds something else. The message
// names the offending text.
class NumberConversionError : public std::runtime_error
{
public:
    explicit NumberConversionError(const QString &text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// A whole, non-negative amount written as ASCII digits (most significant first, leading
// zeros allowed, at most 15 digits) in Persian words, with the blanks the word tables leave.
// Throws NumberConversionError for any other character, and for more than 15 digits.
QString NumberToStr(const QString &digits);
