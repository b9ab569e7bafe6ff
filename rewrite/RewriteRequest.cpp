/*
 * Builds the two parts of a request to the rewriting service: a JSON body assembled with cJSON,
 * and a URL made from a host, a fixed port and a path chosen by the job kind. BuildRewriteBody
 * adds each member through AddMember. AddMember takes ownership of every new value whether or not
 * it is attached, so a failure at any step releases everything and yields null.
 */
#include "rewrite/RewriteRequest.h"

#include <cjson/cJSON.h>

#include "BuildSettings.h"
#include "common/Encoding.h"

CString RewriteServiceHost = REWRIX_SERVICE_HOST;

namespace {

// On success the object owns value; otherwise it is deleted here. This also covers a null value
// from a failed create, so callers never leak a member that was only half added.
bool AddMember(cJSON* object, const char* name, cJSON* value)
{
    if (value && cJSON_AddItemToObject(object, name, value))
        return true;
    cJSON_Delete(value);
    return false;
}

bool AddString(cJSON* object, const char* name, const CString& value)
{
    return AddMember(object, name, cJSON_CreateString(WideToUtf8(value.GetString()).c_str()));
}

}  // namespace

char* BuildRewriteBody(RewriteKind kind, const CString& text, const CString& macAddress)
{
    cJSON* request = cJSON_CreateObject();
    if (!request)
        return nullptr;
    // The && chain stops at the first member that fails, and "mac" is tried only if the
    // kind-specific members were all added.
    bool complete = kind == RewriteKind::SmartRewrite
                        ? AddString(request, "txt", text)
                        : AddString(request, "source", text) && AddMember(request, "rwk5118", cJSON_CreateFalse());
    complete = complete && AddString(request, "mac", macAddress);
    // cJSON_Print allocates its text apart from the tree, so the tree is deleted here whether or
    // not printing succeeded.
    char* body = complete ? cJSON_Print(request) : nullptr;
    cJSON_Delete(request);
    return body;
}

std::string BuildRewriteUrl(RewriteKind kind, const CString& host)
{
    const wchar_t* path = kind == RewriteKind::SmartRewrite ? L"/rewrite" : L"/translate";
    // For example, host "svc" with SmartOriginal gives "svc:19990/translate".
    return WideToUtf8((host + L":19990" + path).GetString());
}
