// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/HexDigitValue.h"

// Maps one character code to its digit value by ASCII range tests: 'b' gives 11, 'g' gives -1.
int HexDigitValue(unsigned int c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    return -1;
}
