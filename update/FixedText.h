// Copying text into the fixed-size wide-character fields of the update records.
#pragma once

#include <cstddef>
#include <cwchar>

// Copies text into field, silently cut to the field's capacity less the
// terminating zero.
template <size_t N>
void CopyToField(wchar_t (&field)[N], const wchar_t* text)
{
    wcsncpy(field, text ? text : L"", N - 1);
    field[N - 1] = L'\0';
}
