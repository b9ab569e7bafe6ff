# The local update server on 127.0.0.1:8375: the current build's Rewrix.exe and
# Update.exe, published by tools/publish into the two server folders and served
# as plain files (the server ignores the query and decodes the UTF-8 folder
# names). Sourced by scripts/services.sh start.
update_release=$RUN/update-release
update_site=$RUN/update-site
rm -rf "$update_release" "$update_site"
mkdir -p "$update_release/main" "$update_release/updater"
cp -p "$BUILD/bin/Rewrix.exe" "$update_release/main/"
cp -p "$BUILD/bin/Update.exe" "$update_release/updater/"
# Wine sees the Linux root as drive Z:.
update_winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
"$WINE" "$BUILD/bin/publish_update.exe" "$(update_winpath "$update_release/main")" \
    "$(update_winpath "$update_site/Rewrix工具")" >"$RUN/update-publish.log"
"$WINE" "$BUILD/bin/publish_update.exe" "$(update_winpath "$update_release/updater")" \
    "$(update_winpath "$update_site/Rewrix工具更新")" >>"$RUN/update-publish.log"
start update python3 -m http.server 8375 --bind 127.0.0.1 --directory "$update_site"
wait_port 8375
