// The rewriting service's reply, and what it changes in the main window.
#pragma once

#include <optional>
#include <string>

#include "framework/CString.h"

// Carried by WM_REWRITE_DONE from the worker to the window, which owns it.
struct RewriteReply {
    std::string body;  // exactly as received: possibly empty or partial
};

// Shown in the result box when a job fails.
extern const wchar_t kRewriteFailedText[];

// The longest output shown, ten times the longest source text: Wine's Rich
// Edit lays out one long paragraph in quadratic time, and no rewrite of a
// source text is this long.
constexpr int kMaxShownOutputLength = 50000;

// What a finished job shows; an empty member leaves that control as it is.
struct RewriteDisplay {
    std::optional<CString> resultText;
    std::optional<CString> similarityText;
};

// Reads a finished transfer: its libcurl result code and the reply body.
RewriteDisplay ReadRewriteReply(int resultCode, const std::string& body);

// The longest leading decimal number of the text, as the C library's atof
// reads it in the "C" locale, whatever the locale of the calling thread.
double ReadLeadingNumber(const char* text);

// A similarity fraction as a whole percentage, truncated toward zero.
int SimilarityPercent(double fraction);
