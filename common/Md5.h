// MD5 digests (RFC 1321) of bytes and files, and the update folder's name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/CString.h"

struct Md5Context {
    uint32_t count[2];  // bits fed so far: low word, high word
    uint32_t state[4];  // chaining words A to D
    unsigned char buffer[64];
};

void Md5Init(Md5Context* context);
void Md5Update(Md5Context* context, const void* bytes, size_t count);
void Md5Final(Md5Context* context, unsigned char digest[16]);

// 32 lowercase hexadecimal digits, or empty text when the file cannot be read.
CString GetFileMd5(const wchar_t* path);
// The digest text of "UpdateFolder_123456": the update working folder's name.
CString GetUpdateFolderName();
