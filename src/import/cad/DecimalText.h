#pragma once

#include <string>

/** Decimal numbers of the import files (DXF group values, CSV fields): an
    optional sign, digits with an optional '.' fraction (at least one digit)
    and an optional exponent, read with '.' as the decimal point whatever the
    process locale. NaN and infinity, spelt out or reached by an exponent too
    large, are never a number. */
namespace DecimalText
{
enum class Scan
{
    none,       ///< no number starts here
    number,     ///< a finite number was read
    notFinite   ///< "nan", "inf" or a value beyond the double range
};

/** Reads the number at the start of [begin, end), up to the first character
    that does not belong to it; stop (when given) receives that character's
    position for a number. */
Scan ScanNumber (const char* begin, const char* end, double& value, const char** stop = nullptr) noexcept;

/** The whole text, blanks around it allowed, is one decimal number. */
bool ParseReal (const std::string& text, double& value) noexcept;
/** The same decimal number without a decimal point: digits, 'e' and the
    exponent ("-12.5e3" becomes "-125e2"). Such a text reads as the same
    value in every locale, also in one whose decimal point is ',' and whose
    grouping takes '.'. The text must be one number (ParseReal). */
std::string WithoutDecimalPoint (const std::string& text);

/** The whole text, blanks around it allowed, is a decimal integer that fits 32 bits. */
bool ParseInteger (const std::string& text, long long& value) noexcept;
}
