// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The value of a hexadecimal digit character: '0'..'9' give 0..9, 'a'..'f' and
// 'A'..'F' give 10..15 (only the ASCII letters are upper-cased), any other
// character gives -1.
int HexDigitValue(unsigned int c);
