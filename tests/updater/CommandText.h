// The updater's command as Rewrix prints it: string members in order, with
// cJSON's formatted printer.
#pragma once

#include <cjson/cJSON.h>

#include <string>
#include <utility>
#include <vector>

#include "common/Encoding.h"

using CommandMembers = std::vector<std::pair<std::string, std::wstring>>;

inline std::wstring PrintCommand(const CommandMembers& members)
{
    cJSON* root = cJSON_CreateObject();
    for (const auto& member : members)
        cJSON_AddItemToObject(root, member.first.c_str(), cJSON_CreateString(WideToUtf8(member.second.c_str()).c_str()));
    char* printed = cJSON_Print(root);
    std::wstring text = Utf8ToWide(printed).Str();
    cJSON_free(printed);
    cJSON_Delete(root);
    return text;
}
