/*
 * Implements CString's searching, slicing, replacing and comparing over its std::wstring. A
 * std::wstring::npos result becomes -1, and every int position or count is clamped into the
 * string's bounds, so out-of-range arguments give shorter or empty results instead of throwing.
 */
#include "CString.h"

#include <algorithm>
#include <cwchar>

namespace {

int ToInt(size_t pos) { return pos == std::wstring::npos ? -1 : static_cast<int>(pos); }

size_t Clamp(int value, size_t limit)
{
    // Negative values become 0 and large ones become the limit: Clamp(-3, 5) is 0 and Clamp(9, 5)
    // is 5.
    return value < 0 ? 0 : std::min(static_cast<size_t>(value), limit);
}

}  // namespace

int CString::Find(const wchar_t* sub, int start) const
{
    // A start equal to the length is accepted; a null sub searches for empty text, which is found
    // at start.
    if (start < 0 || start > GetLength())
        return -1;
    return ToInt(m_text.find(sub ? sub : L"", start));
}

int CString::Find(wchar_t ch, int start) const
{
    if (start < 0 || start > GetLength())
        return -1;
    return ToInt(m_text.find(ch, start));
}

int CString::ReverseFind(wchar_t ch) const { return ToInt(m_text.rfind(ch)); }

CString CString::Left(int count) const { return m_text.substr(0, Clamp(count, m_text.size())); }

CString CString::Mid(int first) const { return m_text.substr(Clamp(first, m_text.size())); }

CString CString::Mid(int first, int count) const
{
    size_t from = Clamp(first, m_text.size());
    // The count is clamped to what remains after from, so Mid(3, 100) of "abcdef" gives "def".
    return m_text.substr(from, Clamp(count, m_text.size() - from));
}

CString CString::Right(int count) const
{
    size_t n = Clamp(count, m_text.size());
    return m_text.substr(m_text.size() - n);
}

int CString::Replace(wchar_t from, wchar_t to)
{
    int count = 0;
    for (wchar_t& ch : m_text) {
        if (ch == from) {
            ch = to;
            ++count;
        }
    }
    return count;
}

int CString::Replace(const wchar_t* from, const wchar_t* to)
{
    std::wstring old = from ? from : L"";
    std::wstring with = to ? to : L"";
    if (old.empty())
        return 0;
    int count = 0;
    // The search resumes after the inserted text, so text inside with is never replaced again:
    // replacing "a" by "aa" in "aa" gives "aaaa" and answers 2.
    for (size_t pos = m_text.find(old); pos != std::wstring::npos; pos = m_text.find(old, pos + with.size())) {
        m_text.replace(pos, old.size(), with);
        ++count;
    }
    return count;
}

int CString::CompareNoCase(const wchar_t* other) const { return _wcsicmp(m_text.c_str(), other ? other : L""); }
