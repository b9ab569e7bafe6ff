// Authenticity of program files: a valid code signature by the expected signer.
#pragma once

#include "framework/CString.h"

// Whether the file begins with "MZ" (a Windows executable image).
bool IsExecutableImage(const wchar_t* path);
// Whether the file carries a valid Authenticode signature whose signer's
// name is signerName.
bool IsSignedBy(const wchar_t* path, const wchar_t* signerName);
