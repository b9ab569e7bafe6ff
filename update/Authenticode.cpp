/*
 * Answers two questions about a file on disk: whether it starts with the MZ bytes of a Windows
 * image, and whether WinVerifyTrust accepts its Authenticode signature and the first signer's
 * certificate bears the expected display name. The signer name is read from the verification state
 * while that state is still open, and a second WinVerifyTrust call then releases it.
 */
#include "update/Authenticode.h"

#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cstdio>

namespace {

// The display name of the certificate that made the signature WinVerifyTrust
// has just checked, so the name read is that of the verified signer.
CString VerifiedSignerName(HANDLE stateData)
{
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(stateData);
    if (!provider)
        return CString();
    CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer || signer->csCertChain == 0 || !signer->pasCertChain || !signer->pasCertChain[0].pCert)
        return CString();
    PCCERT_CONTEXT certificate = signer->pasCertChain[0].pCert;
    wchar_t name[256] = {};
    ::CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 256);
    return CString(name);
}

}  // namespace

bool IsExecutableImage(const wchar_t* path)
{
    FILE* file = _wfopen(path, L"rb");
    if (!file)
        return false;
    char head[2] = {};
    // A file shorter than two bytes reads fewer than two bytes and counts as no image.
    size_t got = fread(head, 1, 2, file);
    fclose(file);
    return got == 2 && head[0] == 'M' && head[1] == 'Z';
}

bool IsSignedBy(const wchar_t* path, const wchar_t* signerName)
{
    // A null or empty expected name matches no signer, so the result never rests on an empty
    // display name.
    if (!signerName || !*signerName)
        return false;

    WINTRUST_FILE_INFO file = {};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = path;

    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    LONG status = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    bool signedByName = status == ERROR_SUCCESS && VerifiedSignerName(data.hWVTStateData) == signerName;

    // The close pass runs whatever the verdict and releases the state data the verify pass
    // allocated, so the signer name must be read before it.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return signedByName;
}
