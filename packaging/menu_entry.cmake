# Run when installing: writes the menu entry with the full path of the
# installed lesson guide for its "Lessons" action. The prefix is known only
# then (cmake --install --prefix; CPack's /usr). Set before it runs:
# ORBILUX_MENU_ENTRY_IN (the template), ORBILUX_MENU_ENTRY (what to write)
# and ORBILUX_GUIDE_IN_PREFIX (the guide's path below the prefix).
get_filename_component(guide "${CMAKE_INSTALL_PREFIX}/${ORBILUX_GUIDE_IN_PREFIX}" ABSOLUTE)
# The path goes inside double quotes in the Exec key: \ " ` and $ take a
# backslash there, which the key's value escapes once more; % is doubled.
string(REPLACE "\\" "\\\\\\\\" guide "${guide}")
string(REPLACE "\"" "\\\\\"" guide "${guide}")
string(REPLACE "`" "\\\\`" guide "${guide}")
string(REPLACE "$" "\\\\$" guide "${guide}")
string(REPLACE "%" "%%" guide "${guide}")
set(ORBILUX_GUIDE "${guide}")
configure_file("${ORBILUX_MENU_ENTRY_IN}" "${ORBILUX_MENU_ENTRY}" @ONLY)
