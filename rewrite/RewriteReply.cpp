#include "rewrite/RewriteReply.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "common/Encoding.h"

const wchar_t kRewriteFailedText[] = L"生成失败";

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// For a number a double cannot hold: whether it is too large rather than too
// small, from the decimal exponent of its first significant digit.
bool IsOverflow(const char* mantissa, const char* mantissaEnd, const char* end)
{
    const char* p = mantissa;
    while (p < mantissaEnd && *p == '0')
        ++p;
    long long integerDigits = 0;
    for (; p < mantissaEnd && IsDigit(*p); ++p)
        ++integerDigits;
    long long fractionZeros = 0;
    if (integerDigits == 0 && p < mantissaEnd && *p == '.') {
        for (++p; p < mantissaEnd && *p == '0'; ++p)
            ++fractionZeros;
    }
    long long magnitude = integerDigits > 0 ? integerDigits - 1 : -fractionZeros - 1;

    long long exponent = 0;
    if (mantissaEnd < end) {
        const char* e = mantissaEnd + 1;
        bool negative = *e == '-';
        if (*e == '+' || *e == '-')
            ++e;
        for (; e < end; ++e)
            exponent = std::min(exponent * 10 + (*e - '0'), 1000000000LL);
        if (negative)
            exponent = -exponent;
    }
    return magnitude + exponent > 0;
}

// "like" is meant to be a string; a bare number is taken at its value, and
// any other kind of value reads as a string without a number.
double LikeFraction(const cJSON* like)
{
    if (cJSON_IsNumber(like))
        return like->valuedouble;
    return cJSON_IsString(like) ? ReadLeadingNumber(like->valuestring) : 0.0;
}

// At most kMaxShownOutputLength units, never half a surrogate pair.
CString Shown(const CString& output)
{
    if (output.GetLength() <= kMaxShownOutputLength)
        return output;
    int length = kMaxShownOutputLength;
    wchar_t last = output.GetAt(length - 1);
    if (last >= 0xD800 && last <= 0xDBFF)
        --length;
    return output.Left(length);
}

void ReadSuccess(const cJSON* reply, RewriteDisplay& display)
{
    if (const cJSON* output = cJSON_GetObjectItem(reply, "output"))
        display.resultText = Shown(Utf8ToWide(cJSON_IsString(output) ? output->valuestring : ""));
    if (const cJSON* like = cJSON_GetObjectItem(reply, "like"))
        display.similarityText = FormatText(L"%d%%", SimilarityPercent(LikeFraction(like)));
}

}  // namespace

double ReadLeadingNumber(const char* text)
{
    const char* p = text;
    while (IsSpace(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    const char* start = p;
    while (IsDigit(*p))
        ++p;
    bool hasDigits = p > start;
    if (*p == '.') {
        const char* fraction = ++p;
        while (IsDigit(*p))
            ++p;
        hasDigits = hasDigits || p > fraction;
    }
    if (!hasDigits)
        return 0.0;
    const char* mantissaEnd = p;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-')
            ++e;
        if (IsDigit(*e)) {
            while (IsDigit(*e))
                ++e;
            p = e;
        }
    }
    // from_chars never looks at the locale, unlike strtod.
    double value = 0.0;
    if (std::from_chars(start, p, value).ec == std::errc::result_out_of_range)
        value = IsOverflow(start, mantissaEnd, p) ? HUGE_VAL : 0.0;
    return negative ? -value : value;
}

int SimilarityPercent(double fraction)
{
    double percent = fraction * 100.0;
    if (std::isnan(percent))
        return 0;
    if (percent >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (percent <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(percent);
}

RewriteDisplay ReadRewriteReply(int resultCode, const std::string& body)
{
    RewriteDisplay display;
    if (resultCode != 0) {
        display.resultText = kRewriteFailedText;
        return display;
    }
    cJSON* reply = cJSON_Parse(body.c_str());
    if (!reply)
        return display;
    if (const cJSON* ret = cJSON_GetObjectItem(reply, "ret")) {
        // cJSON keeps a number's integer part, saturated; any other value counts as 0.
        int code = cJSON_IsNumber(ret) ? ret->valueint : 0;
        if (code == 0)
            ReadSuccess(reply, display);
        else if (code == 1)
            display.resultText = kRewriteFailedText;
    }
    cJSON_Delete(reply);
    return display;
}
